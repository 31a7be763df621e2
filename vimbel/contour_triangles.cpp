// Contours 0 to 10: the skewed triangle, whose peak mod moves through the cycle,
// and shapes bent from it. 6 to 9 run a half-cycle phase at twice the speed and
// alternate the sign of each hump.
#include "contours.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// Rises from 0.5 at u = 0 to 1 at u = m and falls back to 0.5 at u = 1. (The
// halving is written as a product with 0.5, which is the same number.)
template <class D>
inline D SkewedTriangle(const LfoState& s, D u)
{
    const D x = (u + s.m_mod) * 0.5;
    return Select(x < s.m_mod, s.m_rise_scale * x, s.m_fall_scale * (1.0 - x));
}

// Scales 1 / m and 1 / (1 - m) follow the mod on sync edges and readings.
struct ScaledContour : ContourBase {
    static constexpr bool kSyncScales = true;
    static void OnModRead(LfoState& s) { SetRiseFallScales(s); }
};

// 0: -1 at the cycle ends, +1 at p = m.
struct Triangle {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        return 4.0 * SkewedTriangle(s, p) - 3.0;
    }
};

// 1: the triangle through a smoothstep, slightly flattened at its ends.
struct RoundedTriangle {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        D u = 2.0 * SkewedTriangle(s, p) - 1.0;
        u = (3.0 - 2.0 * u) * (u * u);
        u = 2.0 * u - 1.0;
        return u - 0.04712 * (u * u * u);
    }
};

// 2: the reversed triangle through a parabola.
struct ParabolicTriangle {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        D u = 4.0 * SkewedTriangle(s, 1.0 - p) - 3.0;
        u = (u - 2.0) * u;
        return (u - 1.0) * 0.5;
    }
};

// 3: the triangle read through a smoothstep of the phase.
struct EasedTriangle {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const D q = (3.0 - 2.0 * p) * (p * p);
        return 4.0 * SkewedTriangle(s, q) - 3.0;
    }
};

// 4: convex rise, concave fall.
struct SwellingTriangle {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const D x = (p + s.m_mod) * 0.5;
        const D rise = 2.0 * s.m_rise_scale * x - 1.0;
        const D fall = 2.0 * s.m_fall_scale * (1.0 - x) - 1.0;
        const D u = Select(x < s.m_mod, (2.0 - rise) * rise, fall * fall);
        return 2.0 * u - 1.0;
    }
};

// 5: concave rise, convex fall.
struct SaggingTriangle {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const D x = (p + s.m_mod) * 0.5;
        const D rise = 2.0 * s.m_rise_scale * x - 1.0;
        const D fall = 2.0 * s.m_fall_scale * (1.0 - x) - 1.0;
        const D u = Select(x < s.m_mod, rise * rise, (2.0 - fall) * fall);
        return 2.0 * u - 1.0;
    }
};

// Humps of contours 6 to 9, before the half cycle's sign.
struct Hump {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        return 2.0 * SkewedTriangle(s, p) - 1.0;
    }
};

struct RoundHump {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const D u = 2.0 * SkewedTriangle(s, p) - 1.0;
        return (2.0 - u) * u;
    }
};

struct SquaredHump {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const D u = 2.0 * SkewedTriangle(s, p) - 1.0;
        return u * u;
    }
};

struct SmoothHump {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        D u = 2.0 * SkewedTriangle(s, p) - 1.0;
        u = (3.0 - 2.0 * u) * (u * u);
        u = 2.0 * u - 1.0;
        u = u - 0.04712 * (u * u * u);
        return 0.5 * u + 0.5;
    }
};

// Turns a cycle phase into a half-cycle phase and the sign of that half.
inline void EnterHalfCycles(LfoState& s)
{
    s.m_half_sign = s.m_phase >= 0.5 ? int16_t{-1} : int16_t{1};
    s.m_phase = 2.0 * s.m_phase;
    if (s.m_phase > 1.0) s.m_phase -= 1.0;
}

inline bool IsAlternating(int16_t contour) { return contour >= 6 && contour <= 9; }

// One hump per half cycle, the sign flipping at each wrap of the half-cycle phase.
template <class Shape>
struct AlternatingContour : ScaledContour {
    // The half-cycle phase of this sample and its sign; advances the phase.
    static double Step(LfoState& s, double& phase, double step, float)
    {
        if (phase > 1.0 && (WrapPhase(phase) & 1u) != 0u) s.m_half_sign = static_cast<int16_t>(-s.m_half_sign);
        const double p = phase;
        phase += step;
        return p;
    }

    // The hump with its half cycle's sign; no wrap falls between the two
    // samples of a pair, so they share the sign.
    template <class D>
    static D Value(const LfoState& s, D p)
    {
        return static_cast<double>(s.m_half_sign) * Shape::Of(s, p);
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<AlternatingContour>(s, io, i, stop, 2.0 * s.m_increment);
    }

    static void SyncReset(LfoState& s, float) { EnterHalfCycles(s); }
    // A change among the alternating contours keeps the half-cycle phase and sign.
    static void OnChange(LfoState& s, int16_t previous, float)
    {
        if (!IsAlternating(previous)) EnterHalfCycles(s);
    }
};

// 10: the reversed triangle through a cubic, mostly high with a dip.
struct CubicTriangle {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        D u = 3.0 * SkewedTriangle(s, 1.0 - p) - 1.0;
        u = (u - 2.0) * (u * u * u);
        return 1.17647 * u + 1.0;
    }
};

}  // namespace

const ContourEntry kContour0 = EntryOf<PairedPhaseContour<Triangle, ScaledContour>>();
const ContourEntry kContour1 = EntryOf<PairedPhaseContour<RoundedTriangle, ScaledContour>>();
const ContourEntry kContour2 = EntryOf<PairedPhaseContour<ParabolicTriangle, ScaledContour>>();
const ContourEntry kContour3 = EntryOf<PairedPhaseContour<EasedTriangle, ScaledContour>>();
const ContourEntry kContour4 = EntryOf<PairedPhaseContour<SwellingTriangle, ScaledContour>>();
const ContourEntry kContour5 = EntryOf<PairedPhaseContour<SaggingTriangle, ScaledContour>>();
const ContourEntry kContour6 = EntryOf<AlternatingContour<Hump>>();
const ContourEntry kContour7 = EntryOf<AlternatingContour<RoundHump>>();
const ContourEntry kContour8 = EntryOf<AlternatingContour<SquaredHump>>();
const ContourEntry kContour9 = EntryOf<AlternatingContour<SmoothHump>>();
const ContourEntry kContour10 = EntryOf<PairedPhaseContour<CubicTriangle, ScaledContour>>();

}  // namespace vimbel
