// Contour 35: a decaying envelope that restarts at full level with probability
// 3/8 at each cycle end. Mod sets the decay time (to 1 % in 8^(4m - 2.5) s).
//
// Slots: m_sub_phase[0] envelope level, m_sub_gain[0] decay factor per sample.
#include <cmath>

#include "contours.h"
#include "random.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

inline bool Restarts(uint32_t seed) { return (seed >> 29) < 3u; }

struct RandomDecay : ContourBase {
    static void OnModRead(LfoState& s)
    {
        const double f = std::pow(0.125, 4.0 * s.m_mod - 2.5) / s.m_sample_rate;
        s.m_sub_gain[0] = f >= 8.0 ? 1e-16 : std::pow(0.01, f);
    }

    static void SyncReset(LfoState& s, float phase_input)
    {
        s.m_phase = 0.0;
        s.m_seed = SeedFromPhase(phase_input);
        if (Restarts(NextSeed(s.m_seed))) s.m_sub_phase[0] = 1.0;
    }

    static void OnChange(LfoState& s, int16_t, float)
    {
        s.m_sub_gain[0] = 0.0;
        s.m_sub_phase[0] = 0.0;
    }

    // At a cycle end: one draw per cycle crossed. Once one has restarted the
    // envelope the rest only move the seed on, which is done in one step.
    static void Wrap(LfoState& s)
    {
        uint32_t cycles = WrapPhase(s.m_phase);  // 0 stands for 2^32
        do {
            --cycles;
            if (Restarts(NextSeed(s.m_seed))) {
                s.m_sub_phase[0] = 1.0;
                s.m_seed = AdvanceSeed(s.m_seed, cycles);
                break;
            }
        } while (cycles != 0u);
    }

    // Sample after sample, with the level and the phase in registers.
    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        const float* const amt = io.amt;
        float* const out = io.out;
        const double step = s.m_increment;
        const double gain = s.m_sub_gain[0];
        double phase = s.m_phase;
        double level = s.m_sub_phase[0];
        for (; i < stop; ++i) {
            if (phase > 1.0) {
                s.m_phase = phase;
                s.m_sub_phase[0] = level;
                Wrap(s);
                phase = s.m_phase;
                level = s.m_sub_phase[0];
            }
            level = level * gain;
            if (level <= 0.0001) level = 0.0;
            out[i] = static_cast<float>(level * static_cast<double>(amt[i]));
            phase += step;
        }
        s.m_phase = phase;
        s.m_sub_phase[0] = level;
    }
};

}  // namespace

const ContourEntry kContour35 = EntryOf<RandomDecay>();

}  // namespace vimbel
