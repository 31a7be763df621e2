// Contour 13: random values joined by glides. Each cycle holds the previous
// target, then glides on a cubic into the new one, arriving at the cycle's end;
// mod sets the glide's share of the cycle (0: a plain sample-and-hold).
//
// Slots: m_sub_gain[0] target y1, m_sub_gain[1] start y0, m_sub_rate[0] glide speed.
#include <cmath>

#include "contours.h"
#include "random.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

inline double LevelDraw(uint32_t seed) { return static_cast<double>((seed >> 17) & 255u) * 0.007843 - 1.0; }

inline void DrawGlideSpeed(LfoState& s, uint32_t seed)
{
    s.m_sub_rate[0] = std::pow(2.0, static_cast<double>(seed) * 9.313e-10 - 1.0 - s.m_mod);
}

struct Glide : ContourBase {
    static constexpr bool kSyncScales = true;
    static void OnModRead(LfoState& s) { SetRiseFallScales(s); }

    // A start value from the current seed, then the first target.
    static void Start(LfoState& s)
    {
        double y0 = static_cast<double>((s.m_seed >> 17) & 255u) * 0.007843;
        if (y0 > 1.0) y0 -= 2.0;
        s.m_sub_gain[1] = y0;
        const uint32_t seed = NextSeed(s.m_seed);
        DrawGlideSpeed(s, seed);
        s.m_sub_gain[0] = LevelDraw(seed);
    }

    static void SyncReset(LfoState& s, float phase_input)
    {
        s.m_phase = 0.0;
        s.m_seed = SeedFromPhase(phase_input);
        Start(s);
    }

    static void OnChange(LfoState& s, int16_t, float) { Start(s); }

    static double Step(LfoState& s, double& phase, double step, float)
    {
        if (phase > 1.0) {
            const uint32_t seed = NextSeed(s.m_seed);
            DrawGlideSpeed(s, seed);
            s.m_sub_gain[1] = s.m_sub_gain[0];
            s.m_sub_gain[0] = LevelDraw(seed);
            WrapPhase(phase);
        }
        const double p = phase;
        phase += step;
        return p;
    }

    template <class D>
    static D Value(const LfoState& s, D p)
    {
        const double y0 = s.m_sub_gain[1];
        const double y1 = s.m_sub_gain[0];
        if (!(s.m_mod > 0.0)) return Broadcast<D>(y0);
        const D t = 1.0 - (1.0 - p) * s.m_rise_scale * s.m_sub_rate[0];
        return Select(t > 1.0, y1, Select(t > 0.0, (y1 - y0) * (t * t * t) + y0, y0));
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<Glide>(s, io, i, stop, s.m_increment);
    }
};

}  // namespace

const ContourEntry kContour13 = EntryOf<Glide>();

}  // namespace vimbel
