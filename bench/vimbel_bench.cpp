// vimbel: every contour value, one row each, at an LFO rate (13.75 Hz) with mod
// at 0.5, against the buffer pass of its five inputs and output; the bursts
// (21 to 28) add one sine per sample with the arguments the contour computes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "floors.h"
#include "rig.h"
#include "suite.h"

namespace vorla::bench {

namespace {

enum VimbelPin : int32_t { kSync, kRate, kPhase, kMod, kAmt, kContour };

constexpr float kRateInput = 0.0f;  // 440 * 2^-5 Hz
constexpr float kModInput = 0.5f;
constexpr int kArgumentBlocks = 8;  // two to three cycles of the bursts

void RunContour(benchmark::State& state, int16_t contour)
{
    auto module = OpenModule("vimbel");
    StreamAllInputs(*module);
    HoldVimbelInputs(*module);
    module->SetList(kContour, contour);
    for (int b = 0; b < 4; ++b) module->RunBlock(kBlock);
    RunBlocks(state, *module);
}

// The argument of the sine of burst contour `contour` at phase p.
double BurstArgument(int contour, double p, double k1, double k2)
{
    const double r = 1.0 - p;
    const double d = 1.0 - 2.0 * p;
    switch (contour) {
    case 21:
        return k1 * p * (r * r * r);
    case 22:
        return k2 * (p * p) * (r * r);
    case 23:
        return k1 * (1.0 - p) * (p * p * p);
    case 24:
        return k2 * (r * r) * (p * p);
    case 25: {
        const double w = 1.0 - std::fabs(d);
        return k1 * d * (w * w * w);
    }
    case 26: {
        const double e = std::fabs(d);
        const double w = 1.0 - e;
        return k2 * e * d * (w * w);
    }
    case 27: {
        const double e = d * d;
        const double w = 1.0 - e;
        return k1 * e * (w * w * w);
    }
    default: {
        const double e = d * d;
        const double w = 1.0 - e;
        return k2 * (e * e) * (w * w);
    }
    }
}

// The sine arguments of a burst contour for kArgumentBlocks blocks from phase 0.
std::vector<double> BurstArguments(int contour)
{
    const double increment = std::pow(2.0, 10.0 * kRateInput - 5.0) / (static_cast<double>(kSampleRate) / 440.0);
    const double speed = contour >= 25 ? 0.5 : 1.0;
    const double m = kModInput;
    const double k1 = 1.0 / (0.051 - 0.048 * m);
    const double k2 = 1.0 / (0.051 - 0.05 * m);
    std::vector<double> arguments(static_cast<size_t>(kArgumentBlocks * kBlock));
    double phase = 0.0;
    for (double& argument : arguments) {
        if (phase > 1.0) phase -= 1.0;
        argument = BurstArgument(contour, phase, k1, k2);
        phase += speed * increment;
    }
    return arguments;
}

void Floor(benchmark::State& state, int contour)
{
    FloorBuffers buffers(5, kBlock);
    const std::vector<double> arguments = contour != 0 ? BurstArguments(contour) : std::vector<double>();
    int block = 0;
    for (auto _ : state) {
        if (contour != 0) BufferPassSine(buffers, arguments.data() + block * kBlock);
        else BufferPass(buffers);
        block = (block + 1) % kArgumentBlocks;
        benchmark::DoNotOptimize(buffers.output.data());
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
}

}  // namespace

void HoldVimbelInputs(host::ModuleInstance& module)
{
    Hold(module, kSync, 0.0f);
    Hold(module, kRate, kRateInput);
    Hold(module, kPhase, 0.0f);
    Hold(module, kMod, kModInput);
    Hold(module, kAmt, 1.0f);
}

bool VimbelHasSine(int contour) { return contour >= 21 && contour <= 28; }

std::string VimbelRow(int contour) { return "vimbel/contour-" + std::to_string(contour); }

std::string VimbelFloor(int contour)
{
    return VimbelHasSine(contour) ? "floor/vimbel/sine-" + std::to_string(contour) : "floor/vimbel";
}

void RegisterVimbelBenchmarks()
{
    for (int16_t contour = 0; contour <= 38; ++contour)
        benchmark::RegisterBenchmark(VimbelRow(contour).c_str(), RunContour, contour);
    benchmark::RegisterBenchmark("floor/vimbel", Floor, 0);
    for (int contour = 21; contour <= 28; ++contour)
        benchmark::RegisterBenchmark(VimbelFloor(contour).c_str(), Floor, contour);
}

}  // namespace vorla::bench
