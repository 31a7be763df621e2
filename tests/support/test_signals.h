// Small helpers for tests that feed and inspect sample buffers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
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

// Fills the inputs for one call of a run: `start` is the call's first sample
// counted from the start of the run, `count` its length.
using Feed = std::function<void(int32_t start, int32_t count)>;

// The one block runner of the tests: runs `samples` samples in calls of
// `call_length` samples (0: the instance's block size; the last call may be
// shorter), `feed` filling the inputs before each call, and answers each of
// `outputs` whole.
inline std::vector<std::vector<float>> RunInBlocks(host::ModuleInstance& module, int32_t samples,
                                                   std::initializer_list<int32_t> outputs, const Feed& feed = nullptr,
                                                   int32_t call_length = 0)
{
    const int32_t length = call_length > 0 ? call_length : module.Options().block_size;
    std::vector<std::vector<float>> out(outputs.size());
    for (auto& samples_of : out) samples_of.reserve(static_cast<size_t>(samples));
    for (int32_t start = 0; start < samples; start += length) {
        const int32_t count = std::min(length, samples - start);
        if (feed) feed(start, count);
        module.RunBlock(count);
        for (size_t o = 0; o < outputs.size(); ++o) {
            const float* buffer = module.Buffer(outputs.begin()[o]);
            out[o].insert(out[o].end(), buffer, buffer + count);
        }
    }
    return out;
}

// The same for one output.
inline std::vector<float> RunInBlocks(host::ModuleInstance& module, int32_t samples, int32_t output,
                                      const Feed& feed = nullptr, int32_t call_length = 0)
{
    return std::move(RunInBlocks(module, samples, {output}, feed, call_length)[0]);
}

// Runs `blocks` full blocks with the inputs as they stand and collects a pin's output.
inline std::vector<float> Render(host::ModuleInstance& module, int32_t pin, int32_t blocks)
{
    return RunInBlocks(module, blocks * module.Options().block_size, pin);
}

inline bool AllFinite(const std::vector<float>& samples)
{
    for (float s : samples)
        if (!std::isfinite(s)) return false;
    return true;
}

}  // namespace vorla::test
