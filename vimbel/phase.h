// Phase wrapping shared by the contours.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vimbel {

// Brings a phase above 1 into (0, 1] with the result of subtracting 1 while it
// is above 1, but in one step however many cycles lie behind it. Answers the
// number of cycles removed, modulo 2^32 (at least one is always removed).
inline uint32_t WrapPhase(double& phase)
{
    if (phase < 2.0) {
        phase -= 1.0;
        return 1u;
    }
    if (phase == std::numeric_limits<double>::infinity()) {
        phase = 1.0;
        return 1u;
    }
    // Below 2^53 every subtraction of 1 is exact, so the loop would stop at the
    // fractional part, or at 1.0 for a whole number; beyond, only whole numbers.
    const double whole = std::floor(phase);
    const auto cycles = static_cast<uint32_t>(std::fmod(whole, 4294967296.0));
    if (whole == phase) {
        phase = 1.0;
        return cycles - 1u;
    }
    phase -= whole;
    return cycles;
}

// Subtracts 1 while the phase is above 1.
inline void ReducePhase(double& phase)
{
    if (phase > 1.0) WrapPhase(phase);
}

}  // namespace vimbel
