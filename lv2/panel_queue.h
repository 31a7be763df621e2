// PanelQueue: the module's messages to its panel that did not fit the host's
// panel output buffer, kept in order until a later run has room for them.
//
// Room is made once, at instantiate time; a message that finds the queue full
// is dropped (as on a full line), so a host whose buffer never has room costs
// a bounded amount of memory. Each message takes its length plus 8 bytes.
//
// Threading: the LV2 classes of the call that makes each call.
//   Instantiate time (instantiate, activate): Reserve, Clear; may allocate.
//   Run time (run): the rest; allocates nothing, takes no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorla::lv2 {

class PanelQueue {
public:
    // One queued message: its tag and its bytes (valid until the next Pop or Push).
    struct Message {
        uint32_t tag;
        std::span<const uint8_t> bytes;
    };

    // Instantiate time: room for `bytes` of queued messages; empties the queue.
    void Reserve(size_t bytes);
    // Instantiate time (activate): no message waits.
    void Clear() { m_begin = m_end = m_count = 0; }

    bool Empty() const { return m_count == 0; }
    size_t Count() const { return m_count; }
    // Run time: queues a message behind the others; false, keeping nothing,
    // when the queue has no room for it.
    bool Push(uint32_t tag, const void* data, uint32_t length);
    // Run time: the oldest message (the queue must not be empty).
    Message Front() const;
    // Run time: drops the oldest message.
    void Pop();

private:
    // A message's record: this head, then its bytes.
    struct Head {
        uint32_t tag;
        uint32_t length;
    };

    std::vector<uint8_t> m_bytes;  // the records from m_begin to m_end, oldest first
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_count = 0;
};

}  // namespace vorla::lv2
