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
#include <type_traits>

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
    s.m_sub_rate[i] =
        i < 3 ? std::pow(2.0, draw * 1.5e-09 * m * m - 2.0) : std::pow(2.0, (draw * 1.5e-09 - 2.0) * m * m);
    s.m_sub_gain[i] = static_cast<double>(((seed >> 21) & 127u) + 1u);
}

// 32: 2 * the sum of (2 (1 - phi) phi)^4 * g, bells at the middle of each cycle.
struct Bells {
    template <class D>
    static D Term(D phi, D gain, D&)
    {
        const D b = 2.0 * (1.0 - phi) * phi;
        return b * b * b * b * gain;
    }
    static double Finish(double sum) { return 2.0 * sum; }
};

// 33: the sum of (((1 - phi)^2)^3 phi)^2 * g, a sharp rise and a long fall;
// the partials' values (((1 - phi)^2)^3 phi stay in m_history.
struct Decays {
    template <class D>
    static D Term(D phi, D gain, D& value)
    {
        const D e = (1.0 - phi) * (1.0 - phi);
        const D t = e * e * e * phi;
        value = t;
        return t * t * gain;
    }
    static double Finish(double sum) { return sum; }
};

// The four partials two at a time: phases, speeds and gains of partials 0 and
// 1 in one pair, 2 and 3 in the other. Each term is the partial's own
// arithmetic; the sum adds them in partial order, as one at a time would.
template <void (*Draw)(LfoState&, int), class Sum>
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

    // Partials past the end of their cycle: one draw per cycle crossed; only
    // the last one stays, so the seed skips over the others in one step.
    static void Wrap(LfoState& s)
    {
        for (int i = 0; i < 4; ++i) {
            if (s.m_sub_phase[i] > 1.0) {
                const uint32_t cycles = WrapPhase(s.m_sub_phase[i]);  // 0 stands for 2^32
                s.m_seed = AdvanceSeed(s.m_seed, cycles - 1u);
                Draw(s, i);
            }
        }
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        const float* const amt = io.amt;
        float* const out = io.out;
        Double2 phase01 = LoadPair(s.m_sub_phase), phase23 = LoadPair(s.m_sub_phase + 2);
        Double2 step01{}, step23{}, gain01{}, gain23{};
        const auto take_draws = [&] {
            step01 = Pair(s.m_increment * s.m_sub_rate[0], s.m_increment * s.m_sub_rate[1]);
            step23 = Pair(s.m_increment * s.m_sub_rate[2], s.m_increment * s.m_sub_rate[3]);
            gain01 = LoadPair(s.m_sub_gain);
            gain23 = LoadPair(s.m_sub_gain + 2);
        };
        take_draws();
        Double2 value01{}, value23{};
        for (; i < stop; ++i) {
            if (AnyAbove(phase01, 1.0) || AnyAbove(phase23, 1.0)) {
                StorePair(s.m_sub_phase, phase01);
                StorePair(s.m_sub_phase + 2, phase23);
                Wrap(s);
                phase01 = LoadPair(s.m_sub_phase);
                phase23 = LoadPair(s.m_sub_phase + 2);
                take_draws();
            }
            const Double2 term01 = Sum::Term(phase01, gain01, value01);
            const Double2 term23 = Sum::Term(phase23, gain23, value23);
            double sum = 0.0;
            sum += First(term01);
            sum += Second(term01);
            sum += First(term23);
            sum += Second(term23);
            out[i] = static_cast<float>(Sum::Finish(sum) * static_cast<double>(amt[i]));
            phase01 = phase01 + step01;
            phase23 = phase23 + step23;
        }
        StorePair(s.m_sub_phase, phase01);
        StorePair(s.m_sub_phase + 2, phase23);
        if constexpr (std::is_same_v<Sum, Decays>) {
            StorePair(s.m_history, value01);
            StorePair(s.m_history + 2, value23);
        }
    }
};

}  // namespace

const ContourEntry kContour32 = EntryOf<Partials<DrawBellPartial, Bells>>();
const ContourEntry kContour33 = EntryOf<Partials<DrawDecayPartial, Decays>>();

}  // namespace vimbel
