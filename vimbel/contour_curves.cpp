// Contours 11, 12 and 17 to 20: polynomial curves of the phase bent by mod, and
// the pulse of width mod.
#include "contours.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

// 11: falls from 1 at p = 0 to 0 at p = 1 along a curve that mod bends.
struct BentFall {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const double m = s.m_mod;
        const double c = (2.0 - m) * m * 2.6 - 1.6;
        const D w = (p * p * p - p) * c + p;
        const D x = (w - 1.0) * (w - 1.0) + 1.0;
        return 0.25 * x * (1.0 - x) * (2.0 - 2.0 * x);
    }
};

// 12: high while p <= m, and on the sample on which the phase wraps; a gate:
// the amt input itself while high, a plain 0.0 (whatever amt is) while low.
struct Pulse : ContourBase {
    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        const float* const amt = io.amt;
        float* const out = io.out;
        const double step = s.m_increment;
        const double mod = s.m_mod;
        double phase = s.m_phase;
        for (; i < stop; ++i) {
            bool high = phase <= mod;
            if (phase > 1.0) {
                WrapPhase(phase);
                high = true;
            }
            out[i] = high ? amt[i] : 0.0f;
            phase += step;
        }
        s.m_phase = phase;
    }
};

// 17: a cubic wave over the falling phase, mod bending its time and shape.
struct BentCubicWave {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const double m = s.m_mod;
        const D r = 1.0 - p;
        D x = ((r * r - 1.0) * m + 1.0) * r;
        x = 2.0 * x;
        x = (x * m - 0.75) * (2.0 - x) * (x * x);
        const double g = 4.0 * m * (1.0 - m);
        return (1.2 * (g * g) + 1.12) * x;
    }
};

// 18: one cycle of a cubic over the falling phase, time bent by mod.
struct FallingCubicWave {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        const D r = 1.0 - p;
        D x = ((r * r * r - 1.0) * s.m_mod + 1.0) * r;
        x = 2.0 * x;
        return (x - 1.0) * (2.0 - x) * 2.5 * x;
    }
};

// 19: one cycle of a cubic over the rising phase, time bent by mod.
struct RisingCubicWave {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        D x = (p * p * p - p) * s.m_mod + p;
        x = 2.0 * x;
        return (x - 1.0) * (2.0 - x) * 2.5 * x;
    }
};

// 20: a single hump, its peak moved through the cycle by mod.
struct MovingHump {
    template <class D>
    static D Of(const LfoState& s, D p)
    {
        constexpr double kBend = static_cast<double>(4.63f);
        D x = (p * p * p - p) * (kBend * s.m_mod - 2.0) + p;
        x = (3.0 - 2.0 * x) * (x * x);
        return (2.0 - 2.0 * x) * (1.0 - x) * 3.4 * x;
    }
};

}  // namespace

const ContourEntry kContour11 = EntryOf<PairedPhaseContour<BentFall>>();
const ContourEntry kContour12 = EntryOf<Pulse>();
const ContourEntry kContour17 = EntryOf<PairedPhaseContour<BentCubicWave>>();
const ContourEntry kContour18 = EntryOf<PairedPhaseContour<FallingCubicWave>>();
const ContourEntry kContour19 = EntryOf<PairedPhaseContour<RisingCubicWave>>();
const ContourEntry kContour20 = EntryOf<PairedPhaseContour<MovingHump>>();

}  // namespace vimbel
