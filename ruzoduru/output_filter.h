// The two output filters: one set of coefficients shared by both outputs, one
// state per output, seventeen settings.
//
// Settings 0, 6, 9, 12 and 14 are a two-integrator state-variable filter with
// trapezoidal integration (low-pass, band-pass, high-pass, notch, low minus
// high); settings 1 to 5, 7, 8, 10, 11, 13 and 15 tap a four-stage ladder of
// trapezoidal one-pole low-passes with a resolved feedback loop; setting 16
// passes the signal through. Both structures keep their state in the same four
// values (the state-variable filter in s2 and s3), so a change of setting
// carries the state over.
//
// Coefficients follow "f" and "q" every fourth sample (Tick), and only what an
// input change affects is recomputed.
#pragma once

#include <cmath>
#include <cstdint>

namespace ruzoduru {

constexpr int32_t kFilterSettings = 17;
constexpr int32_t kPassThrough = 16;

struct FilterChannel {
    float s1 = 0.0f;
    float s2 = 0.0f;
    float s3 = 0.0f;
    float s4 = 0.0f;
};

struct FilterCoefficients {
    float g = 0.0f;      // integrator gain, tan(pi fc / sample rate)
    float k = 0.0f;      // damping or feedback amount
    float h = 0.0f;      // state-variable: 1 / ((k + g) g + 1)
    float gh = 0.0f;     // state-variable: h g
    float big_g = 0.0f;  // ladder: 1 + g
    float inv_g = 0.0f;  // ladder: 1 / (1 + g)
    float c4 = 0.0f;     // ladder loop estimate, each divided by divisor
    float c3 = 0.0f;
    float c2 = 0.0f;
    float c1 = 0.0f;
    float c0 = 0.0f;
    float divisor = 0.0f;  // G^6 + k g^4
};

// One output sample of a setting; updates the channel's state.
using FilterFunction = float (*)(FilterChannel& channel, const FilterCoefficients& c, float x);

// The sample function of a setting (0 to 16).
FilterFunction FilterFor(int32_t setting);

class OutputFilter {
public:
    // Sets the cutoff scale for a sample rate, zeroes both states and makes the
    // next Tick compute every coefficient.
    void Open(float sample_rate);
    // After a change of setting: the next Tick recomputes every coefficient for
    // it; the states are kept.
    void ForceUpdate();
    // Once per sample: every fourth call updates the coefficients for `setting`.
    void Tick(int32_t setting, float cutoff, float resonance)
    {
        if (m_countdown == 0) Update(setting, cutoff, resonance);
        --m_countdown;
    }

    float Run(FilterFunction function, int32_t channel, float x)
    {
        FilterChannel& state = m_channel[channel];
        const float y = function(state, m_coefficients, x);
        // A filter driven out of the finite range (by non-finite "f" or "q")
        // starts again from rest instead of holding NaN for ever.
        if (std::isfinite(y)) return y;
        state = FilterChannel{};
        return 0.0f;
    }

private:
    // Compares "f" and "q" with the values last used, recomputes what changed
    // and restarts the countdown.
    void Update(int32_t setting, float cutoff, float resonance);
    void UpdateLoop(float feedback, float resonance);

    FilterCoefficients m_coefficients;
    FilterChannel m_channel[2];
    float m_cutoff_scale = 0.0f;
    float m_prev_cutoff = 0.0f;
    float m_prev_q = 0.0f;
    uint8_t m_countdown = 0;
};

}  // namespace ruzoduru
