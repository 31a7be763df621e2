// A contour: how the oscillator turns its state into one output value per
// sample. Each contour is a small struct deriving from ContourBase and replacing
// only what it does differently; EntryOf turns it into a table entry whose loop
// has the contour's sample function inlined.
#pragma once

#include <cstdint>

#include "lfo_state.h"

namespace vimbel {

using ContourLoop = void (*)(LfoState& state, const LfoBuffers& io, int32_t buffer_offset, int32_t sample_count);
// Re-initialisation when the host selects this contour; `previous` is the contour
// selected before, `phase_input` the phase input's current value where asked for.
using ContourChange = void (*)(LfoState& state, int16_t previous, float phase_input);

struct ContourEntry {
    ContourLoop loop;
    ContourChange on_change;  // null: nothing to re-initialise
    bool reads_phase_input;   // on_change wants the phase input's current value
};

// The entry of a contour value; values outside 0 to 38 give "off".
const ContourEntry& ContourFor(int16_t contour);

struct ContourBase {
    // Writes 0.0 instead of y * amt ("off").
    static constexpr bool kSilent = false;
    // Computes the rise and fall scales on a sync edge.
    static constexpr bool kSyncScales = false;
    static constexpr bool kReadsPhaseInput = false;
    // After a sync edge has set the phase to the phase input.
    static void SyncReset(LfoState&, float) {}
    // After a six-sample read found the mod input changed.
    static void OnModRead(LfoState&) {}
    // The output sample for the contour's value y and the amt input, in the
    // per-sample loop (a Run writes y * amt itself).
    static float Output(double y, float amt) { return static_cast<float>(y * static_cast<double>(amt)); }
    // A contour that re-initialises at a contour change also defines
    // static void OnChange(LfoState&, int16_t previous, float phase_input).
    //
    // And one of
    //   static double Sample(LfoState&, float phase_input): the next value,
    //     one sample at a time;
    //   static void Run(LfoState&, const LfoBuffers&, int32_t i, int32_t stop):
    //     the outputs of samples i to stop - 1, none of which has a sync edge
    //     or a reading that changes anything (see sample_loop.h).
};

}  // namespace vimbel
