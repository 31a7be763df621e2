// Small helpers for tests that feed and inspect sample buffers.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "module_instance.h"

namespace vorla::test {

// Fills `count` samples of an input pin's buffer with one value.
inline void Fill(host::ModuleInstance& module, int32_t pin, float value, int32_t count = -1)
{
    float* buffer = module.Buffer(pin);
    const int32_t n = count < 0 ? module.Options().block_size : count;
    for (int32_t i = 0; i < n; ++i) buffer[i] = value;
}

// Copies `count` output samples of a pin.
inline std::vector<float> Take(const host::ModuleInstance& module, int32_t pin, int32_t count)
{
    const float* buffer = module.Buffer(pin);
    return std::vector<float>(buffer, buffer + count);
}

// Runs `blocks` full blocks with the inputs as they stand and collects a pin's output.
inline std::vector<float> Render(host::ModuleInstance& module, int32_t pin, int32_t blocks)
{
    std::vector<float> out;
    const int32_t n = module.Options().block_size;
    for (int32_t b = 0; b < blocks; ++b) {
        module.RunBlock(n);
        const float* buffer = module.Buffer(pin);
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

inline bool AllFinite(const std::vector<float>& samples)
{
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

}  // namespace vorla::test
