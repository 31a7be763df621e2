// The spectral voice: the module at its defaults and at its largest setting
// (against the oscillator banks), its transform (against FFTW), and a filter
// ringing out into silence against the same filter ringing with sound.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "rig.h"
#include "suite.h"
#include "transform.h"

namespace vorla::bench {

namespace {

// Pins of ruzoduru used here.
enum RuzoduruPin : int32_t {
    kGate = 0,
    kPitch = 1,
    kCutoff = 19,
    kResonance = 20,
    kFilter = 21,
    kPartials = 24,
    kVoices = 27,
};

// Pitch 1.5 puts every partial above the highest bin: the frames fall silent.
constexpr float kSilentPitch = 1.5f;

std::unique_ptr<host::ModuleInstance> OpenVoice(int16_t partials, int16_t voices)
{
    auto module = OpenModule("ruzoduru");
    StreamAllInputs(*module);
    module->SetList(kPartials, partials);
    module->SetList(kVoices, voices);
    Hold(*module, kGate, 1.0f);
    return module;
}

void Voice(benchmark::State& state, int16_t partials, int16_t voices)
{
    auto module = OpenVoice(partials, voices);
    for (int b = 0; b < 8; ++b) module->RunBlock(kBlock);
    RunBlocks(state, *module);
}

// A resonant filter setting with sound going in, then (ring_out) with silence
// going in for the measured blocks; a fresh object for each repetition.
void Filter(benchmark::State& state, int16_t setting, bool ring_out)
{
    auto module = OpenVoice(256, 1);
    module->SetList(kFilter, setting);
    Hold(*module, kCutoff, 0.5f);
    Hold(*module, kResonance, 0.9f);
    for (int b = 0; b < 8; ++b) module->RunBlock(kBlock);
    if (ring_out) Hold(*module, kPitch, kSilentPitch);
    RunBlocks(state, *module);
}

// Blocks of a filter row: the silence reaches the filter after one frame, and
// the filter's state falls through the whole single-precision range well
// within this many blocks.
constexpr int kRingBlocks = 256;

void OwnTransform(benchmark::State& state, int32_t exponent)
{
    const int32_t size = 1 << exponent;
    auto transform = std::make_unique<ruzoduru::Transform>();
    transform->Init();
    std::vector<float> input_re(static_cast<size_t>(size)), input_im(static_cast<size_t>(size));
    FillTransformInput(input_re.data(), input_im.data(), size);
    std::vector<float> re(input_re.size()), im(input_im.size());
    for (auto _ : state) {
        re = input_re;
        im = input_im;
        transform->Forward(exponent, re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, size);
}

}  // namespace

void RegisterRuzoduruBenchmarks()
{
    benchmark::RegisterBenchmark("ruzoduru/defaults", Voice, int16_t{256}, int16_t{1});
    benchmark::RegisterBenchmark("ruzoduru/1024x8", Voice, int16_t{1024}, int16_t{8});
    for (int16_t setting : {int16_t{0}, int16_t{4}}) {
        const std::string family = setting == 0 ? "state-variable" : "ladder";
        benchmark::RegisterBenchmark(("ruzoduru/" + family + "-held").c_str(), Filter, setting, false)
            ->Iterations(kRingBlocks);
        benchmark::RegisterBenchmark(("ruzoduru/" + family + "-ring-out").c_str(), Filter, setting, true)
            ->Iterations(kRingBlocks);
    }
    for (int32_t exponent : {11, 12})
        benchmark::RegisterBenchmark(("transform/own-" + std::to_string(1 << exponent)).c_str(), OwnTransform,
                                     exponent);
}

}  // namespace vorla::bench
