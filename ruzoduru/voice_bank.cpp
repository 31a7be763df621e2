#include "voice_bank.h"

#include "float4.h"
#include "numeric.h"
#include "sincos.h"

namespace ruzoduru {

namespace {

// About 1 / sqrt(voices), as stored.
constexpr float kVoiceGain[kMaxVoices + 1] = {0.0f,    1.0f,    0.7071f,  0.57735f, 0.5f,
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

// Two steps of every voice, four partials at a time:
//  - Advance4: one hop's advance of a phase by delta cycles, kept in
//    [-pi, pi); a phase that a non-finite advance has spoilt starts again at 0.
//  - FollowTarget4: the drift follows its target, held within -1 to 1; a drift
//    that a non-finite rate has spoilt starts again from 0.
// The SSE2 lanes do exactly the arithmetic of the plain versions below.
#if defined(RUZODURU_SSE2)

inline __m128 Floor4(__m128 x)
{
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    const __m128 floored = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, x), _mm_set1_ps(1.0f)));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    const __m128 exact = _mm_cmplt_ps(magnitude, _mm_set1_ps(8388608.0f));  // false for NaN
    return _mm_or_ps(_mm_and_ps(exact, floored), _mm_andnot_ps(exact, x));
}

inline void Advance4(float* phase, const float* delta)
{
    const __m128 two_pi = _mm_set1_ps(kTwoPi);
    __m128 d = _mm_loadu_ps(delta);
    d = _mm_sub_ps(d, Floor4(d));
    const __m128 turned = _mm_sub_ps(_mm_loadu_ps(phase), _mm_mul_ps(d, two_pi));
    const __m128 turns = Floor4(_mm_add_ps(_mm_mul_ps(turned, _mm_set1_ps(0.15915494f)), _mm_set1_ps(0.5f)));
    const __m128 wrapped = _mm_sub_ps(turned, _mm_mul_ps(turns, two_pi));
    _mm_storeu_ps(phase, _mm_and_ps(wrapped, _mm_cmpord_ps(wrapped, wrapped)));
}

inline void FollowTarget4(float* drift, const float* target, float rate)
{
    __m128 d = _mm_loadu_ps(drift);
    d = _mm_add_ps(d, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(target), d), _mm_set1_ps(rate)));
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minus_one = _mm_set1_ps(-1.0f);
    const __m128 high = _mm_cmpge_ps(d, one);
    const __m128 low = _mm_cmple_ps(d, minus_one);
    d = _mm_and_ps(d, _mm_cmpord_ps(d, d));
    d = _mm_or_ps(_mm_and_ps(high, one), _mm_andnot_ps(high, d));
    d = _mm_or_ps(_mm_and_ps(low, minus_one), _mm_andnot_ps(low, d));
    _mm_storeu_ps(drift, d);
}

#else

inline float Advance(float phase, float delta)
{
    delta = delta - Floor(delta);
    const float turned = phase - delta * kTwoPi;
    const float wrapped = turned - Floor(turned * 0.15915494f + 0.5f) * kTwoPi;
    return wrapped == wrapped ? wrapped : 0.0f;
}

inline float FollowTarget(float drift, float target, float rate)
{
    drift += (target - drift) * rate;
    if (drift >= 1.0f) return 1.0f;
    if (drift <= -1.0f) return -1.0f;
    return drift == drift ? drift : 0.0f;
}

inline void Advance4(float* phase, const float* delta)
{
    for (int32_t i = 0; i < 4; ++i) phase[i] = Advance(phase[i], delta[i]);
}

inline void FollowTarget4(float* drift, const float* target, float rate)
{
    for (int32_t i = 0; i < 4; ++i) drift[i] = FollowTarget(drift[i], target[i], rate);
}

#endif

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
    if (drift_path) r = NextSeed(m_seed) >> 16;

    const int32_t count = hop.partials > 0 ? (hop.partials + hop.series - 1) / hop.series : 0;
    // Per-chunk working rows. Lanes past the end of the last chunk hold finite
    // leftovers (or 0): they are computed with the others but never stored.
    int32_t index[kChunk];
    int32_t target[kChunk];
    float gain[kChunk];
    alignas(16) float own_advance[kChunk] = {};
    alignas(16) float drift_scale[kChunk] = {};
    alignas(16) float phase[kChunk] = {};
    alignas(16) float drift[kChunk] = {};
    alignas(16) float aim[kChunk] = {};
    alignas(16) float delta[kChunk] = {};
    float sine[kMaxVoices][kChunk];
    float cosine[kMaxVoices][kChunk];

    for (int32_t first = 0; first < count; first += kChunk) {
        const int32_t n = count - first < kChunk ? count - first : kChunk;
        const int32_t lanes = (n + 3) & ~3;

        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = (first + j) * hop.series;
            index[j] = i;
            const int32_t k = BinOf(hop.f0_bins * ratio[i], hop.bins);
            target[j] = k < 0 ? -1 : order[k];
            gain[j] = k < 0 ? 0.0f : amp[i] * bin_gain[k] * voice_gain;
            own_advance[j] = ratio[i] * hop.cycles_per_hop;
            if (drift_path) drift_scale[j] = tables.Contour(position[i]) * hop.phase.depth;
        }

        for (int32_t v = 0; v < voices; ++v) {
            float* voice_phase = m_phase[v];
            for (int32_t j = 0; j < n; ++j) phase[j] = voice_phase[index[j]];
            // Only placed partials need their sine and cosine; above the top
            // bin a partial just advances.
            for (int32_t j = 0; j < n; ++j)
                if (target[j] >= 0) SinCos(phase[j], sine[v][j], cosine[v][j]);

            if (drift_path) {
                float* voice_drift = m_drift[v];
                const uint32_t base = r + 64u * static_cast<uint32_t>(first) + 512u * static_cast<uint32_t>(v);
                for (int32_t j = 0; j < n; ++j) {
                    drift[j] = voice_drift[index[j]];
                    aim[j] = tables.Bipolar(static_cast<uint16_t>(base + 64u * static_cast<uint32_t>(j)));
                }
                for (int32_t j = 0; j < lanes; j += 4) FollowTarget4(drift + j, aim + j, hop.drift_rate);
                for (int32_t j = 0; j < lanes; ++j) delta[j] = own_advance[j] + drift_scale[j] * drift[j] * hop.f0_bins;
                for (int32_t j = 0; j < n; ++j) voice_drift[index[j]] = drift[j];
                for (int32_t j = 0; j < lanes; j += 4) Advance4(phase + j, delta + j);
            } else {
                for (int32_t j = 0; j < lanes; j += 4) Advance4(phase + j, own_advance + j);
            }
            for (int32_t j = 0; j < n; ++j) voice_phase[index[j]] = phase[j];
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
