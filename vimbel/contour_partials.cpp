// Contours 32 and 33: four smooth humps, each repeating at its own random
// multiple of the rate and redrawn at the end of each of its own cycles. 32 sums
// bell-shaped humps of random sign and height, 33 sharp-attack, long-decay humps
// of random height. Mod widens the spread of the speeds. The main phase stands
// still while they run.
//
// Slots: m_sub_phase[0..3] partial phases, m_sub_rate[0..3] speed factors,
// m_sub_gain[0..3] gains, m_step the drawn start value, m_history[0..3] (33) the
// partials' values.
#include <cmath>

#include "contours.h"
#include "random.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// Start phases from the current seed: phi0, then 2, 3 and 4 times it, wrapped.
inline void StartPhases(LfoState& s)
{
    double* phi = s.m_sub_phase;
    s.m_step = static_cast<int32_t>((s.m_seed >> 22) & 511u);
    phi[0] = s.m_step * 0.001956947;
    phi[1] = 2.0 * phi[0];
    phi[2] = phi[1] + phi[0];
    phi[3] = phi[2] + phi[0];
    for (int i = 1; i < 4; ++i) ReducePhase(phi[i]);
}

// 32: speeds in [1, 41.3) at m = 1; gains +-1 or +-2.
inline void DrawBellPartial(LfoState& s, int i)
{
    const uint32_t seed = NextSeed(s.m_seed);
    const double m = s.m_mod;
    s.m_sub_rate[i] = std::pow(2.0, static_cast<double>(seed) * 1.25e-09 * m * m);
    const double sign = ((seed >> 25) & 1u) != 0u ? 1.0 : -1.0;
    s.m_sub_gain[i] = sign * static_cast<double>(((seed >> 26) & 1u) + 1u);
}

// 33: speeds from 0.25 on; partial 3 is spread differently; gains 1 to 128.
inline void DrawDecayPartial(LfoState& s, int i)
{
    const uint32_t seed = NextSeed(s.m_seed);
    const double m = s.m_mod;
    const double draw = static_cast<double>(seed);
    s.m_sub_rate[i] = i < 3 ? std::pow(2.0, draw * 1.5e-09 * m * m - 2.0)
                            : std::pow(2.0, (draw * 1.5e-09 - 2.0) * m * m);
    s.m_sub_gain[i] = static_cast<double>(((seed >> 21) & 127u) + 1u);
}

// 2 * the sum of (2 (1 - phi) phi)^4 * g: bells at the middle of each cycle.
inline double SumBells(LfoState& s)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double phi = s.m_sub_phase[i];
        const double b = 2.0 * (1.0 - phi) * phi;
        sum += b * b * b * b * s.m_sub_gain[i];
    }
    return 2.0 * sum;
}

// The sum of (((1 - phi)^2)^3 phi)^2 * g: a sharp rise, a long fall.
inline double SumDecays(LfoState& s)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double phi = s.m_sub_phase[i];
        const double e = (1.0 - phi) * (1.0 - phi);
        const double t = e * e * e * phi;
        s.m_history[i] = t;
        sum += t * t * s.m_sub_gain[i];
    }
    return sum;
}

template <void (*Draw)(LfoState&, int), double (*Sum)(LfoState&)>
struct Partials : ContourBase {
    static void Start(LfoState& s)
    {
        StartPhases(s);
        for (int i = 0; i < 4; ++i) Draw(s, i);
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
        for (int i = 0; i < 4; ++i) {
            if (s.m_sub_phase[i] > 1.0) {
                // One draw per cycle crossed; only the last one stays, so the
                // seed skips over the others in one step.
                const uint32_t cycles = WrapPhase(s.m_sub_phase[i]);  // 0 stands for 2^32
                s.m_seed = AdvanceSeed(s.m_seed, cycles - 1u);
                Draw(s, i);
            }
        }
        const double y = Sum(s);
        for (int i = 0; i < 4; ++i) s.m_sub_phase[i] += s.m_increment * s.m_sub_rate[i];
        return y;
    }
};

}  // namespace

const ContourEntry kContour32 = EntryOf<Partials<DrawBellPartial, SumBells>>();
const ContourEntry kContour33 = EntryOf<Partials<DrawDecayPartial, SumDecays>>();

}  // namespace vimbel
