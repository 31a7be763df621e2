// The two conversions from a time value to a pitch value. Signals are scaled by
// ten: an input v is a time of 10·v seconds or milliseconds, an output p a pitch
// of 10·p octaves, kilohertz or hertz.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>

namespace durvane {

// Single-precision constants, given by their bit patterns.
inline constexpr float kTimeFloor = std::bit_cast<float>(0x322BCC77u);          // 1e-8
inline constexpr float kHundredth = std::bit_cast<float>(0x3C23D70Au);          // 0.01
inline constexpr float kHundredThousandth = std::bit_cast<float>(0x3727C5ACu);  // 0.00001
// log10(440) - 5·log10(2): 440 Hz is octave 5.
inline constexpr float kOctaveOffset = std::bit_cast<float>(0x3F91B3E7u);
// log2(10) / 10: decades to octaves, divided by ten for the output scale.
inline constexpr float kOctaveScale = std::bit_cast<float>(0x3EAA152Du);

// Octaves: (5 - log2(440·T)) / 10 for the time T = x·factor in seconds. A time
// that is not positive (or a NaN) is read as the floor, so the output is bounded.
template <float kFactor>
struct OctaveConversion {
    static float Convert(float x)
    {
        if (!(x > 0.0f)) x = kTimeFloor;
        const double time = static_cast<double>(x) * kFactor;
        return static_cast<float>((-std::log10(time) - kOctaveOffset) * kOctaveScale);
    }
};

// Kilohertz or hertz: the frequency of the period, numerator / x, in single
// precision. A quotient that is not finite (an input of 0, a NaN, or one so tiny
// that the quotient overflows) has no pitch and gives 0, so that nothing
// downstream is poisoned.
template <float kNumerator>
struct ReciprocalConversion {
    static float Convert(float x)
    {
        const float pitch = kNumerator / x;
        return std::fabs(pitch) <= FLT_MAX ? pitch : 0.0f;
    }
};

}  // namespace durvane
