// The oscillator's working state, shared by the sample loop and every contour.
//
// Several slot groups (m_sub_phase, m_sub_rate, m_sub_gain, m_history, m_step) are
// shared by different contours: each contour file says which slot holds what.
// Only one contour runs at a time, and a contour finds in a shared slot whatever
// the previous one left there unless its re-initialisation overwrites it.
#pragma once

#include <cstdint>

#include "input_reading.h"

namespace vimbel {

constexpr int kTableSize = 65;

struct LfoState {
    double m_sample_rate = 44100.0;
    double m_rate_scale = 44100.0 / 440.0;  // sample rate / 440

    double m_phase = 0.0;      // oscillator phase in cycles
    double m_increment = 1.0;  // phase advance per sample
    double m_mod = 1.0;        // mod input clamped to [0, 1]
    // 1 / m and 1 / (1 - m) for the triangle family and the glide; the step
    // count and step size of the staircases.
    double m_rise_scale = 1.0;
    double m_fall_scale = 1.0;
    // Sharpness of the burst contours, kept in step with m_mod.
    double m_burst_k1 = 0.0;
    double m_burst_k2 = 0.0;

    double m_sub_phase[4] = {1.001, 1.001, 1.001, 1.001};
    double m_sub_rate[4] = {};
    double m_sub_gain[4] = {};
    double m_history[4] = {};

    uint32_t m_seed = 0;
    double m_table[kTableSize] = {};
    int32_t m_step = 0;
    int16_t m_step_dir = 1;
    int16_t m_half_sign = 1;  // sign of the current half cycle (alternating contours)

    int16_t m_poll_countdown = 0;  // samples until rate and mod are read again
    float m_last_sync = vorla::dsp::kNotReadYet;
    float m_last_rate = vorla::dsp::kNotReadYet;
    float m_last_mod = vorla::dsp::kNotReadYet;
};

// The sample buffers of one process call.
struct LfoBuffers {
    const float* sync;
    const float* rate;
    const float* phase;
    const float* mod;
    const float* amt;
    float* out;
};

}  // namespace vimbel
