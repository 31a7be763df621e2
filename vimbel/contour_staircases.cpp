// Contours 37 and 38: staircases of N levels, N set by mod; and contour 36, "off".
//
// Slots: m_rise_scale holds N, m_fall_scale the step size.
#include <cmath>

#include "contours.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// "off": writes 0.0; the phase stands still.
struct Off : ContourBase {
    static constexpr bool kSilent = true;
};

// The frame of the staircases: the phase reduced as in PhaseContour, the
// level of a pair of samples at once while the phases lie in [0, 1]. There the
// level number (phase times N, or at most 100000 times a scale a triangle
// contour left behind) truncates exactly through a 32-bit integer.
template <class Shape>
struct Staircase : ContourBase {
    static void OnModRead(LfoState& s) { Shape::SetSteps(s); }

    static double Step(LfoState&, double& phase, double step, float)
    {
        ReducePhase(phase);
        const double p = phase;
        phase += step;
        return p;
    }

    static bool Steady(double phase) { return phase >= 0.0; }

    template <class D>
    static D Value(const LfoState& s, D p)
    {
        return Shape::Of(s, p);
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<Staircase>(s, io, i, stop, s.m_increment);
    }
};

// 37: N levels from -1 to +1, N from 2 to 64.
struct RisingSteps {
    static void SetSteps(LfoState& s)
    {
        const double n = std::trunc(s.m_mod * 62.9999) + 2.0;
        s.m_rise_scale = n;
        s.m_fall_scale = 1.0 / (n - 1.0);
    }
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        return 2.0 * TruncSmall(p * s.m_rise_scale) * s.m_fall_scale - 1.0;
    }
};

// 38: up from -1 in the first half cycle, down from +1 in the second, N from 1 to 63.
struct UpDownSteps {
    static void SetSteps(LfoState& s)
    {
        const double n = std::trunc(s.m_mod * 62.9999) + 1.0;
        s.m_rise_scale = n;
        s.m_fall_scale = 1.0 / n;
    }
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const D x = 2.0 * p;
        return Select(x < 1.0, 2.0 * TruncSmall(x * s.m_rise_scale) * s.m_fall_scale - 1.0,
                      1.0 - 2.0 * TruncSmall((x - 1.0) * s.m_rise_scale) * s.m_fall_scale);
    }
};

}  // namespace

const ContourEntry kContour36 = EntryOf<Off>();
const ContourEntry kContour37 = EntryOf<Staircase<RisingSteps>>();
const ContourEntry kContour38 = EntryOf<Staircase<UpDownSteps>>();

}  // namespace vimbel
