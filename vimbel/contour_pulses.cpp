// Contour 16: pulses of random level and length after random gaps. After each
// pulse the phase is set back by a gap of up to 6.885 * (1 - m) cycles plus the
// pulse length; the output is 0 until the phase passes 1 - length, then the
// pulse level until it passes 1.
//
// Slots: m_sub_gain[0] pulse level, m_sub_rate[0] gate threshold.
#include <cmath>

#include "contours.h"
#include "random.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

struct RandomPulses : ContourBase {
    static void DrawPulse(LfoState& s)
    {
        const uint32_t seed = NextSeed(s.m_seed);
        const double length = std::pow(2.0, -static_cast<double>(seed) * 9.313e-10);
        s.m_sub_gain[0] = static_cast<double>(((seed >> 19) & 255u) + 1u) * 0.00390625;
        s.m_phase -= (1.0 - s.m_mod) * static_cast<double>((seed >> 22) & 255u) * 0.027 + length;
        s.m_sub_rate[0] = 1.0 - length;
    }

    static void SyncReset(LfoState& s, float phase_input)
    {
        s.m_phase = 0.0;
        s.m_seed = SeedFromPhase(phase_input);
        DrawPulse(s);
    }

    static void OnChange(LfoState& s, int16_t, float) { DrawPulse(s); }

    // The draw is this contour's only way back from a phase above 1.
    static double Step(LfoState& s, double& phase, double step, float)
    {
        if (phase > 1.0) {
            s.m_phase = phase;
            DrawPulse(s);
            phase = s.m_phase;
        }
        const double p = phase;
        phase += step;
        return p;
    }

    template <class D>
    static D Value(const LfoState& s, D p)
    {
        return Select(p > s.m_sub_rate[0], s.m_sub_gain[0], 0.0);
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<RandomPulses>(s, io, i, stop, s.m_increment);
    }
};

}  // namespace

const ContourEntry kContour16 = EntryOf<RandomPulses>();

}  // namespace vimbel
