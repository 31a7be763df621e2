// durvane: each of the six (pitch mode, time mode) pairs converting a streaming
// input, against the buffer pass (and the base-10 logarithm of the octave modes).
#include <benchmark/benchmark.h>

#include <string>

#include "floors.h"
#include "rig.h"
#include "suite.h"

namespace vorla::bench {

namespace {

enum DurvanePin : int32_t { kTime, kPitch, kPitchMode, kTimeMode };

constexpr const char* kPitchNames[3] = {"Oct", "Khz", "Hz"};
constexpr const char* kTimeNames[2] = {"s", "ms"};
// The time factor of each time mode, as the octave conversion multiplies it.
constexpr float kTimeFactors[2] = {10.0f, 0.01f};

// The two mode lists are set before the time input is declared streaming, and the time buffer is
// filled once. One block runs before RunBlocks is handed the module.
void Convert(benchmark::State& state, int16_t pitch_mode, int16_t time_mode)
{
    auto module = OpenModule("durvane");
    module->SetList(kPitchMode, pitch_mode);
    module->SetList(kTimeMode, time_mode);
    module->SetInputStatus(kTime, STATUS_STREAMING);
    FillDurvaneTimes(module->Buffer(kTime), time_mode);
    module->RunBlock(kBlock);
    RunBlocks(state, *module);
}

// With logarithm set, the floor is the log10 pass with the time mode's factor, which costs the
// same library call as the module's octave path. Otherwise it is the plain buffer pass.
void Floor(benchmark::State& state, int32_t time_mode, bool logarithm)
{
    FloorBuffers buffers(1, kBlock);
    FillDurvaneTimes(buffers.inputs[0].data(), time_mode);
    for (auto _ : state) {
        if (logarithm) BufferPassLog10(buffers, static_cast<double>(kTimeFactors[time_mode]));
        else BufferPass(buffers);
        benchmark::DoNotOptimize(buffers.output.data());
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
}

}  // namespace

void FillDurvaneTimes(float* buffer, int32_t time_mode)
{
    const float scale = time_mode == 0 ? 1.0f : 1000.0f;
    // Times start at 0.001 and rise by 0.049/kBlock per sample, so they stay below 0.05. In ms
    // mode (time_mode 1) each is scaled by 1000: for example, i = 0 gives 1.0.
    for (int32_t i = 0; i < kBlock; ++i) buffer[i] = (0.001f + 0.049f * static_cast<float>(i) / kBlock) * scale;
}

std::string DurvaneRow(int pitch_mode, int time_mode)
{
    // pitch_mode must be 0 to 2 and time_mode 0 to 1, since they index the name tables; for
    // example, (2, 1) gives durvane/Hz-ms.
    return std::string("durvane/") + kPitchNames[pitch_mode] + "-" + kTimeNames[time_mode];
}

std::string DurvaneFloor(int pitch_mode, int time_mode)
{
    // Only the octave mode (0) has a log10 floor per time mode, such as floor/durvane/log10-ms.
    // The Khz and Hz rows share the plain floor/durvane row.
    return pitch_mode == 0 ? std::string("floor/durvane/log10-") + kTimeNames[time_mode] : "floor/durvane";
}

void RegisterDurvaneBenchmarks()
{
    // These names must match what DurvaneRow and DurvaneFloor return, because the goals look rows
    // up by those names.
    for (int16_t pitch = 0; pitch < 3; ++pitch)
        for (int16_t time = 0; time < 2; ++time)
            benchmark::RegisterBenchmark(DurvaneRow(pitch, time).c_str(), Convert, pitch, time);
    benchmark::RegisterBenchmark("floor/durvane", Floor, 0, false);
    // The Floor arguments (time, true) pair each log10 floor with the name DurvaneFloor(0, time)
    // gives it.
    for (int32_t time = 0; time < 2; ++time)
        benchmark::RegisterBenchmark(DurvaneFloor(0, time).c_str(), Floor, time, true);
}

}  // namespace vorla::bench
