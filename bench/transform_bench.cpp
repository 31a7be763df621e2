// The reference transform for the spectral voice's own: FFTW, single precision,
// complex, in place, planned with FFTW_MEASURE. Each iteration copies the same
// input into the work buffer first, as the voice fills its buffer every hop.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cstring>
#include <string>

#include "rig.h"

namespace vorla::bench {

namespace {

// Small values that stay normal through the transform.
void FillSignal(float* re, float* im, int32_t size)
{
    uint32_t seed = 1;
    for (int32_t i = 0; i < size; ++i) {
        seed = seed * 196314165u + 907633515u;
        re[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        seed = seed * 196314165u + 907633515u;
        im[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
}

void Fftw(benchmark::State& state, int32_t size)
{
    const size_t n = static_cast<size_t>(size);
    auto* input = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
    auto* work = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * n));
    const fftwf_plan plan = fftwf_plan_dft_1d(size, work, work, FFTW_FORWARD, FFTW_MEASURE);
    std::vector<float> re(n), im(n);
    FillSignal(re.data(), im.data(), size);
    for (size_t i = 0; i < n; ++i) {
        input[i][0] = re[i];
        input[i][1] = im[i];
    }
    for (auto _ : state) {
        std::memcpy(work, input, sizeof(fftwf_complex) * n);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(work);
        benchmark::ClobberMemory();
    }
    SetSamplesPerIteration(state, size);
    fftwf_destroy_plan(plan);
    fftwf_free(work);
    fftwf_free(input);
}

}  // namespace

void FillTransformInput(float* re, float* im, int32_t size) { FillSignal(re, im, size); }

void RegisterFftwBenchmarks()
{
    for (int32_t size : {2048, 4096})
        benchmark::RegisterBenchmark(("transform/fftw-" + std::to_string(size)).c_str(), Fftw, size);
}

}  // namespace vorla::bench
