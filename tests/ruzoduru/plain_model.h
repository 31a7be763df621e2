// The spectral voice written out plainly, one step after the other, for the
// tests to hold the library against: no cached positions, no chunks of
// partials, no vector lanes, no bit-reversed scatter, the transform with its
// own permutation pass and twiddles advanced by multiplication. Every value has
// the precision and every formula the order of operations the voice is
// defined with, so the library must agree with it to the bit.
//
// Only the sine and cosine of the phases come from the library's own SinCos
// (its correctly rounded results are the voice's definition of those); every
// other function is the standard library's float overload, as in the module.
// Like the module, a process call runs with subnormals flushed to zero.
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <xmmintrin.h>
#define PLAIN_MODEL_HAS_MXCSR 1
#endif

#include "reference_transform.h"
#include "sincos.h"

namespace ruzoduru_test {

class PlainModel {
public:
    // The list values as the module sees them; set them before Open or, with
    // OnListEvent, when the host announces a change.
    int16_t filter = 16, window = 11, overlap = 4, partials = 256, keep_f0 = 0, series = 1, voices = 1;

    void Open(float sample_rate)
    {
        m_rate = sample_rate;
        // StartHop multiplies this by 2^(10·x + 0.1), turning a frequency of 13.75·2^(10·x + 0.1)
        // Hz into radians per sample; the result is then divided by overlap and capped at 1.
        m_drift_rate_scale = 13.75f * kTwoPi / sample_rate;
        // With cutoff input f, g becomes tan(2^(10f) · this), which is tan(π·fc/rate) for fc =
        // 13.75·2^(10f) Hz. For example, f = 0.5 gives 440 Hz, and at 44100 Hz g ≈ tan(0.03134) ≈
        // 0.03135.
        m_cutoff_scale = kPi * 13.75f / sample_rate;
        // A slot is always below overlap (at most 16 here), so 4095 makes the first sample start a
        // hop. That hop sets m_n and m_h before the overlap-add reads them.
        m_slot = m_prev_slot = 4095;
        m_read_pos = 0;
        m_transform.Init();
        BuildContour();
        m_countdown = 0;
        // The window values 7 to 12 and overlaps 2 to 16 used here never equal 29, so the first
        // hop builds the window, frame size and hop.
        m_prev_window = m_prev_overlap = 29;
        // Unless an input equals it, this value makes the first filter update recompute both the q
        // and cutoff terms. It also makes a gate already above 0 on the first sample count as a
        // rising edge.
        m_prev_q = m_prev_cutoff = m_prev_gate = -93.7f;
        for (int c = 0; c < 3; ++c) {
            // These cache values make Differs report a change at the first hop, so every table is
            // built then.
            m_cache_offset[c] = -182;
            m_cache_stretch[c] = m_cache_curve[c] = m_cache_depth[c] = -93.7f;
        }
    }

    // A status event of list pin `pin` (21 "filter", 25 "keep f0").
    void OnListEvent(int pin)
    {
        if (pin == 21) {
            // A filter change invalidates the last q and cutoff and zeroes the countdown, so the
            // next sample computes coefficients for the new filter type.
            m_prev_q = m_prev_cutoff = -97.3f;
            m_countdown = 0;
        } else if (pin == 25) {
            // Stored stretch is a square times 160 and is never -1, so this forces
            // BuildPartialTables to rebuild m_ratio. BuildFrame overwrites index 0 of m_ratio
            // while keep f0 is on.
            m_cache_stretch[1] = -1.0f;
        }
    }

    // in[p] is the buffer of audio input p (0 to 20).
    void Process(float* const* in, float* out1, float* out2, int begin, int count)
    {
#if defined(PLAIN_MODEL_HAS_MXCSR)
        const unsigned int saved = _mm_getcsr();
        // Sets the flush-to-zero and denormals-are-zero bits on top of the caller's mode; the
        // saved value is restored after the loop.
        _mm_setcsr(saved | 0x8040u);
#endif
        for (int n = begin; n < begin + count; ++n) {
            // A rising gate edge is an input above 0 following a sample at or below 0.
            if (in[0][n] > 0.0f && m_prev_gate <= 0.0f) {
                // Jumps to the start of the next hop slot. For window 11, overlap 4 and read
                // position 700: (4·700)>>11 = 1, so s = 2 and the read position becomes 512·2 =
                // 1024. From slot 3 it wraps to slot 0.
                const int s = (((overlap * m_read_pos) >> window) + 1) % overlap;
                m_slot = s;
                m_read_pos = ((1 << window) / overlap) * s;
                // Phases restart before the frame of the new slot is built, so that frame already
                // uses the new start phases.
                RestartPhases(in, n);
            }
            m_prev_gate = in[0][n];
            // This is called on every sample but recomputes only when m_countdown reaches 0, once
            // every fourth sample.
            UpdateFilterCoefficients(in[19][n], in[20][n]);
            // After "window" was lowered behind the read position (the
            // module's own choice: wrap into the new frame).
            if (m_read_pos >= (1 << window)) m_read_pos &= (1 << window) - 1;
            // This is the slot the read position is in. Entering a new slot rebuilds that slot's
            // frame, whose first sample is due right now.
            m_slot = (overlap * m_read_pos) >> window;
            if (m_slot != m_prev_slot) StartHop(in, n, m_slot);
            m_prev_slot = m_slot;
            float re = m_frame_re[0][m_read_pos];
            float im = m_frame_im[0][m_read_pos];
            // In the overlap-add, frame j is read as if it began at read position j·h, wrapping
            // round the N-sample circle. This way all overlap frames, each N samples long, sum at
            // every position.
            for (int j = 1; j < overlap; ++j) {
                int idx = m_read_pos - j * m_h;
                while (idx < 0) idx += m_n;
                re += m_frame_re[j][idx];
                im += m_frame_im[j][idx];
            }
            // The real sum goes through channel 0 to output 1, the imaginary sum through channel 1
            // to output 2, each with its own filter state.
            out1[n] = FilterSample(m_channel[0], re);
            out2[n] = FilterSample(m_channel[1], im);
            if (++m_read_pos >= m_n) m_read_pos = 0;
        }
#if defined(PLAIN_MODEL_HAS_MXCSR)
        _mm_setcsr(saved);
#endif
    }

private:
    static constexpr float kPi = 3.14159265f;
    static constexpr float kTwoPi = 6.28318531f;
    // These are the quartet indices into m_offset, m_stretch, m_curve and m_depth. kM shapes
    // amplitudes, kPh phases and drift, kF the frequency ratios, and kC the bin gains.
    enum { kM, kPh, kF, kC };

    // A linear congruential step; the unsigned arithmetic wraps modulo 2^32.
    static uint32_t NextSeed(uint32_t s) { return s * 196314165u + 907633515u; }

    // Gives the table index for x through quartet q: x^curve · stretch, truncated to 64 bits (0
    // when out of range), plus the offset, wrapped to 16 bits. Any x therefore reaches one of the
    // 65536 entries. For example, curve 1, stretch 40, offset 0 and x = 3 give 120.
    uint16_t Position(int q, double x) const
    {
        const double product = std::pow(x, static_cast<double>(m_curve[q])) * static_cast<double>(m_stretch[q]);
        int64_t t = 0;
        if (product >= -9223372036854775808.0 && product < 9223372036854775808.0) t = static_cast<int64_t>(product);
        return static_cast<uint16_t>(static_cast<uint64_t>(t) +
                                     static_cast<uint64_t>(static_cast<int64_t>(m_offset[q])));
    }

    // Scales the index input by 65536 and wraps it to a signed 16-bit offset: 0.25 gives 16384,
    // -0.25 gives -16384, and 1.25 gives 16384 again.
    static int16_t Offset(float index)
    {
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(index * 65536.0f)));
    }

    // Fills both 65536-entry tables from 1024 pseudo-random points, with 64 interpolated entries
    // per point and the last segment wrapping to point 0. The seed restarts at 0 on every call, so
    // each Open builds the same tables.
    void BuildContour()
    {
        float p[1024];
        m_seed = 0;
        p[0] = 1.0f;
        for (int n = 1; n < 1024; ++n) {
            m_seed = NextSeed(m_seed);
            // The top 24 bits of the seed times 5.96e-8 lie in [0, 1).
            p[n] = static_cast<float>(m_seed >> 8) * 5.96e-8f;
        }
        for (int j = 0; j < 65536; ++j) {
            const int h = j / 64;
            const int i0 = h == 0 ? 1023 : h - 1;
            const int i1 = h == 1023 ? 0 : h + 1;
            const int i2 = i1 == 1023 ? 0 : i1 + 1;
            // mu is the position within the segment, in steps of 1/64.
            const float mu = static_cast<float>(j - 64 * h) * 0.015625f;
            const float a0 = (p[i2] - p[i1]) - (p[i0] - p[h]);
            const float a1 = (p[i0] - p[h]) - a0;
            const float a2 = p[i1] - p[i0];
            // A cubic through points h-1, h, h+1 and h+2 in Horner form; at mu = 0 it yields p[h].
            float v = ((a0 * mu + a1) * mu + a2) * mu + p[h];
            // Pulls values toward 0.5 by a factor of 0.85. Whatever lies above 0.9 or below 0.1 is
            // then bent softly back toward those bounds before the clamp to [0.01, 1].
            v = (v - 0.5f) * 0.85f + 0.5f;
            if (v > 0.9f) v = (v - 0.9f) / ((v - 0.9f) * 8.0f + 1.0f) + 0.9f;
            else if (v < 0.1f) v = 0.1f - (0.1f - v) / ((0.1f - v) * 8.0f + 1.0f);
            if (v >= 1.0f) v = 1.0f;
            if (v <= 0.01f) v = 0.01f;
            m_contour[j] = v;
            // This is 2v - 1, written as (v - 1) + v for its rounding. The odd cubic (x³ + x)/2
            // maps [-0.98, 1] onto about [-0.96, 1] and keeps the sign of x.
            const float x = (v - 1.0f) + v;
            m_bipolar[j] = (x * x * x + x) * 0.5f;
        }
    }

    // Each quartet q is read from pins 2 + 4q (index, scale, log) plus its depth pin, so the phase
    // quartet that RestartPhases set is read again at every hop.
    void ReadQuartets(float* const* in, int n)
    {
        for (int q = 0; q < 4; ++q) {
            const int pin = 2 + 4 * q;
            m_offset[q] = Offset(in[pin][n]);
            // Stretch grows with the square of the scale input: 0.5 gives 40.
            m_stretch[q] = in[pin + 1][n] * in[pin + 1][n] * 160.0f;
            // The curve exponent is 0.6 at log input 0 and 1.4 at 1.
            m_curve[q] = in[pin + 2][n] * 0.8f + 0.6f;
        }
        m_depth[kM] = in[5][n] * 5.0f;
        m_depth[kPh] = in[9][n] * 8.0f;
        // With more than one voice the phase depth stays positive, so BuildFrame takes the branch
        // that sums and drifts every voice.
        if (voices > 1 && m_depth[kPh] <= 0.01f) m_depth[kPh] = 0.01f;
        m_depth[kF] = in[13][n];
        m_depth[kC] = in[17][n] * 3.0f;
    }

    // Whether quartet q differs from cache slot c; copies it there when asked.
    bool Differs(int q, int c) const
    {
        return m_offset[q] != m_cache_offset[c] || m_stretch[q] != m_cache_stretch[c] ||
               m_curve[q] != m_cache_curve[c] || m_depth[q] != m_cache_depth[c];
    }
    void Cache(int q, int c)
    {
        m_cache_offset[c] = m_offset[q];
        m_cache_stretch[c] = m_stretch[q];
        m_cache_curve[c] = m_curve[q];
        m_cache_depth[c] = m_depth[q];
    }

    void BuildPartialTables()
    {
        // Ratios and amplitudes are rebuilt only when the amplitude or frequency quartet changed
        // since the last build; cache slots 0 and 1 hold those quartets.
        if (!Differs(kM, 0) && !Differs(kF, 1)) return;
        // With series 2 only even i are built and used, so only harmonics 1, 3, 5 and so on sound.
        for (int i = 0; i < partials; i += series) {
            // The ratio to f0 is harmonic number i + 1, bent by the frequency quartet's bipolar
            // value times its depth. For example, depth 0.5 and a table value of -1 halve it.
            m_ratio[i] = static_cast<float>(i + 1) * (m_bipolar[Position(kF, i)] * m_depth[kF] + 1.0f);
            if (m_depth[kM] > 0.0f) {
                // The ratio is kept at or above 0.01, and ratio - 1 is floored at 0.01 before it
                // picks a contour entry. That entry is raised to the amplitude depth, then divided
                // by the harmonic number.
                if (m_ratio[i] <= 0.01f) m_ratio[i] = 0.01f;
                float x = m_ratio[i] - 1.0f;
                if (x <= 0.01f) x = 0.01f;
                m_amp[i] = std::pow(m_contour[Position(kM, x)], m_depth[kM]) / static_cast<float>(i + 1);
            } else {
                m_amp[i] = 1.0f / static_cast<float>(i + 1);
            }
        }
        Cache(kM, 0);
        Cache(kF, 1);
    }

    void BuildBinGains()
    {
        // Bin gains are rebuilt when the bin quartet changes, or after StartHop clears its cache
        // stretch on a window or overlap change; there is one gain per bin below N/2.
        if (!Differs(kC, 2)) return;
        for (int b = 0; b < m_n / 2; ++b)
            m_bin_gain[b] = m_depth[kC] > 0.0f ? std::pow(m_contour[Position(kC, b)], m_depth[kC]) : 1.0f;
        Cache(kC, 2);
    }

    // At a gate edge, the phase quartet's current shape sets one shared bipolar start phase per
    // built partial for every voice. Drift shrinks by a factor of 0.0001, and the generator is
    // reseeded from the phase amount input.
    void RestartPhases(float* const* in, int n)
    {
        m_offset[kPh] = Offset(in[6][n]);
        m_stretch[kPh] = in[7][n] * in[7][n] * 160.0f;
        m_curve[kPh] = in[8][n] * 0.8f + 0.6f;
        for (int i = 0; i < partials; i += series) {
            const float p = m_bipolar[Position(kPh, i)];
            for (int v = 0; v < voices; ++v) {
                m_phase[v][i] = p;
                m_drift[v][i] *= 0.0001f;
            }
        }
        // For example, a phase amount of 0.5 gives seed 32768.
        m_seed = static_cast<uint32_t>(static_cast<int64_t>(in[9][n] * 65536.0f));
    }

    void StartHop(float* const* in, int n, int slot)
    {
        // A pitch input of 0.5 gives 13.75·2^5 = 440 Hz.
        const float f0 = 13.75f * std::pow(2.0f, 10.0f * in[1][n]);
        // A window or overlap change rebuilds the window, frame size and hop, and forces the bin
        // gains to follow the new bin count.
        if (window != m_prev_window || overlap != m_prev_overlap) {
            m_cache_stretch[2] = -1.0f;
            m_exponent = window;
            m_n = 1 << window;
            m_h = m_n / overlap;
            m_prev_window = window;
            m_prev_overlap = overlap;
            // A raised cosine divided by overlap: overlap copies spaced N/overlap apart sum to 1
            // at every sample.
            for (int i = 0; i < m_n; ++i)
                m_window[i] = (1.0f - std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(m_n))) /
                              static_cast<float>(overlap);
        }
        // These give cycles of f0 per hop and f0 in bins. For 440 Hz at 44100 Hz with window 11
        // and overlap 4: h = 512, 5.108 cycles per hop, bins of 21.53 Hz, so f0 sits at 20.43
        // bins.
        m_cycles_per_hop = static_cast<float>(m_h) * f0 / m_rate;
        m_f0_bins = f0 / (m_rate / static_cast<float>(m_n));
        ReadQuartets(in, n);
        // The drift-follow coefficient per hop; the cap at 1 keeps a drift from passing its
        // target.
        m_drift_rate = std::pow(2.0f, 10.0f * in[18][n] + 0.1f) * m_drift_rate_scale / static_cast<float>(overlap);
        if (m_drift_rate >= 1.0f) m_drift_rate = 1.0f;
        BuildFrame(slot);
    }

    // Moves the phase back by the fractional part of delta in turns, then removes whole turns so
    // the result lies near [-π, π]. 0.15915494 is 1/(2π).
    static void Advance(float& phase, float delta)
    {
        delta = delta - std::floor(delta);
        const float phi = phase - delta * kTwoPi;
        phase = phi - std::floor(phi * 0.15915494f + 0.5f) * kTwoPi;
    }

    // Rounds f0·ratio to the nearest bin, with halves going up, and accepts only bins 0 to N/2 -
    // 1; positions between -1 and 0 truncate to bin 0. For example, 20.43 bins times ratio 3 is
    // 61.3, which gives bin 61.
    bool Bin(int i, int& k) const
    {
        const float x = m_f0_bins * m_ratio[i];
        k = static_cast<int>(std::trunc(x));
        if (x - static_cast<float>(k) >= 0.5f) ++k;
        return k >= 0 && k < m_n / 2;
    }

    // Builds one hop's frame: each partial's complex amplitude is added into its bin, the forward
    // transform turns the spectrum into N samples, and the window shapes them into the slot.
    void BuildFrame(int slot)
    {
        // Entry v is about 1/√v for v voices.
        static const float kVoiceGain[9] = {0.0f, 1.0f, 0.7071f, 0.57735f, 0.5f, 0.4472f, 0.4082f, 0.37796f, 0.35355f};
        // Bins are filled with +=, and several partials can share a bin (at a low pitch all of
        // them do), so both arrays must start at zero.
        for (int i = 0; i < m_n; ++i) m_re[i] = m_im[i] = 0.0f;
        BuildPartialTables();
        BuildBinGains();
        // With keep f0 on, the first partial stays at f0 whatever the frequency quartet says,
        // until a cache clear rebuilds the ratios.
        if (keep_f0 != 0) m_ratio[0] = 1.0f;
        int k = 0;
        float sine, cosine;
        if (m_depth[kPh] > 0.0f) {
            // The seed steps once per hop, and its top 16 bits give the table index of the first
            // drift target.
            m_seed = NextSeed(m_seed);
            uint32_t r = m_seed >> 16;
            for (int i = 0; i < partials; i += series) {
                if (Bin(i, k)) {
                    // The phase is read before Advance, so this hop sounds the phases that the
                    // previous hop reached.
                    const float a = m_amp[i] * m_bin_gain[k] * kVoiceGain[voices];
                    for (int v = 0; v < voices; ++v) {
                        ruzoduru::SinCos(m_phase[v][i], sine, cosine);
                        m_re[k] += cosine * a;
                        m_im[k] += sine * a;
                    }
                }
                const float d = m_contour[Position(kPh, i)];
                for (int v = 0; v < voices; ++v) {
                    // Voice v reads 512·v entries further on, and each partial 64 entries after
                    // the one before, so the targets differ across voices and partials.
                    const float target = m_bipolar[(r + 512u * static_cast<uint32_t>(v)) % 65536u];
                    // A one-pole follow of the target at m_drift_rate, clamped to [-1, 1].
                    m_drift[v][i] += (target - m_drift[v][i]) * m_drift_rate;
                    if (m_drift[v][i] >= 1.0f) m_drift[v][i] = 1.0f;
                    if (m_drift[v][i] <= -1.0f) m_drift[v][i] = -1.0f;
                    // Each hop moves the phase by the partial's cycles per hop, plus a drift term
                    // scaled by the phase depth, the contour at the partial's phase position and
                    // f0 in bins.
                    Advance(m_phase[v][i],
                            m_ratio[i] * m_cycles_per_hop + d * m_depth[kPh] * m_drift[v][i] * m_f0_bins);
                }
                r = (r + 64u) % 65536u;
            }
        } else {
            for (int i = 0; i < partials; i += series) {
                if (Bin(i, k)) {
                    const float a = m_amp[i] * m_bin_gain[k];
                    ruzoduru::SinCos(m_phase[0][i], sine, cosine);
                    m_re[k] += cosine * a;
                    m_im[k] += sine * a;
                }
                Advance(m_phase[0][i], m_ratio[i] * m_cycles_per_hop);
            }
        }
        // An unscaled forward transform with the reference's twiddles; these are the
        // single-precision steps the library has to reproduce.
        m_transform.Forward(m_exponent, m_re, m_im);
        for (int i = 0; i < m_n; ++i) {
            m_frame_re[slot][i] = m_re[i] * m_window[i];
            m_frame_im[slot][i] = m_im[i] * m_window[i];
        }
    }

    // These filter values run the state-variable filter; 16 bypasses, and every other value runs
    // the four-stage loop.
    bool StateVariable() const { return filter == 0 || filter == 6 || filter == 9 || filter == 12 || filter == 14; }

    // Computes five loop coefficients from g and G = g + 1, all divided by the same c4² + c0·k.
    // FilterSample combines them with the stage states into its feedback estimate.
    void LoopCoefficients()
    {
        const float big_g2 = m_big_g * m_big_g;
        m_c3 = m_g * big_g2;
        m_c4 = m_big_g * big_g2;
        const float g2 = m_g * m_g;
        m_c1 = m_g * g2;
        m_c0 = g2 * g2;
        m_c2 = m_big_g * g2;
        const float d = m_c4 * m_c4 + m_c0 * m_k;
        m_c4 /= d;
        m_c3 /= d;
        m_c2 /= d;
        m_c1 /= d;
        m_c0 /= d;
    }

    // Detects changes by exact float comparison with the last values used.
    void UpdateFilterCoefficients(float f, float q)
    {
        if (m_countdown == 0) {
            // Resonance is capped at 1 but has no lower bound.
            const float qq = q > 1.0f ? 1.0f : q;
            const float feedback = filter == 13 ? 1.75f : 3.5f;
            if (qq != m_prev_q) {
                if (StateVariable()) {
                    m_k = 1.0f - 0.999f * qq;
                    // If the cutoff changes too, the cutoff branch below recomputes these terms
                    // from the new g and this k, so this branch covers only a q-only change.
                    if (f == m_prev_cutoff) {
                        m_h_sv = 1.0f / ((m_k + m_g) * m_g + 1.0f);
                        m_gh = m_h_sv * m_g;
                    }
                } else if (filter != 16 && f == m_prev_cutoff) {
                    m_k = feedback * qq * (m_g * kPi + 1.0f);
                    LoopCoefficients();
                }
                m_prev_q = qq;
            }
            if (f != m_prev_cutoff) {
                if (filter != 16) {
                    m_g = std::pow(2.0f, 10.0f * f) * m_cutoff_scale;
                    // Above 1.57 the tangent nears its pole; 1255.76 is close to tan(1.57) and
                    // bounds g there.
                    m_g = m_g > 1.57f ? 1255.76f : std::tan(m_g);
                    if (StateVariable()) {
                        m_h_sv = 1.0f / ((m_k + m_g) * m_g + 1.0f);
                        m_gh = m_h_sv * m_g;
                    } else {
                        m_big_g = m_g + 1.0f;
                        m_inv_g = 1.0f / m_big_g;
                        m_k = feedback * qq * (m_g * kPi + 1.0f);
                        LoopCoefficients();
                    }
                }
                m_prev_cutoff = f;
            }
            // The next three samples reuse these coefficients.
            m_countdown = 4;
        }
        --m_countdown;
    }

    // State of one channel: the state-variable filter uses s2 and s3, the loop filter all four.
    struct Channel {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    };

    // One integrator stage with G = g + 1 taken from m_inv_g; it returns y and leaves 2y - s as
    // the new state.
    float Stage(float in, float& s) const
    {
        const float a = in - (m_g * in + s) * m_inv_g;
        const float y = m_g * a + s;
        s = y + y - s;
        return y;
    }

    float FilterSample(Channel& ch, float x)
    {
        const float g = m_g, k = m_k;
        if (filter == 16) return x;
        if (StateVariable()) {
            float& b = ch.s2;
            float& l = ch.s3;
            if (filter == 0 || filter == 6) {
                // Filters 0 and 6 use the premultiplied h·g, so t equals g times the high-pass
                // value that the branch below computes first.
                const float t = (x - k * b - g * b - l) * m_gh;
                const float bp = t + b;
                b = t + bp;
                const float w = g * bp;
                if (filter == 6) {
                    l = w + w + l;
                    return bp;
                }
                const float y = w + l;
                l = w + y;
                return y;
            }
            const float hp = (x - k * b - g * b - l) * m_h_sv;
            const float t = g * hp;
            const float bp = t + b;
            b = t + bp;
            const float w = g * bp;
            if (filter == 9) {
                l = w + w + l;
                return hp;
            }
            const float lp = w + l;
            l = w + lp;
            // Filter 12 returns low plus high, and filter 14 returns low minus high.
            return filter == 12 ? lp + hp : lp - hp;
        }
        // Filter 5 drives the loop 16 times harder and divides its output by 16 again at the end.
        if (filter == 5) x = 16.0f * x;
        // This estimates the loop output from the states before this step and serves as the
        // feedback signal.
        const float y = m_c4 * ch.s4 + m_c3 * ch.s3 + m_c2 * ch.s2 + m_c1 * ch.s1 + m_c0 * x;
        const float u = x - k * y;
        const float y1 = Stage(u, ch.s1);
        // Only the first stage's state is clamped, to [-4, 4].
        if (ch.s1 > 4.0f) ch.s1 = 4.0f;
        if (ch.s1 < -4.0f) ch.s1 = -4.0f;
        Stage(Stage(Stage(y1, ch.s2), ch.s3), ch.s4);
        if (filter == 5) {
            if (ch.s4 > 1.0f) ch.s4 = 1.0f;
            if (ch.s4 < -1.0f) ch.s4 = -1.0f;
            // Filter 5 clips the last state to [-1, 1] and bends it by s - s³/6.
            ch.s4 = ch.s4 - ch.s4 * ch.s4 * ch.s4 * 0.166667f;
        }
        // Taps 1 to 4 read stages 1 to 4 with the feedback term added back. Among filter values 0
        // to 16, only 15 reaches the default.
        switch (filter) {
        case 1:
            return k * y + ch.s1;
        case 2:
            return k * y + ch.s2;
        case 3:
            return k * y + ch.s3;
        case 4:
            return k * y + ch.s4;
        case 5:
            return (k * y + ch.s4) * 0.0625f;
        case 7:
            return (ch.s1 - ch.s2) * 2.0f;
        case 8:
            return ch.s2 - ch.s4;
        case 10:
            return u - ch.s4;
        case 11:
            return ((u + ch.s4) - (ch.s1 + ch.s3) * 4.0f) + 6.0f * ch.s2;
        case 13:
            return (((u - (k * y + ch.s4)) + ch.s4) - (ch.s1 + ch.s3) * 4.0f) + 6.0f * ch.s2;
        default:
            // The default returns the input after feedback, plus the first stage scaled by k
            // capped at about π/2.
            return u + ch.s1 * (k >= 1.5707964f ? 1.5707964f : k);
        }
    }

    float m_rate = 0.0f, m_drift_rate_scale = 0.0f, m_cutoff_scale = 0.0f;
    int m_slot = 0, m_prev_slot = 0, m_read_pos = 0, m_prev_window = 0, m_prev_overlap = 0;
    int m_exponent = 0, m_n = 0, m_h = 0;
    // Sixteen frame slots, enough for overlap 16, each holding up to 4096 samples for window 12.
    float m_frame_re[16][4096] = {}, m_frame_im[16][4096] = {}, m_window[4096] = {};
    float m_re[4096] = {}, m_im[4096] = {};
    // Room for up to 1024 partials and the 2048 bins below N/2.
    float m_amp[1024] = {}, m_ratio[1024] = {}, m_bin_gain[2048] = {};
    // Phase and drift for up to 8 voices, per partial.
    float m_phase[8][1024] = {}, m_drift[8][1024] = {};
    // Shape tables, indexed by Position.
    float m_contour[65536] = {}, m_bipolar[65536] = {};
    uint32_t m_seed = 0;
    float m_f0_bins = 0.0f, m_cycles_per_hop = 0.0f, m_drift_rate = 0.0f;
    int16_t m_offset[4] = {};
    float m_stretch[4] = {}, m_curve[4] = {}, m_depth[4] = {};
    int16_t m_cache_offset[3] = {};
    float m_cache_stretch[3] = {}, m_cache_curve[3] = {}, m_cache_depth[3] = {};
    ruzoduru::ReferenceTransform m_transform;
    // g is the tangent of the cutoff angle, and k is damping for the state-variable filter or
    // feedback for the loop. h_sv and gh are the state-variable gains; big_g is g + 1 and inv_g
    // its inverse.
    float m_g = 0.0f, m_k = 0.0f, m_h_sv = 0.0f, m_gh = 0.0f, m_big_g = 0.0f, m_inv_g = 0.0f;
    float m_c4 = 0.0f, m_c3 = 0.0f, m_c2 = 0.0f, m_c1 = 0.0f, m_c0 = 0.0f;
    Channel m_channel[2];
    // Samples left until the next coefficient update.
    uint8_t m_countdown = 0;
    float m_prev_gate = 0.0f, m_prev_cutoff = 0.0f, m_prev_q = 0.0f;
};

}  // namespace ruzoduru_test
