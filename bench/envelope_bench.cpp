// The two envelopes: a note cycle in every block (attack, decay, sustain,
// release and retrigger), its floor, and a release tail into silence against a
// release that stays at full level.
#include <benchmark/benchmark.h>

#include <string>

#include "floors.h"
#include "rig.h"
#include "suite.h"

namespace vorla::bench {

namespace {

// The input pins the two envelopes share, and morvet's others.
enum EnvelopePin : int32_t { kGate, kAttack, kDecay, kSustain, kRelease, kAmp, kCurveAttack, kCurveDecay, kMode };
constexpr int32_t kGateLength = 600;  // samples of gate in every block

void NoteCycle(benchmark::State& state, const std::string& name)
{
    auto module = OpenModule(name);
    StreamAllInputs(*module);
    HoldEnvelopeNote(*module, name == "morvet");
    for (int b = 0; b < 8; ++b) module->RunBlock(kBlock);
    RunBlocks(state, *module);
}

// A note held at full level, then released with release input `release` for
// the measured blocks; a fresh object for each repetition.
void Release(benchmark::State& state, const std::string& name, float release)
{
    auto module = OpenModule(name);
    StreamAllInputs(*module);
    Hold(*module, kGate, 1.0f);
    Hold(*module, kAttack, -0.1f);
    Hold(*module, kDecay, -0.1f);
    Hold(*module, kSustain, 1.0f);
    Hold(*module, kRelease, release);
    Hold(*module, kAmp, 1.0f);
    for (int b = 0; b < 4; ++b) module->RunBlock(kBlock);
    Hold(*module, kGate, 0.0f);
    RunBlocks(state, *module);
}

// Blocks of a release row: ovenda falls to its rest level in about 27 blocks at
// release 0.5, morvet in about 14; the rest of the blocks are silence.
constexpr int kReleaseBlocks = 64;

}  // namespace

void HoldEnvelopeNote(host::ModuleInstance& module, bool curves)
{
    float* gate = module.Buffer(kGate);
    for (int32_t i = 0; i < kBlock; ++i) gate[i] = i < kGateLength ? 1.0f : 0.0f;
    Hold(module, kAttack, -0.1f);
    Hold(module, kDecay, 0.0f);
    Hold(module, kSustain, 0.5f);
    Hold(module, kRelease, -0.1f);
    Hold(module, kAmp, 1.0f);
    if (curves) {
        Hold(module, kCurveAttack, 0.4f);
        Hold(module, kCurveDecay, -0.4f);
    }
}

void RegisterEnvelopeBenchmarks()
{
    for (const char* name : {"ovenda", "morvet"}) {
        const std::string module = name;
        benchmark::RegisterBenchmark((module + "/note").c_str(), NoteCycle, module);
        benchmark::RegisterBenchmark((module + "/release-held").c_str(), Release, module, 3.0f)
            ->Iterations(kReleaseBlocks);
        benchmark::RegisterBenchmark((module + "/release-to-silence").c_str(), Release, module, 0.5f)
            ->Iterations(kReleaseBlocks);
    }
    // ovenda: gate, a, d, s, r, amp -> out; morvet adds the two curves.
    benchmark::RegisterBenchmark("floor/ovenda", RunBufferPasses, 6);
    benchmark::RegisterBenchmark("floor/morvet", RunBufferPasses, 8);
}

}  // namespace vorla::bench
