// Runs of samples between gate edges, as both envelopes cut their calls: a run
// ends at the first sample whose gate state differs from the run's.
#pragma once

#include <cstdint>

namespace vorla::dsp {

// Whether sample `i` keeps the run's gate state `high` (above 0): no edge there.
inline bool SameGate(const float* gate, int32_t i, bool high) { return (gate[i] > 0.0f) == high; }

// An envelope at rest: zeros from sample `i` (whose edge is handled) up to
// `stop` or the next gate edge; answers the next sample.
inline int32_t RunSilence(const float* gate, float* out, int32_t i, int32_t stop, bool high)
{
    do {
        out[i] = 0.0f;
        ++i;
    } while (i < stop && SameGate(gate, i, high));
    return i;
}

}  // namespace vorla::dsp
