// Contours 31 and 34: smooth curves through a stream of points. 31 draws a random
// point every quarter period and joins them with four-point cubic interpolation,
// bent towards its cube by mod. 34 takes a point of a chaotic map every half
// period (mod sets the map's constant) and joins them Catmull-Rom style; a map
// that runs away restarts from the phase input.
//
// Slots of 31: m_history[0..3] points z0 (newest) to z3, m_sub_gain[1..3] the
// curve's coefficients.
// Slots of 34: m_sub_rate[0..1] map state x and y, m_sub_gain[0] previous x,
// m_sub_gain[1..3] the curve's coefficients, m_history[0..3] points h0 (newest) to h3.
#include <cmath>

#include "contours.h"
#include "random.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

struct RandomCurve : ContourBase {
    static void SyncReset(LfoState& s, float phase_input)
    {
        double* z = s.m_history;
        s.m_phase = 0.0;
        s.m_seed = SeedFromPhase(phase_input);
        z[0] = NineBitDraw(NextSeed(s.m_seed));
        z[2] = NineBitDraw(NextSeed(s.m_seed));
        z[3] = NineBitDraw(NextSeed(s.m_seed));
        z[1] = 0.0;
    }

    static double Step(LfoState& s, double& phase, double step, float)
    {
        double* z = s.m_history;
        if (phase > 1.0) {
            z[3] = z[2];
            z[2] = z[1];
            z[1] = z[0];
            z[0] = NineBitDraw(NextSeed(s.m_seed));
            WrapPhase(phase);
        }
        const double p = phase;
        phase += step;
        return p;
    }

    // The curve's coefficients, which every sample also leaves in the state.
    static void Coefficients(const LfoState& s, double (&k)[4])
    {
        const double* z = s.m_history;
        k[1] = (z[0] - z[1]) - (z[3] - z[2]);
        k[2] = (z[3] - z[2]) - k[1];
        k[3] = z[1] - z[3];
    }

    template <class D>
    static D Value(const LfoState& s, D p)
    {
        double k[4];
        Coefficients(s, k);
        const D u = (((k[1] * p + k[2]) * p + k[3]) * p + s.m_history[2]) * 0.8;
        return (u * u * u - u) * s.m_mod + u;
    }

    static void StoreCoefficients(LfoState& s)
    {
        double k[4];
        Coefficients(s, k);
        for (int j = 1; j < 4; ++j) s.m_sub_gain[j] = k[j];
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<RandomCurve>(s, io, i, stop, 4.0 * s.m_increment);
        StoreCoefficients(s);
    }
};

struct ChaoticCurve : ContourBase {
    static constexpr bool kReadsPhaseInput = true;

    static void Start(LfoState& s, float phase_input)
    {
        for (double& h : s.m_history) h = 0.0;
        s.m_sub_rate[0] = phase_input;
        s.m_sub_rate[1] = 0.0;
    }

    // The phase keeps the phase input's value; the seed is not used.
    static void SyncReset(LfoState& s, float phase_input) { Start(s, phase_input); }

    static void OnChange(LfoState& s, int16_t, float phase_input) { Start(s, phase_input); }

    static void MapStep(LfoState& s, float phase_input)
    {
        double* h = s.m_history;
        double& x = s.m_sub_rate[0];
        double& y = s.m_sub_rate[1];
        h[3] = h[2];
        h[2] = h[1];
        h[1] = h[0];
        const double xp = x;
        s.m_sub_gain[0] = xp;
        x = x * x - h[0] * h[0] - y * y + std::sin(25.0 * s.m_mod);
        h[0] = 2.0 * xp * y + 0.84147;
        y = 2.0 * xp * h[1] + 0.84147;
        // A point that has run away, or is no number at all, restarts the map.
        if (!(h[0] <= 2.5 && h[0] >= -2.5)) {
            x = phase_input;
            y = 0.0;
            h[0] = 0.0;
        }
    }

    static double Step(LfoState& s, double& phase, double step, float phase_input)
    {
        if (phase > 1.0) {
            MapStep(s, phase_input);
            WrapPhase(phase);
        }
        const double p = phase;
        phase += step;
        return p;
    }

    // The curve's coefficients, which every sample also leaves in the state.
    static void Coefficients(const LfoState& s, double (&k)[4])
    {
        const double* h = s.m_history;
        k[1] = ((h[2] - h[1]) * 3.0 - h[3] + h[0]) * 0.5;
        k[2] = (2.0 * h[1] + h[3]) - (5.0 * h[2] + h[0]) * 0.5;
        k[3] = (h[1] - h[3]) * 0.5;
    }

    template <class D>
    static D Value(const LfoState& s, D p)
    {
        double k[4];
        Coefficients(s, k);
        return (((k[1] * p + k[2]) * p + k[3]) * p + s.m_history[2]) * 0.4;
    }

    static void StoreCoefficients(LfoState& s)
    {
        double k[4];
        Coefficients(s, k);
        for (int j = 1; j < 4; ++j) s.m_sub_gain[j] = k[j];
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<ChaoticCurve>(s, io, i, stop, 2.0 * s.m_increment);
        StoreCoefficients(s);
    }
};

}  // namespace

const ContourEntry kContour31 = EntryOf<RandomCurve>();
const ContourEntry kContour34 = EntryOf<ChaoticCurve>();

}  // namespace vimbel
