// The oscillator banks at the spectral voice's defaults (256 harmonics of
// 440 Hz, amplitudes 1/n) and at its largest setting (1024 partials, 8 voices).
#include <benchmark/benchmark.h>

#include <vector>

#include "oscillator_banks.h"
#include "rig.h"

namespace vorla::bench {

namespace {

constexpr double kFundamental = 440.0 / 44100.0;

template <class Bank>
void RunBank(benchmark::State& state, int32_t partials, int32_t voices)
{
    Bank bank(HarmonicPartials(partials, kFundamental, voices));
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        bank.Process(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, kBlock);
}

}  // namespace

void RegisterBankBenchmarks()
{
    benchmark::RegisterBenchmark("bank/textbook-256", RunBank<TextbookBank>, 256, 1);
    benchmark::RegisterBenchmark("bank/rotation-256", RunBank<RotationBank>, 256, 1);
    benchmark::RegisterBenchmark("bank/rotation-8x1024", RunBank<RotationBank>, 1024, 8);
}

}  // namespace vorla::bench
