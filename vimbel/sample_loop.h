// The sample loop, specialised for one contour: sync edges, the six-sample
// reading of rate and mod, the contour's value and the output.
//
// A contour with a Run function has its samples handed over in runs: a sample
// with a sync edge or a reading of rate and mod is handled as every sample
// would be, and the samples after it that have no sync edge, and whose
// readings find rate and mod unchanged, go to Run in one call. Such a reading
// would only have restarted the countdown, so a run changes nothing but the
// order in which the loop's bookkeeping is done.
#pragma once

#include <cstdint>

#include "contour.h"
#include "lanes.h"
#include "lfo_controls.h"
#include "phase.h"

namespace vimbel {

// Phase increments per sample of a PhaseContour.
struct FullSpeed {
    static constexpr double kValue = 1.0;
};
struct HalfSpeed {
    static constexpr double kValue = 0.5;
};

// Sample i's sync edge and reading, as in the plain loop.
template <class C>
inline void SyncAndRead(LfoState& s, const LfoBuffers& io, int32_t i, float last_sync, int32_t& countdown)
{
    const float sync = io.sync[i];
    if (sync > 0.0f && last_sync <= 0.0f) {
        const float phase_input = io.phase[i];
        s.m_increment = RateIncrement(s.m_rate_scale, io.rate[i]);
        SetMod(s, io.mod[i]);
        if constexpr (C::kSyncScales) SetRiseFallScales(s);
        countdown = kPollInterval;
        s.m_phase = phase_input;
        C::SyncReset(s, phase_input);
    }
    if (countdown == 0) {
        const float rate = io.rate[i];
        if (rate != s.m_last_rate) {
            s.m_increment = RateIncrement(s.m_rate_scale, rate);
            s.m_last_rate = rate;
        }
        const float mod = io.mod[i];
        if (mod != s.m_last_mod) {
            SetMod(s, mod);
            C::OnModRead(s);
            s.m_last_mod = mod;
        }
        countdown = kPollInterval;
    }
    --countdown;
}

// The first reading from `first` on (one every kPollInterval samples) that
// finds rate or mod changed, or `stop`.
inline int32_t NextChangingReading(const LfoBuffers& io, int32_t first, int32_t stop, float last_rate, float last_mod)
{
    const float* const rate = io.rate;
    const float* const mod = io.mod;
    int32_t j = first;
    while (j < stop && !(rate[j] != last_rate) && !(mod[j] != last_mod)) j += kPollInterval;
    return j < stop ? j : stop;
}

template <class C>
void RunContourInRuns(LfoState& state, const LfoBuffers& io, int32_t buffer_offset, int32_t sample_count)
{
    LfoState s = state;
    float last_sync = s.m_last_sync;
    int32_t countdown = s.m_poll_countdown;
    const int32_t end = buffer_offset + sample_count;
    for (int32_t i = buffer_offset; i < end;) {
        SyncAndRead<C>(s, io, i, last_sync, countdown);
        // The run: sample i and the quiet samples after it. The next reading
        // is at i + 1 + countdown, then every kPollInterval samples.
        int32_t stop = NextSyncEdge(io.sync, i + 1, end);
        stop = NextChangingReading(io, i + 1 + countdown, stop, s.m_last_rate, s.m_last_mod);
        C::Run(s, io, i, stop);
        const int32_t quiet = stop - i - 1;
        countdown = (countdown - quiet % kPollInterval + kPollInterval) % kPollInterval;
        last_sync = io.sync[stop - 1];
        i = stop;
    }
    s.m_last_sync = last_sync;
    s.m_poll_countdown = static_cast<int16_t>(countdown);
    state = s;
}

// One sample at a time.
template <class C>
void RunContourPerSample(LfoState& state, const LfoBuffers& io, int32_t buffer_offset, int32_t sample_count)
{
    // The loop works on a copy that no call can reach, so the compiler may keep
    // the phase and the loop's own state in registers across samples.
    LfoState s = state;
    float last_sync = s.m_last_sync;
    int32_t countdown = s.m_poll_countdown;
    const int32_t end = buffer_offset + sample_count;
    for (int32_t i = buffer_offset; i < end; ++i) {
        SyncAndRead<C>(s, io, i, last_sync, countdown);
        last_sync = io.sync[i];
        const float phase_input = io.phase[i];

        if constexpr (C::kSilent) {
            io.out[i] = 0.0f;
        } else {
            const double y = C::Sample(s, phase_input);
            io.out[i] = C::Output(y, io.amt[i]);
        }
    }
    s.m_last_sync = last_sync;
    s.m_poll_countdown = static_cast<int16_t>(countdown);
    state = s;
}

template <class C>
void RunContour(LfoState& state, const LfoBuffers& io, int32_t buffer_offset, int32_t sample_count)
{
    if constexpr (requires { &C::Run; }) RunContourInRuns<C>(state, io, buffer_offset, sample_count);
    else RunContourPerSample<C>(state, io, buffer_offset, sample_count);
}

template <class C>
constexpr ContourEntry EntryOf()
{
    ContourChange on_change = nullptr;
    if constexpr (requires { &C::OnChange; }) on_change = &C::OnChange;
    return {&RunContour<C>, on_change, C::kReadsPhaseInput};
}

// A run of a contour whose value is a function of its phase (and of state that
// changes only where the phase wraps): the phases are the serial part (one
// addition each), the values of two samples are computed at once. C supplies
//   double Step(LfoState&, double& phase, double step, float phase_input):
//     one sample's phase step, wrap and its draws included, answering the
//     phase the sample's value is taken at;
//   Value(const LfoState&, D p) for D = double and Double2;
// and optionally bool Steady(double phase), false where Value's pair form
// does not hold for phases from `phase` up to 1.
// The phase only grows (steps are never negative), so when the fourth phase
// from here is at most 1 no wrap falls on the four samples: they are taken
// without their tests. Otherwise one sample goes through Step.
template <class C>
inline void RunPhases(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop, double step)
{
    const float* const amt = io.amt;
    float* const out = io.out;
    double phase = s.m_phase;
    const int32_t last_four = stop - 4;
    while (i < stop) {
        for (; i <= last_four; i += 4) {
            const double p1 = phase + step;
            const double p2 = p1 + step;
            const double p3 = p2 + step;
            if (!(p3 <= 1.0)) break;
            if constexpr (requires { C::Steady(phase); })
                if (!C::Steady(phase)) break;
            StoreScaled4(out + i, amt + i, C::Value(s, Pair(phase, p1)), C::Value(s, Pair(p2, p3)));
            phase = p3 + step;
        }
        if (i < stop) {
            const double p = C::Step(s, phase, step, io.phase[i]);
            StoreScaled(out + i, amt + i, C::Value(s, p));
            ++i;
        }
    }
    s.m_phase = phase;
}

// The contours that are a function of the phase, with the shape written for
// pairs of samples: Shape::Of<D>(s, p) for D = double and Double2.
template <class Shape, class Base = ContourBase>
struct PairedPhaseContour : Base {
    static double Step(LfoState&, double& phase, double step, float)
    {
        ReducePhase(phase);
        const double p = phase;
        phase += step;
        return p;
    }

    template <class D>
    static D Value(const LfoState& s, D p)
    {
        return Shape::Of(s, p);
    }

    static void Run(LfoState& s, const LfoBuffers& io, int32_t i, int32_t stop)
    {
        RunPhases<PairedPhaseContour>(s, io, i, stop, s.m_increment);
    }
};

// The frame of the contours that are a function of the phase: reduce the phase,
// compute y from it, advance the phase by kSpeed increments.
template <double (*Shape)(const LfoState&, double), class Base = ContourBase, class Speed = FullSpeed>
struct PhaseContour : Base {
    static constexpr double kSpeed = Speed::kValue;

    static double Sample(LfoState& s, float)
    {
        ReducePhase(s.m_phase);
        const double y = Shape(s, s.m_phase);
        s.m_phase += kSpeed * s.m_increment;
        return y;
    }
};

}  // namespace vimbel
