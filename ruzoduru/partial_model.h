// The partial model: frequency ratio and magnitude of every partial, and a gain
// per transform bin, read from the contour tables through the magnitude ("m"),
// frequency ("f") and bin-gain ("c") quartets.
//
// The tables are rebuilt only when the quartet values they were built from
// change (exact comparison with cached copies), so an unchanged sound costs no
// powers at all from one frame to the next.
#pragma once

#include <cstdint>

#include "contour.h"

namespace ruzoduru {

constexpr int32_t kMaxPartials = 1024;
constexpr int32_t kMaxBins = 2048;

class PartialModel {
public:
    // Sets the caches to values no input produces, so that the next frame
    // builds both tables.
    void ResetCaches();
    // Forces the next UpdatePartials to rebuild (the frequency cache is spoilt).
    void InvalidateFrequencies() { m_cached_frequency.stretch = -1.0f; }
    // Forces the next UpdateBinGains to rebuild (after a change of frame size).
    void InvalidateBinGains() { m_bin_gains_valid = false; }

    // Rebuilds ratios and magnitudes of partials 0, series, 2 series, ... below
    // `partials` when the magnitude or frequency quartet changed. Answers
    // whether it rebuilt.
    bool UpdatePartials(const ContourTables& tables, const Quartet& magnitude, const Quartet& frequency,
                        int32_t partials, int32_t series);
    // Rebuilds the gains of bins 0 to bins - 1 when the bin-gain quartet changed
    // or the gains were invalidated. Answers whether it rebuilt.
    bool UpdateBinGains(const ContourTables& tables, const Quartet& bin_gain, int32_t bins);

    // Pins partial 0 to the fundamental ("keep f0").
    void PinFundamental() { m_ratio[0] = 1.0f; }

    const float* Ratios() const { return m_ratio; }
    const float* Magnitudes() const { return m_amp; }
    const float* BinGains() const { return m_bin_gain; }

private:
    float m_ratio[kMaxPartials] = {};
    float m_amp[kMaxPartials] = {};
    float m_bin_gain[kMaxBins] = {};
    Quartet m_cached_magnitude;
    Quartet m_cached_frequency;
    Quartet m_cached_bin_gain;
    bool m_bin_gains_valid = false;
};

}  // namespace ruzoduru
