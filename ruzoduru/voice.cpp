// The sample loop of the ruzoduru module: gate edges, filter coefficients, hop
// starts with their frame builds, overlap-added readout and output filters.
#include <algorithm>
#include <cmath>

#include "denormal_guard.h"
#include "module.h"

namespace ruzoduru {

// Clamps every setting to the range the loop relies on: a window exponent of 7 to 12 keeps frames
// within the transform tables, overlap runs from 2 to kMaxSlots, and series and voices are at
// least 1. keep_f0 is true for any nonzero value.
Module::Lists Module::ReadLists() const
{
    Lists lists;
    lists.filter = std::clamp<int32_t>(m_filter_type, 0, kFilterSettings - 1);
    lists.window = std::clamp<int32_t>(m_window_exp, 7, kMaxTransformExponent);
    lists.overlap = std::clamp<int32_t>(m_overlap, 2, kMaxSlots);
    lists.partials = std::clamp<int32_t>(m_partials, 0, kMaxPartials);
    lists.series = std::max<int32_t>(m_series, 1);
    lists.voices = std::clamp<int32_t>(m_voices, 1, kMaxVoices);
    lists.keep_f0 = m_keep_f0 != 0;
    return lists;
}

void Module::Process(int32_t buffer_offset, int32_t sample_count)
{
    // The guard lives until Process returns, so it covers every sample of the block.
    DenormalGuard denormal_guard;
    const Lists lists = ReadLists();
    const int32_t end = buffer_offset + sample_count;
    // Pass-through takes the unfiltered instantiation, so no filter function is looked up and the
    // choice costs no per-sample branch.
    if (lists.filter == kPassThrough) {
        RunSamples<false>(lists, nullptr, buffer_offset, end);
    } else {
        RunSamples<true>(lists, FilterFor(lists.filter), buffer_offset, end);
    }
}

template <bool kFiltered>
void Module::RunSamples(const Lists& lists, FilterFunction filter, int32_t begin, int32_t end)
{
    const int32_t frame_limit = 1 << lists.window;
    const float* gate = m_in[kGate];
    const float* cutoff = m_in[kCutoff];
    const float* resonance = m_in[kResonance];

    for (int32_t n = begin; n < end; ++n) {
        // Only a rising edge jumps, from at or below 0 to above 0; a held gate does not retrigger.
        if (gate[n] > 0.0f && m_prev_gate <= 0.0f) GateJump(lists, n);
        m_prev_gate = gate[n];

        // Ticks every sample whatever the filter setting.
        m_filter.Tick(lists.filter, cutoff[n], resonance[n]);

        // After "window" was lowered the position may lie beyond the new frame:
        // it wraps into it before the slot is taken and the store is read.
        if (m_read_pos >= frame_limit) m_read_pos &= frame_limit - 1;
        // The slot is overlap * position / 2^window. With window 10, overlap 4 and position 700,
        // that is 2800 >> 10 = 2, so slots change every 256 samples.
        m_slot = (lists.overlap * m_read_pos) >> lists.window;
        // A hop starts only when the slot differs from the previous sample's slot.
        if (m_slot != m_prev_slot) StartHop(lists, n, m_slot);
        m_prev_slot = m_slot;

        float re, im;
        m_overlap_add.ReadSums(m_read_pos, lists.overlap, re, im);
        if constexpr (kFiltered) {
            m_out1[n] = m_filter.Run(filter, 0, re);
            m_out2[n] = m_filter.Run(filter, 1, im);
        } else {
            m_out1[n] = re;
            m_out2[n] = im;
        }

        // Wraps at the overlap-add frame size, which changes only in StartHop; the wrap against
        // frame_limit above covers a window lowered in between.
        if (++m_read_pos >= m_overlap_add.FrameSize()) m_read_pos = 0;
    }
}

void Module::GateJump(const Lists& lists, int32_t n)
{
    // To the first sample of the next slot; the hop check of this sample then
    // builds the first frame of the note.
    const int32_t slot = (((lists.overlap * m_read_pos) >> lists.window) + 1) % lists.overlap;
    m_slot = slot;
    // One hop length times the slot gives that slot's first sample: 256 * 3 = 768.
    m_read_pos = ((1 << lists.window) / lists.overlap) * slot;

    // Only offset, stretch and curve are copied, so the phase depth stays as the last hop left it.
    Quartet& phase = m_quartet[kPhase];
    const Quartet walk = WalkFromInputs(m_in[kPhaseIndex][n], m_in[kPhaseScale][n], m_in[kPhaseLog][n]);
    phase.offset = walk.offset;
    phase.stretch = walk.stretch;
    phase.curve = walk.curve;
    m_voice_bank.Restart(m_tables, phase, lists.partials, lists.series, lists.voices, m_in[kPhaseAmount][n]);
}

void Module::ReadQuartets(const Lists& lists, int32_t n)
{
    for (int32_t q = 0; q < kQuartetCount; ++q) {
        // Each quartet reads the first three of its group of four inputs.
        const int32_t pin = kMagnitudeIndex + 4 * q;
        m_quartet[q] = WalkFromInputs(m_in[pin][n], m_in[pin + 1][n], m_in[pin + 2][n]);
    }
    m_quartet[kMagnitude].depth = m_in[kMagnitudeAmount][n] * 5.0f;
    float phase_depth = m_in[kPhaseAmount][n] * 8.0f;
    // Several voices always drift a little (a NaN amount counts as none).
    if (lists.voices > 1 && !(phase_depth > 0.01f)) phase_depth = 0.01f;
    m_quartet[kPhase].depth = phase_depth;
    m_quartet[kFrequency].depth = m_in[kFrequencyAmount][n];
    m_quartet[kBinGain].depth = m_in[kBinGainAmount][n] * 3.0f;
}

void Module::StartHop(const Lists& lists, int32_t n, int32_t slot)
{
    // Pitch 0 gives 13.75 Hz; pitch 0.5 gives 13.75 * 32 = 440 Hz.
    const float f0 = 13.75f * std::pow(2.0f, 10.0f * m_in[kPitch][n]);
    // A change of window or overlap invalidates the cached bin gains, which depend on the bin
    // count.
    if (m_overlap_add.SetGeometry(lists.window, lists.overlap)) m_partial_model.InvalidateBinGains();
    const float size = static_cast<float>(m_overlap_add.FrameSize());
    const float hop = static_cast<float>(m_overlap_add.HopSize());
    // With hop 256, f0 440 and a rate of 48000, this is 2.35 cycles per hop; with size 1024 the
    // bin width is 46.875 Hz, so f0 lies at 9.39 bins.
    m_cycles_per_hop = hop * f0 / m_sample_rate;
    m_f0_bins = f0 / (m_sample_rate / size);
    ReadQuartets(lists, n);
    float rate =
        std::pow(2.0f, 10.0f * m_in[kPhaseRate][n] + 0.1f) * m_drift_rate_scale / static_cast<float>(lists.overlap);
    // Capped at 1, a drift step lands on its target at most and never overshoots it.
    if (rate >= 1.0f) rate = 1.0f;
    m_drift_rate = rate;
    BuildFrame(lists, slot);
}

void Module::BuildFrame(const Lists& lists, int32_t slot)
{
    const int32_t exponent = m_overlap_add.Exponent();
    const int32_t size = m_overlap_add.FrameSize();
    // Place adds into bins, so both arrays must start at zero.
    std::fill(m_spectrum_re, m_spectrum_re + size, 0.0f);
    std::fill(m_spectrum_im, m_spectrum_im + size, 0.0f);

    m_partial_model.UpdatePartials(m_tables, m_quartet[kMagnitude], m_quartet[kFrequency], lists.partials,
                                   lists.series);
    m_partial_model.UpdateBinGains(m_tables, m_quartet[kBinGain], size / 2);
    if (lists.keep_f0) m_partial_model.PinFundamental();

    HopParameters hop;
    hop.f0_bins = m_f0_bins;
    hop.cycles_per_hop = m_cycles_per_hop;
    hop.drift_rate = m_drift_rate;
    hop.phase = m_quartet[kPhase];
    hop.partials = lists.partials;
    hop.series = lists.series;
    hop.voices = lists.voices;
    // Partials go only into the lower half; BinOf rejects any bin at or beyond this.
    hop.bins = size / 2;
    // The spectrum goes straight into bit-reversed order, which spares the
    // transform its permutation pass.
    m_voice_bank.Place(m_tables, m_partial_model, hop, m_transform.ReversedOrder(exponent), m_spectrum_re,
                       m_spectrum_im);
    // The window exponent is at least 7, so the pass path always runs.
    m_transform.ForwardFromReversed(exponent, m_spectrum_re, m_spectrum_im);
    m_overlap_add.StoreFrame(slot, m_spectrum_re, m_spectrum_im);
}

}  // namespace ruzoduru
