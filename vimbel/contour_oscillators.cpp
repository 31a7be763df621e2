// Contours 29 and 30: coupled-form sine oscillators whose pitch is redrawn once
// per cycle of the rate, within +-6m octaves of it. 29 is one sine; in 30 a
// second, lower sine modulates the first one's frequency by a random depth and
// the two are multiplied.
//
// Slots of 29: m_sub_rate[0] angle step, m_sub_gain[0..1] cosine and sine,
// m_sub_gain[2] radius.
// Slots of 30: m_sub_rate[0..1] angle steps of the low and the modulated sine,
// m_sub_gain[0..1] the low sine's cosine and sine, m_sub_gain[2] radius, then the
// modulated step, m_sub_gain[3] depth, m_history[0..1] the modulated sine's
// cosine and sine, m_history[2] its radius, m_step the drawn pitch word.
#include <cmath>

#include "contours.h"
#include "random.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// Radians per sample for a pitch k octaves from the rate, at most 1.
inline double AngleStep(const LfoState& s, double k)
{
    const double theta = 6.283185307179586 * s.m_increment * std::pow(2.0, k);
    return theta > 1.0 ? 1.0 : theta;
}

// One step of the coupled-form oscillator; q is its output.
inline void Rotate(double& c, double& q, double theta)
{
    c = c - theta * q;
    q = q + theta * c;
}

// Brings the oscillator back to radius 1 (restarts it when it has none).
inline void Normalise(double& c, double& q, double& radius)
{
    radius = q * q + c * c;
    if (radius <= 0.0) {
        c = 1.0;
        q = 0.0;
    } else {
        radius = std::sqrt(radius);
        c = c / radius;
        q = q / radius;
    }
}

struct RandomSine : ContourBase {
    static void DrawPitch(LfoState& s)
    {
        const uint32_t seed = NextSeed(s.m_seed);
        s.m_sub_rate[0] = AngleStep(s, (static_cast<double>(seed) * 2.7939e-09 - 6.0) * s.m_mod);
    }

    static void Start(LfoState& s)
    {
        DrawPitch(s);
        s.m_sub_gain[0] = 1.0;
        s.m_sub_gain[1] = 0.0;
    }

    static void SyncReset(LfoState& s, float phase_input)
    {
        s.m_phase = 0.0;
        s.m_seed = SeedFromPhase(phase_input);
        Start(s);
    }

    static void OnChange(LfoState& s, int16_t, float) { Start(s); }

    static double Sample(LfoState& s, float)
    {
        if (s.m_phase > 1.0) {
            DrawPitch(s);
            Normalise(s.m_sub_gain[0], s.m_sub_gain[1], s.m_sub_gain[2]);
            WrapPhase(s.m_phase);
        }
        Rotate(s.m_sub_gain[0], s.m_sub_gain[1], s.m_sub_rate[0]);
        const double y = s.m_sub_gain[1];
        s.m_phase += s.m_increment;
        return y;
    }
};

struct ModulatedSines : ContourBase {
    static constexpr double kPitchUnit = 0.00018310546875;  // 3 / 16384

    static void DrawPitches(LfoState& s)
    {
        const uint32_t seed = NextSeed(s.m_seed);
        uint32_t word = seed >> 16;
        s.m_sub_rate[1] = AngleStep(s, (static_cast<double>(word) * kPitchUnit - 6.0) * s.m_mod);
        word = ((seed >> 18) * 3u + word + 2048u) & 16383u;
        s.m_sub_rate[0] = AngleStep(s, (static_cast<double>(word) * kPitchUnit - 6.0) * s.m_mod);
        s.m_step = static_cast<int32_t>(word);
    }

    static void DrawDepth(LfoState& s)
    {
        const uint32_t seed = s.m_seed;
        s.m_sub_gain[3] = ((seed >> 24) & 1u) != 0u ? static_cast<double>((seed >> 21) & 255u) * 0.0039215 : 0.0;
    }

    static void Start(LfoState& s)
    {
        DrawPitches(s);
        DrawDepth(s);
        s.m_sub_gain[0] = 1.0;
        s.m_history[0] = 1.0;
        s.m_sub_gain[1] = 0.0;
        s.m_history[1] = 0.0;
    }

    static void SyncReset(LfoState& s, float phase_input)
    {
        s.m_phase = 0.0;
        s.m_seed = SeedFromPhase(phase_input);
        Start(s);
    }

    static void OnChange(LfoState& s, int16_t, float) { Start(s); }

    static double Sample(LfoState& s, float)
    {
        if (s.m_phase > 1.0) {
            DrawPitches(s);
            Normalise(s.m_sub_gain[0], s.m_sub_gain[1], s.m_sub_gain[2]);
            Normalise(s.m_history[0], s.m_history[1], s.m_history[2]);
            DrawDepth(s);
            WrapPhase(s.m_phase);
        }
        Rotate(s.m_sub_gain[0], s.m_sub_gain[1], s.m_sub_rate[0]);
        s.m_sub_gain[2] = (s.m_sub_gain[0] * s.m_sub_gain[3] + 1.0) * s.m_sub_rate[1];
        Rotate(s.m_history[0], s.m_history[1], s.m_sub_gain[2]);
        const double y = s.m_sub_gain[1] * s.m_history[1];
        s.m_phase += s.m_increment;
        return y;
    }
};

}  // namespace

const ContourEntry kContour29 = EntryOf<RandomSine>();
const ContourEntry kContour30 = EntryOf<ModulatedSines>();

}  // namespace vimbel
