// The random generator of the modules: a 32-bit linear congruential step. Each
// object keeps its own seed; vimbel, ruzoduru and the koptra panel draw from it.
#pragma once

#include <cstdint>

namespace vorla::dsp {

constexpr uint32_t kSeedMultiplier = 196314165u;
constexpr uint32_t kSeedIncrement = 907633515u;

// One step, seed = seed * 196314165 + 907633515 modulo 2^32; answers the new seed.
constexpr uint32_t NextSeed(uint32_t& seed)
{
    seed = seed * kSeedMultiplier + kSeedIncrement;
    return seed;
}

}  // namespace vorla::dsp
