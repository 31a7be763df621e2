// When an envelope module may sleep. An envelope that has been idle at the end
// of two process calls in a row has come to rest: the module reports its output
// settled, installs its idle process function and starts counting down a
// block's worth of samples; when they have passed it asks the host to sleep.
#pragma once

#include <cstdint>

namespace vorla::dsp {

// Threading: used by the process calls of one module object, one at a time.
class RestCountdown {
public:
    // `idle`: whether the call before the first one counts as ended at rest.
    void Init(bool idle) { m_was_idle = idle; }

    // At the end of every process call, with the envelope's state then: true
    // when it was idle at the end of this call and of the previous one.
    bool Rested(bool idle)
    {
        const bool rested = idle && m_was_idle;
        m_was_idle = idle;
        return rested;
    }

    // Starts the countdown to a sleep request.
    void Start(int32_t samples) { m_samples_left = samples; }
    // After an idle call of `samples` samples: true when the module should ask
    // to sleep.
    bool Elapsed(int32_t samples)
    {
        m_samples_left -= samples;
        return m_samples_left <= 0;
    }

private:
    bool m_was_idle = false;     // the envelope was idle at the end of the previous call
    int32_t m_samples_left = 0;  // samples until the sleep request, once started
};

}  // namespace vorla::dsp
