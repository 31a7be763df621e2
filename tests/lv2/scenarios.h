// One way to play each module through its plug-in: the signal input that
// carries its steps (a gate pattern, sync pulses or a stepped time) and knob
// settings, rendered with any pattern of run lengths.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lilv_host.h"

namespace vorla::test {

struct Scenario {
    std::string module;
    std::string signal;  // the driven signal port
    float low;           // its values: low, high, and a short pulse in between
    float high;
    std::vector<std::pair<std::string, float>> controls;
};

inline const std::vector<Scenario>& Scenarios()
{
    static const std::vector<Scenario> scenarios = {
        {"ovenda", "gate_signal", 0.0f, 1.0f, {{"a", 3}, {"d", 5}, {"s", 5}, {"r", 6}}},
        {"morvet", "gate_signal", 0.0f, 1.0f, {{"a", 3}, {"d", 5}, {"s", 5}, {"r", 6}, {"curve_a", -5}, {"mode", 1}}},
        {"durvane", "time_signal", 0.1f, 0.02f, {{"pitch_mode", 2}, {"time_mode", 1}}},
        {"vimbel", "sync_signal", 0.0f, 1.0f, {{"rate", -3}, {"mod", 2}, {"contour", 3}}},
        {"ruzoduru", "gate_signal", 0.0f, 1.0f, {{"pitch", 6}, {"partials", 128}, {"voices", 2}}},
    };
    return scenarios;
}

// The driven signal at sample n: high from 2000 to 9000, a 10-sample pulse at
// 9500, high again from 12000 to 20000.
inline float ScenarioSignal(const Scenario& scenario, int64_t n)
{
    const bool high = (n >= 2000 && n < 9000) || (n >= 9500 && n < 9510) || (n >= 12000 && n < 20000);
    return high ? scenario.high : scenario.low;
}

inline void SetControls(LilvHost& host, const Scenario& scenario)
{
    for (const auto& [symbol, value] : scenario.controls) host.Control(symbol) = value;
}

// Runs `total` samples in runs of the given lengths (repeated; 0 is a run of no
// samples) and answers every output, one after the other.
inline std::vector<float> Render(LilvHost& host, const Scenario& scenario, int64_t total,
                                 const std::vector<uint32_t>& lengths, int64_t start = 0)
{
    const std::vector<std::string> outputs = host.AudioOutputs();
    std::vector<std::vector<float>> collected(outputs.size());
    int64_t done = 0;
    for (size_t k = 0; done < total; ++k) {
        const auto length = static_cast<uint32_t>(std::min<int64_t>(lengths[k % lengths.size()], total - done));
        float* signal = host.Signal(scenario.signal);
        for (uint32_t i = 0; i < length; ++i) signal[i] = ScenarioSignal(scenario, start + done + i);
        host.Run(length);
        for (size_t o = 0; o < outputs.size(); ++o) {
            const float* out = host.Output(outputs[o]);
            collected[o].insert(collected[o].end(), out, out + length);
        }
        done += length;
    }
    std::vector<float> all;
    for (const auto& samples : collected) all.insert(all.end(), samples.begin(), samples.end());
    return all;
}

}  // namespace vorla::test
