// Contours 0 to 10: the skewed triangle, whose peak mod moves through the cycle,
// and shapes bent from it. 6 to 9 run a half-cycle phase at twice the speed and
// alternate the sign of each hump.
#include "contours.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// Rises from 0.5 at u = 0 to 1 at u = m and falls back to 0.5 at u = 1.
inline double SkewedTriangle(const LfoState& s, double u)
{
    const double x = (u + s.m_mod) / 2.0;
    return x < s.m_mod ? s.m_rise_scale * x : s.m_fall_scale * (1.0 - x);
}

// Scales 1 / m and 1 / (1 - m) follow the mod on sync edges and readings.
struct ScaledContour : ContourBase {
    static constexpr bool kSyncScales = true;
    static void OnModRead(LfoState& s) { SetRiseFallScales(s); }
};

// 0: -1 at the cycle ends, +1 at p = m.
double Triangle(const LfoState& s, double p) { return 4.0 * SkewedTriangle(s, p) - 3.0; }

// 1: the triangle through a smoothstep, slightly flattened at its ends.
double RoundedTriangle(const LfoState& s, double p)
{
    double u = 2.0 * SkewedTriangle(s, p) - 1.0;
    u = (3.0 - 2.0 * u) * (u * u);
    u = 2.0 * u - 1.0;
    return u - 0.04712 * (u * u * u);
}

// 2: the reversed triangle through a parabola.
double ParabolicTriangle(const LfoState& s, double p)
{
    double u = 4.0 * SkewedTriangle(s, 1.0 - p) - 3.0;
    u = (u - 2.0) * u;
    return (u - 1.0) * 0.5;
}

// 3: the triangle read through a smoothstep of the phase.
double EasedTriangle(const LfoState& s, double p)
{
    const double q = (3.0 - 2.0 * p) * (p * p);
    return 4.0 * SkewedTriangle(s, q) - 3.0;
}

// 4: convex rise, concave fall.
double SwellingTriangle(const LfoState& s, double p)
{
    const double x = (p + s.m_mod) / 2.0;
    double u;
    if (x < s.m_mod) {
        u = 2.0 * s.m_rise_scale * x - 1.0;
        u = (2.0 - u) * u;
    } else {
        u = 2.0 * s.m_fall_scale * (1.0 - x) - 1.0;
        u = u * u;
    }
    return 2.0 * u - 1.0;
}

// 5: concave rise, convex fall.
double SaggingTriangle(const LfoState& s, double p)
{
    const double x = (p + s.m_mod) / 2.0;
    double u;
    if (x < s.m_mod) {
        u = 2.0 * s.m_rise_scale * x - 1.0;
        u = u * u;
    } else {
        u = 2.0 * s.m_fall_scale * (1.0 - x) - 1.0;
        u = (2.0 - u) * u;
    }
    return 2.0 * u - 1.0;
}

// Humps of contours 6 to 9, before the half cycle's sign.
double Hump(const LfoState& s, double p) { return 2.0 * SkewedTriangle(s, p) - 1.0; }

double RoundHump(const LfoState& s, double p)
{
    const double u = 2.0 * SkewedTriangle(s, p) - 1.0;
    return (2.0 - u) * u;
}

double SquaredHump(const LfoState& s, double p)
{
    const double u = 2.0 * SkewedTriangle(s, p) - 1.0;
    return u * u;
}

double SmoothHump(const LfoState& s, double p)
{
    double u = 2.0 * SkewedTriangle(s, p) - 1.0;
    u = (3.0 - 2.0 * u) * (u * u);
    u = 2.0 * u - 1.0;
    u = u - 0.04712 * (u * u * u);
    return 0.5 * u + 0.5;
}

// Turns a cycle phase into a half-cycle phase and the sign of that half.
inline void EnterHalfCycles(LfoState& s)
{
    s.m_half_sign = s.m_phase >= 0.5 ? int16_t{-1} : int16_t{1};
    s.m_phase = 2.0 * s.m_phase;
    if (s.m_phase > 1.0) s.m_phase -= 1.0;
}

inline bool IsAlternating(int16_t contour) { return contour >= 6 && contour <= 9; }

// One hump per half cycle, the sign flipping at each wrap of the half-cycle phase.
template <double (*Shape)(const LfoState&, double)>
struct AlternatingContour : ScaledContour {
    static double Sample(LfoState& s, float)
    {
        if (s.m_phase > 1.0 && (WrapPhase(s.m_phase) & 1u) != 0u)
            s.m_half_sign = static_cast<int16_t>(-s.m_half_sign);
        const double y = s.m_half_sign * Shape(s, s.m_phase);
        s.m_phase += 2.0 * s.m_increment;
        return y;
    }
    static void SyncReset(LfoState& s, float) { EnterHalfCycles(s); }
    // A change among the alternating contours keeps the half-cycle phase and sign.
    static void OnChange(LfoState& s, int16_t previous, float)
    {
        if (!IsAlternating(previous)) EnterHalfCycles(s);
    }
};

// 10: the reversed triangle through a cubic, mostly high with a dip.
double CubicTriangle(const LfoState& s, double p)
{
    double u = 3.0 * SkewedTriangle(s, 1.0 - p) - 1.0;
    u = (u - 2.0) * (u * u * u);
    return 1.17647 * u + 1.0;
}

}  // namespace

const ContourEntry kContour0 = EntryOf<PhaseContour<Triangle, ScaledContour>>();
const ContourEntry kContour1 = EntryOf<PhaseContour<RoundedTriangle, ScaledContour>>();
const ContourEntry kContour2 = EntryOf<PhaseContour<ParabolicTriangle, ScaledContour>>();
const ContourEntry kContour3 = EntryOf<PhaseContour<EasedTriangle, ScaledContour>>();
const ContourEntry kContour4 = EntryOf<PhaseContour<SwellingTriangle, ScaledContour>>();
const ContourEntry kContour5 = EntryOf<PhaseContour<SaggingTriangle, ScaledContour>>();
const ContourEntry kContour6 = EntryOf<AlternatingContour<Hump>>();
const ContourEntry kContour7 = EntryOf<AlternatingContour<RoundHump>>();
const ContourEntry kContour8 = EntryOf<AlternatingContour<SquaredHump>>();
const ContourEntry kContour9 = EntryOf<AlternatingContour<SmoothHump>>();
const ContourEntry kContour10 = EntryOf<PhaseContour<CubicTriangle, ScaledContour>>();

}  // namespace vimbel
