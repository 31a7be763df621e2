// A ruzoduru module object driven through the substitute host, with the pin
// numbers of its interface and the measurements the tests make on its output.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

#include "module_instance.h"
#include "module_library.h"
#include "plugin_path.h"
#include "test_signals.h"

namespace ruzoduru_test {

enum Pin : int32_t {
    kGate,
    kPitch,
    kMIndex,
    kMScale,
    kMLog,
    kMAmt,
    kPhIndex,
    kPhScale,
    kPhLog,
    kPhAmt,
    kFIndex,
    kFScale,
    kFLog,
    kFAmt,
    kCIndex,
    kCScale,
    kCLog,
    kCAmt,
    kPhRate,
    kCutoff,
    kResonance,
    kFilter,
    kWindow,
    kOverlap,
    kPartials,
    kKeepF0,
    kSeries,
    kVoices,
    kOut1,
    kOut2,
};

inline const vorla::host::ModuleLibrary& Library()
{
    static const vorla::host::ModuleLibrary library(vorla::test::PluginPath("ruzoduru"));
    return library;
}

// The two outputs of a run.
struct Outputs {
    std::vector<float> out1;
    std::vector<float> out2;
};

class Rig {
public:
    explicit Rig(float sample_rate = 44100.0f, int32_t block_size = 512)
        : m_module(Library(), Options(sample_rate, block_size))
    {}

    // A list pin, before Open or between runs.
    void List(int32_t pin, int16_t value) { m_module.SetList(pin, value); }
    // An audio input held at `value` from the next sample on.
    void Set(int32_t pin, float value) { vorla::test::Fill(m_module, pin, value); }
    void Open() { m_module.Open(); }

    // Runs `samples` samples in blocks and collects both outputs.
    Outputs Run(int32_t samples)
    {
        auto outputs = vorla::test::RunInBlocks(m_module, samples, {kOut1, kOut2});
        return {std::move(outputs[0]), std::move(outputs[1])};
    }
    std::vector<float> Run1(int32_t samples) { return Run(samples).out1; }

    vorla::host::ModuleInstance& Instance() { return m_module; }

private:
    static vorla::host::InstanceOptions Options(float sample_rate, int32_t block_size)
    {
        vorla::host::InstanceOptions options;
        options.sample_rate = sample_rate;
        options.block_size = block_size;
        return options;
    }

    vorla::host::ModuleInstance m_module;
};

inline void Append(std::vector<float>& to, const std::vector<float>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// The complex amplitude of the component at `frequency` in x[start, start +
// length): exact for a component with a whole number of cycles in the span
// (rectangular), or with a Hann window for components between.
inline std::complex<double> Component(const std::vector<float>& x, size_t start, size_t length, double frequency,
                                      double sample_rate, bool hann = false)
{
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    const double step = 2.0 * std::numbers::pi * frequency / sample_rate;
    for (size_t n = 0; n < length; ++n) {
        const double w = hann ? 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / length) : 1.0;
        sum += static_cast<double>(x[start + n]) * w * std::polar(1.0, -step * static_cast<double>(n));
        weight += w;
    }
    return 2.0 * sum / weight;
}

// The raised-cosine window of a frame of `size` samples and `overlap` hops.
inline double Window(int32_t n, int32_t size, int32_t overlap)
{
    return (1.0 - std::cos(2.0 * std::numbers::pi * n / size)) / overlap;
}

// Sum over partials i below `partials` of f(phase) / (i + 1): the value every
// partial adds to bin 0 when the pitch is so low that all of them land there.
inline double BinZeroSum(int32_t partials, double (*f)(double), double phase)
{
    double sum = 0.0;
    for (int32_t i = 0; i < partials; ++i) sum += f(phase) / (i + 1);
    return sum;
}

// The start phase of every partial after a gate edge with the phase inputs at
// 0: the bipolar table's first entry.
constexpr double kStartPhase = 0.718953;

// A pitch so low that every partial falls into bin 0 and no phase moves: the
// output is then the window shape times a constant, which shows the frame
// geometry and the hop schedule sample by sample.
constexpr float kStillPitch = -10.0f;

inline double MaxAbsDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from = 0,
                               size_t to = SIZE_MAX)
{
    double d = 0.0;
    to = std::min({to, a.size(), b.size()});
    for (size_t i = from; i < to; ++i) d = std::max(d, std::fabs(static_cast<double>(a[i]) - b[i]));
    return d;
}

// The first sample at which two runs differ, or the length when they never do.
inline size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return n;
}

}  // namespace ruzoduru_test
