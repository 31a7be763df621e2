// Contours 14 and 15: a looping sequence of random steps that mutates itself.
// At each cycle end the step moves on in its direction within a sequence of
// length 1 to 64 set by mod, and a random action may redraw, negate or replace
// a step, turn the direction, or jump. 15 is the calmer variant: it never jumps
// to the end of the sequence and redraws less often.
//
// Slots: m_table (the steps), m_step and m_step_dir.
#include <cstdint>

#include "contours.h"
#include "random.h"
#include "sample_loop.h"

namespace vimbel {

namespace {

inline void FillTable(LfoState& s)
{
    for (double& step : s.m_table) step = FullDraw(NextSeed(s.m_seed));
}

template <bool kCalm>
struct StepSequence : ContourBase {
    static constexpr bool kReadsPhaseInput = true;

    static void SyncReset(LfoState& s, float phase_input)
    {
        s.m_phase = 0.0;
        s.m_seed = SeedFromPhase(phase_input);
        s.m_step = 0;
        s.m_step_dir = 1;
        FillTable(s);
    }

    // A change between 14 and 15 keeps the position and direction.
    static void OnChange(LfoState& s, int16_t previous, float phase_input)
    {
        s.m_seed = SeedFromPhase(phase_input);
        if (previous != 14 && previous != 15) {
            s.m_step = 0;
            s.m_step_dir = 1;
        }
        FillTable(s);
    }

    static void NextStep(LfoState& s)
    {
        const uint32_t seed = NextSeed(s.m_seed);
        const auto length = static_cast<int32_t>(s.m_mod * 63.9 + 1.0);
        s.m_step += s.m_step_dir;
        while (s.m_step < 0) s.m_step += length;
        if (s.m_step >= length) s.m_step = 0;

        const uint32_t any_step = (seed >> 24) % static_cast<uint32_t>(length);
        const uint32_t table_step = (seed >> 24) & 63u;
        switch ((seed >> 25) & 15u) {
        case 1:
            if (kCalm) {
                s.m_step_dir = 1;
                break;
            }
            [[fallthrough]];
        case 0:
            s.m_table[any_step] = NineBitDraw(seed);
            break;
        case 3:
            s.m_step_dir = -1;
            break;
        case 4:
            s.m_step = 0;
            s.m_step_dir = 1;
            break;
        case 5:
            if (!kCalm) {
                s.m_step = length - 1;
                s.m_step_dir = -1;
            } else {
                s.m_step_dir = 1;
            }
            break;
        case 6:
            s.m_table[table_step] = -s.m_table[table_step];
            break;
        case 7:
            s.m_table[table_step] = NineBitDraw(seed);
            break;
        default:  // 2 and 8 to 15
            s.m_step_dir = 1;
            break;
        }
    }

    static double Step(LfoState& s, double& phase, double step, float)
    {
        if (phase > 1.0) {
            NextStep(s);
            WrapPhase(phase);
        }
        const double p = phase;
        phase += step;
        return p;
    }

    // The step is always inside the table once this contour has been set up;
    // should the contour have been switched without that, play the first step.
    template <class D>
    static D Value(const LfoState& s, D)
    {
        return Broadcast<D>(s.m_table[static_cast<uint32_t>(s.m_step) < kTableSize ? s.m_step : 0]);
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<StepSequence>(s, io, i, stop, s.m_increment);
    }
};

}  // namespace

const ContourEntry kContour14 = EntryOf<StepSequence<false>>();
const ContourEntry kContour15 = EntryOf<StepSequence<true>>();

}  // namespace vimbel
