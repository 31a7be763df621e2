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

    static double Sample(LfoState& s, float)
    {
        if (s.m_phase > 1.0) {
            // One draw per cycle crossed. Once one has restarted the envelope the
            // rest only move the seed on, which is done in one step.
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
        double e = s.m_sub_phase[0] * s.m_sub_gain[0];
        if (e <= 0.0001) e = 0.0;
        s.m_sub_phase[0] = e;
        s.m_phase += s.m_increment;
        return e;
    }
};

}  // namespace

const ContourEntry kContour35 = EntryOf<RandomDecay>();

}  // namespace vimbel
