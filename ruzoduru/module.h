// ruzoduru: a monophonic spectral voice.
//
// From a gate, a pitch and nineteen control inputs it builds, once per hop, a
// complex spectrum of up to 1024 partials read from two fixed contour tables,
// with up to eight drifting unison voices; turns it into a time frame with one
// transform; windows the frame and overlap-adds it with the frames of earlier
// hops. The real sum goes through output filter 1 to "out 1", the imaginary sum
// (the same partials a quarter cycle ahead) through filter 2 to "out 2".
//
// Layout of the engine: contour (tables, quartet walks), partial_model (ratios,
// magnitudes, bin gains), voice_bank (phases, drift, placement), transform,
// overlap_add (frame store and readout), output_filter. This class holds the
// pins and runs the per-sample order of work (voice.cpp).
#pragma once

#include <cstdint>

#include "contour.h"
#include "output_filter.h"
#include "overlap_add.h"
#include "partial_model.h"
#include "transform.h"
#include "voice_bank.h"
#include "vorlamodule_table.h"

namespace ruzoduru {

enum Pin : int32_t {
    kGate,
    kPitch,
    kMagnitudeIndex,
    kMagnitudeScale,
    kMagnitudeLog,
    kMagnitudeAmount,
    kPhaseIndex,
    kPhaseScale,
    kPhaseLog,
    kPhaseAmount,
    kFrequencyIndex,
    kFrequencyScale,
    kFrequencyLog,
    kFrequencyAmount,
    kBinGainIndex,
    kBinGainScale,
    kBinGainLog,
    kBinGainAmount,
    kPhaseRate,
    kCutoff,
    kResonance,
    kFilterPin,
    kWindowPin,
    kOverlapPin,
    kPartialsPin,
    kKeepF0Pin,
    kSeriesPin,
    kVoicesPin,
    kOut1,
    kOut2,
    kPinCount
};

constexpr int32_t kAudioInputs = kResonance + 1;

// The four control quartets, each read from an index, scale, log and amt input.
enum QuartetId : int32_t { kMagnitude, kPhase, kFrequency, kBinGain, kQuartetCount };

class Module : public VorlaTableModule<Module, kPinCount> {
public:
    using VorlaTableModule::VorlaTableModule;

    static const VorlaPinText kPins[kPinCount];
    VariableTable PinVariables();

    void OnPinStatus(VorlaPin* pin) override;
    void Open() override;

private:
    // The list pins as used: values outside the offered entries are brought
    // into their range, so that no list value can reach past a table.
    struct Lists {
        int32_t filter;
        int32_t window;    // frame size exponent, 7 to 12
        int32_t overlap;   // 2 to 16
        int32_t partials;  // 0 to 1024
        int32_t series;    // 1 or more
        int32_t voices;    // 1 to 8
        bool keep_f0;
    };
    Lists ReadLists() const;

    void Process(int32_t buffer_offset, int32_t sample_count);
    // The samples begin to end - 1 of a process call; kFiltered false for the
    // pass-through setting, which then costs nothing per sample.
    template <bool kFiltered>
    void RunSamples(const Lists& lists, FilterFunction filter, int32_t begin, int32_t end);
    void GateJump(const Lists& lists, int32_t n);
    void StartHop(const Lists& lists, int32_t n, int32_t slot);
    void ReadQuartets(const Lists& lists, int32_t n);
    void BuildFrame(const Lists& lists, int32_t slot);

    // Pin variables: the audio inputs in pin order, the outputs, the lists.
    float* m_in[kAudioInputs] = {};
    float* m_out1 = nullptr;
    float* m_out2 = nullptr;
    int16_t m_filter_type = 0;
    int16_t m_window_exp = 0;
    int16_t m_overlap = 0;
    int16_t m_partials = 0;
    int16_t m_keep_f0 = 0;
    int16_t m_series = 0;
    int16_t m_voices = 0;

    float m_sample_rate = 0.0f;
    float m_drift_rate_scale = 0.0f;

    // Hop position.
    int32_t m_slot = 0;
    int32_t m_prev_slot = 0;
    int32_t m_read_pos = 0;

    // Values of the current hop.
    float m_f0_bins = 0.0f;
    float m_cycles_per_hop = 0.0f;
    float m_drift_rate = 0.0f;
    Quartet m_quartet[kQuartetCount];

    float m_prev_gate = 0.0f;

    ContourTables m_tables;
    PartialModel m_partial_model;
    VoiceBank m_voice_bank;
    Transform m_transform;
    OverlapAdd m_overlap_add;
    OutputFilter m_filter;

    // The spectrum of the frame being built.
    alignas(16) float m_spectrum_re[kMaxTransformSize] = {};
    alignas(16) float m_spectrum_im[kMaxTransformSize] = {};
};

}  // namespace ruzoduru
