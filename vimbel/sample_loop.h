// The sample loop, specialised for one contour: sync edges, the six-sample
// reading of rate and mod, the contour's value and the output.
#pragma once

#include <cstdint>

#include "contour.h"
#include "lfo_controls.h"
#include "phase.h"

namespace vimbel {

template <class C>
void RunContour(LfoState& state, const LfoBuffers& io, int32_t buffer_offset, int32_t sample_count)
{
    // The loop works on a copy that no call can reach, so the compiler may keep
    // the phase and the loop's own state in registers across samples.
    LfoState s = state;
    float last_sync = s.m_last_sync;
    int32_t countdown = s.m_poll_countdown;
    const int32_t end = buffer_offset + sample_count;
    for (int32_t i = buffer_offset; i < end; ++i) {
        const float sync = io.sync[i];
        const float phase_input = io.phase[i];
        if (sync > 0.0f && last_sync <= 0.0f) {
            s.m_increment = RateIncrement(s.m_rate_scale, io.rate[i]);
            SetMod(s, io.mod[i]);
            if constexpr (C::kSyncScales) SetRiseFallScales(s);
            countdown = kPollInterval;
            s.m_phase = phase_input;
            C::SyncReset(s, phase_input);
        }
        last_sync = sync;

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
constexpr ContourEntry EntryOf()
{
    ContourChange on_change = nullptr;
    if constexpr (requires { &C::OnChange; }) on_change = &C::OnChange;
    return {&RunContour<C>, on_change, C::kReadsPhaseInput};
}

// Phase speeds of PhaseContour, passed by reference: not every C++20 compiler
// takes a double template argument by value yet.
inline constexpr double kFullSpeed = 1.0;
inline constexpr double kHalfSpeed = 0.5;

// The frame of the contours that are a function of the phase: reduce the phase,
// compute y from it, advance the phase by kSpeed increments.
template <double (*Shape)(const LfoState&, double), class Base = ContourBase, const double& kSpeed = kFullSpeed>
struct PhaseContour : Base {
    static double Sample(LfoState& s, float)
    {
        ReducePhase(s.m_phase);
        const double y = Shape(s, s.m_phase);
        s.m_phase += kSpeed * s.m_increment;
        return y;
    }
};

}  // namespace vimbel
