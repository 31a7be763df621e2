// A patch of 100 ovenda objects, all playing notes or all at rest: at rest the
// host lets them sleep, and the patch should cost next to nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "rig.h"

namespace vorla::bench {

namespace {

constexpr int kPatchSize = 100;

void Patch(benchmark::State& state, bool playing)
{
    std::vector<std::unique_ptr<host::ModuleInstance>> patch;
    for (int n = 0; n < kPatchSize; ++n) {
        auto module = OpenModule("ovenda");
        if (playing) {
            // Streaming inputs, as from an oscillator: the objects never sleep.
            StreamAllInputs(*module);
            float* gate = module->Buffer(0);
            // Notes of different lengths, so the objects are in different stages.
            for (int32_t i = 0; i < kBlock; ++i) gate[i] = i < 200 + 7 * n ? 1.0f : 0.0f;
            Hold(*module, 1, -0.1f);
            Hold(*module, 4, -0.1f);
            Hold(*module, 3, 0.5f);
        }
        for (int b = 0; b < 4; ++b) module->RunBlock(kBlock);
        patch.push_back(std::move(module));
    }
    for (auto _ : state) {
        for (auto& module : patch) module->RunBlock(kBlock);
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
    int asleep = 0;
    for (auto& module : patch) asleep += module->Asleep() ? 1 : 0;
    state.counters["asleep"] = asleep;
}

}  // namespace

void RegisterPatchBenchmarks()
{
    benchmark::RegisterBenchmark("patch/100-ovenda-playing", Patch, true);
    benchmark::RegisterBenchmark("patch/100-ovenda-at-rest", Patch, false);
}

}  // namespace vorla::bench
