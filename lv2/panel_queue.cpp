/*
 * Keeps queued messages as contiguous records (an 8-byte head, then the bytes) in one buffer,
 * between m_begin and m_end. Push appends at m_end, and Front and Pop read and advance at m_begin.
 * When the tail lacks room, Push slides the live records to the front. Pop rewinds both ends to 0
 * once the queue empties.
 */
#include "panel_queue.h"

#include <cstring>

namespace vorla::lv2 {

void PanelQueue::Reserve(size_t bytes)
{
    m_bytes.assign(bytes, 0);
    Clear();
}

bool PanelQueue::Push(uint32_t tag, const void* data, uint32_t length)
{
    const size_t record = sizeof(Head) + length;
    // The test is against all free bytes, before and after the records; for example, with a size
    // of 100, begin 60 and end 90, a 40-byte record fits.
    if (record > m_bytes.size() - (m_end - m_begin)) return false;
    // The records move to the front when the room is behind them.
    if (record > m_bytes.size() - m_end) {
        // In that example, 30 bytes move to offset 0 and the new record lands at 30 to 70.
        std::memmove(m_bytes.data(), m_bytes.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    const Head head{tag, length};
    std::memcpy(m_bytes.data() + m_end, &head, sizeof head);
    if (length > 0) std::memcpy(m_bytes.data() + m_end + sizeof head, data, length);
    m_end += record;
    ++m_count;
    return true;
}

PanelQueue::Message PanelQueue::Front() const
{
    Head head;
    // The head is copied out because a record may start at any offset, unaligned.
    std::memcpy(&head, m_bytes.data() + m_begin, sizeof head);
    return {head.tag, {m_bytes.data() + m_begin + sizeof head, head.length}};
}

void PanelQueue::Pop()
{
    Head head;
    std::memcpy(&head, m_bytes.data() + m_begin, sizeof head);
    m_begin += sizeof head + head.length;
    // Rewinding when the last record leaves gives the next Push the whole buffer without a move.
    if (--m_count == 0) m_begin = m_end = 0;
}

}  // namespace vorla::lv2
