/*
 * Scales one channel's samples by its gain and, when it has one, its times signal, writes them to
 * every stride-th float of an interleaved buffer, and counts results that are not finite.
 */
#include "audio_mix.h"

#include <cmath>

namespace vorla::cli {

size_t MixChannel(const AudioChannel& channel, const float* signal, const float* times, size_t count, float* out,
                  size_t stride)
{
    size_t not_finite = 0;
    const float gain = channel.gain;
    for (size_t i = 0; i < count; ++i) {
        float v = signal[i] * gain;
        if (channel.has_times) v *= times[i];
        if (!std::isfinite(v)) ++not_finite;
        out[i * stride] = v;
    }
    return not_finite;
}

}  // namespace vorla::cli
