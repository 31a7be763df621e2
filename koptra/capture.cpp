// The capture cycle: CaptureProcess fills a window across as many calls as it
// takes, SendCapture hands it to the panel unless an acknowledgement is still
// pending, and RestartProcess skips the rest of that call.
#include <algorithm>

#include "module.h"

namespace koptra {

void Module::CaptureProcess(int32_t buffer_offset, int32_t sample_count)
{
    const int32_t take = std::min(kWindowLength - m_capture_count, sample_count);
    if (m_connected[kSignalA]) std::copy_n(m_in_a + buffer_offset, take, m_values.a + m_capture_count);
    if (m_connected[kSignalB]) std::copy_n(m_in_b + buffer_offset, take, m_values.b + m_capture_count);
    m_capture_count += take;
    if (m_capture_count == kWindowLength) {
        SendCapture();
        // The function just installed takes the rest of this call, even when
        // nothing is left of it.
        RunProcess(CurrentProcess(), buffer_offset + take, sample_count - take);
    }
}

void Module::SendCapture()
{
    if (!m_awaiting_ack) {
        // Set before sending: a host may deliver the answer during the send.
        m_awaiting_ack = true;
        CallHost(HOST_TO_PANEL, static_cast<int32_t>(sizeof m_values), kDataTag, &m_values);
    }
    SetProcess(ProcessOf<&Module::RestartProcess>());
}

void Module::RestartProcess(int32_t, int32_t)
{
    m_capture_count = 0;
    SetProcess(ProcessOf<&Module::CaptureProcess>());
}

}  // namespace koptra
