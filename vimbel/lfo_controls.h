// Turning the rate and mod inputs into the oscillator's increment, clamped mod
// and the scales derived from it.
#pragma once

#include <cmath>
#include <cstdint>

#include "lfo_state.h"

namespace vimbel {

// Rate and mod are read every this many samples (and on a sync edge).
constexpr int16_t kPollInterval = 6;
// Largest phase increment: far beyond any meaningful rate, yet small enough that
// a phase plus a few increments stays finite.
constexpr double kMaxIncrement = 1e300;

// Phase advance per sample for a rate input: 440 * 2^(10 * rate - 5) Hz. A rate
// that is not a number holds the phase; one too high for a double runs at the
// largest increment.
inline double RateIncrement(double rate_scale, float rate)
{
    const double increment = std::pow(2.0, 10.0 * rate - 5.0) / rate_scale;
    if (increment <= kMaxIncrement) return increment;
    return std::isnan(increment) ? 0.0 : kMaxIncrement;
}

// Clamps the mod input to [0, 1] (a value that is not a number counts as 0) and
// updates what follows from it on every contour.
inline void SetMod(LfoState& s, float mod)
{
    double m = mod;
    if (mod < 0.0f) m = 0.0;
    if (mod > 1.0f) m = 1.0;
    if (std::isnan(mod)) m = 0.0;
    s.m_mod = m;
    s.m_burst_k1 = 1.0 / (0.051 - 0.048 * m);
    s.m_burst_k2 = 1.0 / (0.051 - 0.05 * m);
}

// 1 / m and 1 / (1 - m), or 100000 where the division is by zero.
inline void SetRiseFallScales(LfoState& s)
{
    s.m_rise_scale = s.m_mod > 0.0 ? 1.0 / s.m_mod : 100000.0;
    s.m_fall_scale = s.m_mod < 1.0 ? 1.0 / (1.0 - s.m_mod) : 100000.0;
}

}  // namespace vimbel
