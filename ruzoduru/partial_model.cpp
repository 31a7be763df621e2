#include "partial_model.h"

#include <cmath>

#include "numeric.h"

namespace ruzoduru {

namespace {

// Cached quartets before the first build: an offset (-182, 0xFF4A as 16 bits)
// and values no input gives, so the first frame builds every table.
constexpr Quartet kNotBuilt{-182, kNotReadSinceOpen, kNotReadSinceOpen, kNotReadSinceOpen};

}  // namespace

void PartialModel::ResetCaches()
{
    m_cached_magnitude = kNotBuilt;
    m_cached_frequency = kNotBuilt;
    m_cached_bin_gain = kNotBuilt;
    m_bin_gains_valid = false;
}

bool PartialModel::UpdatePartials(const ContourTables& tables, const Quartet& magnitude, const Quartet& frequency,
                                  int32_t partials, int32_t series)
{
    if (SameQuartet(magnitude, m_cached_magnitude) && SameQuartet(frequency, m_cached_frequency)) return false;

    for (int32_t i = 0; i < partials; i += series) {
        const float number = static_cast<float>(i + 1);
        float ratio = number * (tables.Bipolar(LookupPosition(frequency, i)) * frequency.depth + 1.0f);
        if (magnitude.depth > 0.0f) {
            if (ratio <= 0.01f) ratio = 0.01f;
            // The magnitude is looked up at the partial's distance above the
            // fundamental, so the magnitude pattern follows moved partials.
            float above = ratio - 1.0f;
            if (above <= 0.01f) above = 0.01f;
            m_amp[i] = std::pow(tables.Contour(LookupPosition(magnitude, above)), magnitude.depth) / number;
        } else {
            m_amp[i] = 1.0f / number;
        }
        m_ratio[i] = ratio;
    }
    m_cached_magnitude = magnitude;
    m_cached_frequency = frequency;
    return true;
}

bool PartialModel::UpdateBinGains(const ContourTables& tables, const Quartet& bin_gain, int32_t bins)
{
    if (m_bin_gains_valid && SameQuartet(bin_gain, m_cached_bin_gain)) return false;

    for (int32_t b = 0; b < bins; ++b) {
        m_bin_gain[b] =
            bin_gain.depth > 0.0f ? std::pow(tables.Contour(LookupPosition(bin_gain, b)), bin_gain.depth) : 1.0f;
    }
    m_cached_bin_gain = bin_gain;
    m_bin_gains_valid = true;
    return true;
}

}  // namespace ruzoduru
