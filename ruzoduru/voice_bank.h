// The voices of every partial: phase and drift of up to 8 unison voices per
// partial, the drift generator, and the placement of all voices of all partials
// into the bins of one frame's spectrum.
//
// Each frame is built with the phases as they stand; the phases then advance by
// the fractional cycles the partial's true frequency covers in one hop, so a
// partial between two bins sounds at its true frequency. In the drift path each
// voice adds its own smoothed random offset to that advance, so the voices of a
// partial wander apart and back.
#pragma once

#include <cstdint>

#include "contour.h"
#include "partial_model.h"

namespace ruzoduru {

constexpr int32_t kMaxVoices = 8;

// What one hop's placement needs besides the tables.
struct HopParameters {
    float f0_bins = 0.0f;         // the fundamental in bins
    float cycles_per_hop = 0.0f;  // the fundamental's cycles in one hop
    float drift_rate = 0.0f;      // smoothing of the drift, 0 to 1
    Quartet phase;                // the phase quartet (depth: the drift depth)
    int32_t partials = 0;
    int32_t series = 1;
    int32_t voices = 1;
    int32_t bins = 0;  // half the frame size
};

class VoiceBank {
public:
    // Zeroes the drift of all voices.
    void ResetDrift();
    void SetSeed(uint32_t seed) { m_seed = seed; }

    // A gate edge: every voice of a partial starts at the bipolar value at the
    // partial's phase position, its drift shrinks to almost nothing, and the
    // drift generator is reseeded from "ph amt".
    void Restart(const ContourTables& tables, const Quartet& phase, int32_t partials, int32_t series, int32_t voices,
                 float phase_amount);

    // Adds every placed voice of every partial into re/im at the positions
    // `order` gives for each bin, then advances all phases (and drifts) by one hop.
    void Place(const ContourTables& tables, const PartialModel& model, const HopParameters& hop, const uint16_t* order,
               float* re, float* im);

private:
    // Contour positions of the phase quartet for the partials of one hop,
    // recomputed only when the quartet or the partial set changed.
    const uint16_t* PhasePositions(const Quartet& phase, int32_t partials, int32_t series);

    float m_phase[kMaxVoices][kMaxPartials] = {};
    float m_drift[kMaxVoices][kMaxPartials] = {};
    uint16_t m_phase_position[kMaxPartials] = {};
    Quartet m_position_key;
    int32_t m_position_partials = -1;
    int32_t m_position_series = -1;
    uint32_t m_seed = 0;
};

}  // namespace ruzoduru
