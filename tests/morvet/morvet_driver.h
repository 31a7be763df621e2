// Shared helpers of the morvet tests: the library, an opened instance, a gate
// pattern and a run that feeds it block by block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "module_instance.h"
#include "module_library.h"
#include "plugin_path.h"
#include "segment_inputs.h"
#include "test_signals.h"

namespace morvet_test {

enum Pin : int32_t { kGate, kA, kD, kS, kR, kAmp, kCurveA, kCurveD, kMode, kOut };

inline const vorla::host::ModuleLibrary& Library()
{
    static const vorla::host::ModuleLibrary library(vorla::test::PluginPath("morvet"));
    return library;
}

struct Settings {
    float a = 0.0f;
    float d = 0.66f;
    float s = 0.0f;
    float r = 0.0f;
    float amp = 1.0f;
    float curve_a = 0.0f;
    float curve_d = 0.0f;
    int16_t mode = 0;
};

// An opened instance whose inputs hold `settings` in every sample; of type
// `Instance`, a ModuleInstance or one derived from it.
template <class Instance = vorla::host::ModuleInstance>
std::unique_ptr<Instance> Open(const Settings& settings, vorla::host::InstanceOptions options = {})
{
    auto module = std::make_unique<Instance>(Library(), options);
    module->Open();
    const std::pair<int32_t, float> inputs[] = {{kGate, 0.0f},
                                                {kA, settings.a},
                                                {kD, settings.d},
                                                {kS, settings.s},
                                                {kR, settings.r},
                                                {kAmp, settings.amp},
                                                {kCurveA, settings.curve_a},
                                                {kCurveD, settings.curve_d}};
    for (const auto& [pin, value] : inputs) vorla::test::Fill(*module, pin, value);
    if (settings.mode != 0) module->SetList(kMode, settings.mode);
    return module;
}

// A gate signal built from (value, length) runs.
inline std::vector<float> Gate(std::initializer_list<std::pair<float, int32_t>> runs)
{
    std::vector<float> gate;
    for (const auto& [value, length] : runs) gate.insert(gate.end(), static_cast<size_t>(length), value);
    return gate;
}

// Feeds `gate` through full blocks (the last one shorter) and collects the output.
inline std::vector<float> RunGate(vorla::host::ModuleInstance& module, const std::vector<float>& gate)
{
    return vorla::test::RunInBlocks(module, static_cast<int32_t>(gate.size()), kOut, [&](int32_t start, int32_t count) {
        std::copy_n(gate.begin() + start, count, module.Buffer(kGate));
    });
}

// Reference arithmetic, written from the curve and rate definitions.
inline double Rate(float x, float sample_rate)
{
    const float time_scale = static_cast<float>(vorla::dsp::kEnvelopeTimeScale / static_cast<double>(sample_rate));
    return std::pow(2.0, static_cast<double>(x) * -10.0) * static_cast<double>(time_scale);
}
inline double Shape(double x, float c) { return x + (x - x * x) * static_cast<double>(c); }
inline double Inverse(double y, float c)
{
    const float c_squared = c * c;  // a float product
    const double root = std::sqrt(static_cast<double>(c) * (2.0 - 4.0 * y) + c_squared + 1.0);
    return -(root - c - 1.0) / static_cast<double>(c + c);
}

// Index of the first sample from `from` on that equals `value`, or -1.
inline int32_t FindFrom(const std::vector<float>& out, size_t from, float value)
{
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] == value) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace morvet_test
