// Driving a module library as the host does, for the benchmarks: one loaded
// library per module, instances opened at 44100 Hz with 1024-sample blocks, and
// inputs held as whole buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "floors.h"
#include "module_instance.h"
#include "module_library.h"
#include "vorla_abi.h"

namespace vorla::bench {

constexpr int32_t kBlock = 1024;
constexpr float kSampleRate = 44100.0f;

// build/plugins/<name>.so, loaded once for the whole run.
const host::ModuleLibrary& Library(const std::string& name);

inline host::InstanceOptions BlockOptions()
{
    host::InstanceOptions options;
    options.sample_rate = kSampleRate;
    options.block_size = kBlock;
    return options;
}

// An opened instance of a module.
inline std::unique_ptr<host::ModuleInstance> OpenModule(const std::string& name,
                                                        host::InstanceOptions options = BlockOptions())
{
    auto module = std::make_unique<host::ModuleInstance>(Library(name), options);
    module->Open();
    return module;
}

// Holds an input at one value for the whole block.
inline void Hold(host::ModuleInstance& module, int32_t pin, float value)
{
    float* buffer = module.Buffer(pin);
    for (int32_t i = 0; i < kBlock; ++i) buffer[i] = value;
}

// Tells the module that each of its sample inputs streams.
inline void StreamAllInputs(host::ModuleInstance& module)
{
    for (const host::PinDescription& pin : module.Pins())
        if (pin.direction == DR_IN && pin.datatype == DT_FSAMPLE) module.SetInputStatus(pin.index, STATUS_STREAMING);
}

// Records how many samples one iteration of a benchmark produces, so that the
// report can give the time per sample.
inline void SetSamplesPerIteration(benchmark::State& state, double samples)
{
    state.counters["samples"] = benchmark::Counter(samples);
}

// Runs one block of the instance per benchmark iteration.
inline void RunBlocks(benchmark::State& state, host::ModuleInstance& module)
{
    for (auto _ : state) {
        module.RunBlock(kBlock);
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
}

// The floor of a module with `inputs` signal inputs and one output: one
// BufferPass over the block per benchmark iteration.
inline void RunBufferPasses(benchmark::State& state, int32_t inputs)
{
    FloorBuffers buffers(inputs, kBlock);
    for (auto _ : state) {
        BufferPass(buffers);
        benchmark::DoNotOptimize(buffers.output.data());
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
}

}  // namespace vorla::bench
