// The ways the random contours read the generator (random_seed.h).
#pragma once

#include <cmath>
#include <cstdint>

#include "random_seed.h"

namespace vimbel {

using vorla::dsp::NextSeed;

// The seed `steps` steps further on, in 32 rounds at most: the composition of
// affine steps modulo 2^32 is again affine, so it is built by repeated squaring.
inline uint32_t AdvanceSeed(uint32_t seed, uint32_t steps)
{
    uint32_t multiplier = 1u;
    uint32_t increment = 0u;
    uint32_t step_multiplier = vorla::dsp::kSeedMultiplier;
    uint32_t step_increment = vorla::dsp::kSeedIncrement;
    while (steps != 0u) {
        if ((steps & 1u) != 0u) {
            multiplier *= step_multiplier;
            increment = increment * step_multiplier + step_increment;
        }
        step_increment = (step_multiplier + 1u) * step_increment;
        step_multiplier *= step_multiplier;
        steps >>= 1;
    }
    return multiplier * seed + increment;
}

// A seed from a phase input value: the low 32 bits of trunc(phase * 2^32). From
// 2^31 on a float is a multiple of 256, so those bits are 0; a value that is not
// a number, or infinite, also gives 0.
inline uint32_t SeedFromPhase(float phase)
{
    if (!(std::fabs(phase) < 2147483648.0f)) return 0u;
    const double scaled = static_cast<double>(phase) * 4294967296.0;  // exact
    return static_cast<uint32_t>(static_cast<int64_t>(scaled));
}

// A whole seed as a value in [-1, 1): 4.6566e-10 is 2 / 2^32 rounded.
inline double FullDraw(uint32_t seed) { return static_cast<double>(seed) * 4.6566e-10 - 1.0; }

// Bits 22 to 30 of a seed as a value in [-1, 0.99999779].
inline double NineBitDraw(uint32_t seed) { return static_cast<double>((seed >> 22) & 511u) * 0.00391389 - 1.0; }

}  // namespace vimbel
