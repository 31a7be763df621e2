#include "voice_bank.h"

#include "numeric.h"
#include "sincos.h"

namespace ruzoduru {

namespace {

// About 1 / sqrt(voices), as stored.
constexpr float kVoiceGain[kMaxVoices + 1] = {0.0f,   1.0f,    0.7071f,  0.57735f, 0.5f,
                                              0.4472f, 0.4082f, 0.37796f, 0.35355f};

// Partials handled together: their bins, gains, sines and cosines stay in a few
// kilobytes of cache while all voices are worked through.
constexpr int32_t kChunk = 64;

// The bin of a partial at x bins (rounded half up), or -1 when it falls outside
// 0 to bins - 1 or x is not a number.
inline int32_t BinOf(float x, int32_t bins)
{
    if (!(x > -1.0f && x < static_cast<float>(bins))) return -1;
    int32_t k = static_cast<int32_t>(x);
    if (x - static_cast<float>(k) >= 0.5f) ++k;
    return k < bins ? k : -1;
}

// One hop's advance of a phase by delta cycles, kept in [-pi, pi). A phase that
// a non-finite advance has spoilt starts again from 0.
inline float Advance(float phase, float delta)
{
    delta = delta - Floor(delta);
    const float turned = phase - delta * kTwoPi;
    const float wrapped = turned - Floor(turned * 0.15915494f + 0.5f) * kTwoPi;
    return wrapped == wrapped ? wrapped : 0.0f;
}

// The drift follows its target, held within -1 to 1; a drift that a
// non-finite rate has spoilt starts again from 0.
inline float FollowTarget(float drift, float target, float rate)
{
    drift += (target - drift) * rate;
    if (drift >= 1.0f) return 1.0f;
    if (drift <= -1.0f) return -1.0f;
    return drift == drift ? drift : 0.0f;
}

}  // namespace

void VoiceBank::ResetDrift()
{
    for (auto& voice : m_drift)
        for (float& d : voice) d = 0.0f;
}

const uint16_t* VoiceBank::PhasePositions(const Quartet& phase, int32_t partials, int32_t series)
{
    Quartet walk = phase;
    walk.depth = 0.0f;
    if (!SameQuartet(walk, m_position_key) || partials != m_position_partials || series != m_position_series) {
        for (int32_t i = 0; i < partials; i += series) m_phase_position[i] = LookupPosition(walk, i);
        m_position_key = walk;
        m_position_partials = partials;
        m_position_series = series;
    }
    return m_phase_position;
}

void VoiceBank::Restart(const ContourTables& tables, const Quartet& phase, int32_t partials, int32_t series,
                        int32_t voices, float phase_amount)
{
    const uint16_t* position = PhasePositions(phase, partials, series);
    for (int32_t i = 0; i < partials; i += series) {
        const float start = tables.Bipolar(position[i]);
        for (int32_t v = 0; v < voices; ++v) {
            m_phase[v][i] = start;
            m_drift[v][i] *= 0.0001f;
        }
    }
    m_seed = static_cast<uint32_t>(static_cast<uint64_t>(TruncateOrZero(phase_amount * 65536.0f)));
}

void VoiceBank::Place(const ContourTables& tables, const PartialModel& model, const HopParameters& hop,
                      const uint16_t* order, float* re, float* im)
{
    const float* ratio = model.Ratios();
    const float* amp = model.Magnitudes();
    const float* bin_gain = model.BinGains();

    // The drift path serves every voice; the plain path (no phase depth, one
    // voice) advances voice 0 by the partial's own frequency alone.
    const bool drift_path = hop.phase.depth > 0.0f;
    const int32_t voices = drift_path ? hop.voices : 1;
    const float voice_gain = drift_path ? kVoiceGain[voices] : 1.0f;
    const uint16_t* position = drift_path ? PhasePositions(hop.phase, hop.partials, hop.series) : nullptr;
    uint32_t r = 0;
    if (drift_path) {
        m_seed = NextSeed(m_seed);
        r = m_seed >> 16;
    }

    const int32_t count = hop.partials > 0 ? (hop.partials + hop.series - 1) / hop.series : 0;
    int32_t index[kChunk];
    int32_t target[kChunk];
    float gain[kChunk];
    float own_advance[kChunk];
    float drift_scale[kChunk];
    float sine[kMaxVoices][kChunk];
    float cosine[kMaxVoices][kChunk];

    for (int32_t first = 0; first < count; first += kChunk) {
        const int32_t n = count - first < kChunk ? count - first : kChunk;

        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = (first + j) * hop.series;
            index[j] = i;
            const int32_t k = BinOf(hop.f0_bins * ratio[i], hop.bins);
            target[j] = k < 0 ? -1 : order[k];
            gain[j] = k < 0 ? 0.0f : amp[i] * bin_gain[k] * voice_gain;
            own_advance[j] = ratio[i] * hop.cycles_per_hop;
            drift_scale[j] = drift_path ? tables.Contour(position[i]) * hop.phase.depth : 0.0f;
        }

        for (int32_t v = 0; v < voices; ++v) {
            float* phase = m_phase[v];
            for (int32_t j = 0; j < n; ++j) SinCos(phase[index[j]], sine[v][j], cosine[v][j]);
            if (drift_path) {
                float* drift = m_drift[v];
                const uint32_t base = r + 64u * static_cast<uint32_t>(first) + 512u * static_cast<uint32_t>(v);
                for (int32_t j = 0; j < n; ++j) {
                    const int32_t i = index[j];
                    const float aim = tables.Bipolar(static_cast<uint16_t>(base + 64u * static_cast<uint32_t>(j)));
                    const float d = FollowTarget(drift[i], aim, hop.drift_rate);
                    drift[i] = d;
                    phase[i] = Advance(phase[i], own_advance[j] + drift_scale[j] * d * hop.f0_bins);
                }
            } else {
                for (int32_t j = 0; j < n; ++j) phase[index[j]] = Advance(phase[index[j]], own_advance[j]);
            }
        }

        // Into the spectrum in partial order, voice after voice, as the sums
        // of a bin shared by several partials depend on that order.
        for (int32_t j = 0; j < n; ++j) {
            const int32_t t = target[j];
            if (t < 0) continue;
            for (int32_t v = 0; v < voices; ++v) {
                re[t] += cosine[v][j] * gain[j];
                im[t] += sine[v][j] * gain[j];
            }
        }
    }
}

}  // namespace ruzoduru
