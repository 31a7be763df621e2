// Scenarios that drive the module libraries the same way on every platform, so
// that their outputs can be compared sample by sample between builds.
//
// Inputs are made with integer and basic float arithmetic only (never with the
// C runtime's mathematical functions), so that every platform feeds the modules
// the very same samples.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorla::crossplatform {

// An input signal: the sample value at sample index n for a sample rate.
struct Signal {
    std::function<float(int64_t n, double rate)> value;
    bool varies = true;  // a varying input is reported streaming to the module
};

Signal Constant(float value);
// `high` for the first `high_seconds` of every period, `low` for the rest.
Signal Pulse(double period_seconds, double high_seconds, float low, float high);
// A triangle from `low` up to `high` and back once per period.
Signal Triangle(double period_seconds, float low, float high);
// The values in turn, each held for `hold_seconds`, repeating.
Signal Sequence(std::vector<float> values, double hold_seconds);
// A new pseudo-random value in [low, high) every `hold_seconds`.
Signal RandomSteps(uint32_t seed, double hold_seconds, float low, float high);

struct Input {
    std::string pin;  // pin name as the module describes it
    Signal signal;
};

// A list pin's value written by the host at a time (at the start of the block
// that holds that time).
struct ListChange {
    std::string pin;
    int16_t value;
    double at_seconds = 0.0;
};

// How the outputs of two platforms must agree.
struct Comparison {
    // Exact: bit for bit (the module's path calls no function of the C runtime's
    // mathematics whose last bit may differ). Otherwise every sample within
    // tolerance x max(1, |reference|).
    bool exact = true;
    double tolerance = 0.0;
};

inline Comparison Exact() { return {true, 0.0}; }
inline Comparison Close(double tolerance) { return {false, tolerance}; }

// A panel attached to the module and painted, on a black canvas, whenever it
// asks for a repaint. Every painted picture is an output; pixels are compared
// exactly (the drawing is integer and basic float arithmetic).
struct PanelView {
    bool shown = false;
    int32_t width = 100;
    int32_t height = 100;
};

struct Scenario {
    std::string module;
    std::string name;  // unique; names the output files
    double seconds = 2.0;
    float sample_rate = 44100.0f;
    int32_t block_size = 512;
    std::vector<Input> inputs;  // float inputs not named keep their default...
    std::vector<ListChange> lists;
    Comparison comparison;
    bool drive_other_inputs = false;     // ...unless this gives them random steps
    std::vector<std::string> connected;  // pins the host reports connected
    PanelView panel;
};

// Every scenario of every module, in the order they run.
const std::vector<Scenario>& AllScenarios();
// What runs for a module that has no scenario of its own: every float input
// driven with random steps, compared within a tolerance.
Scenario GenericScenario(const std::string& module);

}  // namespace vorla::crossplatform
