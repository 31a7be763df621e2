// Small numeric helpers shared by the engine: the generator step, the markers
// of inputs not read yet, guarded float-to-integer conversion and an exact floor
// that needs no library call.
#pragma once

#include <cstdint>

#include "random_seed.h"

namespace ruzoduru {

// Single-precision constants used throughout the engine.
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kHalfPi = 1.5707964f;

using vorla::dsp::NextSeed;

// Last readings that no input is expected to take, so that the next reading
// sees the input as changed: kNotReadSinceOpen from open on (it also makes a gate
// already high on the first sample a rising edge), kReadAgain after a change of
// filter setting.
constexpr float kNotReadSinceOpen = -93.7f;
constexpr float kReadAgain = -97.3f;

// Truncation toward zero to a 64-bit integer; 0 when x is not finite or lies
// outside the 64-bit range (a conversion the language leaves undefined).
inline int64_t TruncateOrZero(double x)
{
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (x >= -kLimit && x < kLimit) return static_cast<int64_t>(x);
    return 0;
}

// floor(x) for every float, computed with an integer conversion where that is
// exact (|x| below 2^23; larger floats are whole numbers already). NaN and
// infinities come back unchanged.
inline float Floor(float x)
{
    if (x > -8388608.0f && x < 8388608.0f) {
        const float t = static_cast<float>(static_cast<int32_t>(x));
        return t - static_cast<float>(t > x);  // no branch: the sign is unpredictable
    }
    return x;
}

}  // namespace ruzoduru
