// Driving one vimbel object through the substitute host, and the random
// generator the tests use to predict the random contours.
#pragma once

#include <cstdint>
#include <vector>

#include "module_instance.h"
#include "module_library.h"
#include "plugin_path.h"
#include "test_signals.h"

namespace vimbel_test {

enum Pin : int32_t { kSync, kRate, kPhase, kMod, kAmt, kContour, kOut };

// At this sample rate a rate input of 0.5 gives exactly 128 samples per cycle.
constexpr float kSampleRate = 440.0f * 128.0f;
constexpr float kRate128 = 0.5f;
constexpr double kIncrement128 = 1.0 / 128.0;

inline const vorla::host::ModuleLibrary& Library()
{
    static const vorla::host::ModuleLibrary library(vorla::test::PluginPath("vimbel"));
    return library;
}

inline vorla::host::InstanceOptions Options(float sample_rate = kSampleRate)
{
    vorla::host::InstanceOptions options;
    options.sample_rate = sample_rate;
    options.block_size = 1024;
    return options;
}

// One opened vimbel object with constant inputs that a test changes between runs.
class Lfo {
public:
    explicit Lfo(vorla::host::InstanceOptions options = Options()) : m_module(Library(), options)
    {
        m_module.Open();
        Set(kSync, 0.0f);
        Set(kRate, kRate128);
        Set(kPhase, 0.0f);
        Set(kMod, 0.5f);
        Set(kAmt, 1.0f);
    }

    vorla::host::ModuleInstance& Host() { return m_module; }

    // Holds an input at a value from now on.
    void Set(int32_t pin, float value) { m_values[pin] = value; }
    // Selects a contour (delivered at the start of the next run, as a host does).
    void Select(int16_t contour) { m_module.SetList(kContour, contour); }

    // Runs `count` samples with the held inputs; `sync_at` >= 0 puts a one-sample
    // sync pulse there (sync is 0 elsewhere unless held otherwise).
    std::vector<float> Run(int32_t count, int32_t sync_at = -1)
    {
        return vorla::test::RunInBlocks(m_module, count, kOut, [&](int32_t start, int32_t n) {
            for (int32_t pin = kSync; pin <= kAmt; ++pin) {
                float* buffer = m_module.Buffer(pin);
                for (int32_t i = 0; i < n; ++i) buffer[i] = m_values[pin];
            }
            if (sync_at >= start && sync_at < start + n) m_module.Buffer(kSync)[sync_at - start] = 1.0f;
        });
    }

    // A sync pulse on the first sample, then `count` samples in all.
    std::vector<float> RunSynced(int32_t count) { return Run(count, 0); }

private:
    vorla::host::ModuleInstance m_module;
    float m_values[kAmt + 1] = {};
};

// The generator step, for predictions.
inline uint32_t Next(uint32_t& seed)
{
    seed = seed * 196314165u + 907633515u;
    return seed;
}

}  // namespace vimbel_test
