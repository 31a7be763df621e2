// ovenda's envelope: five stages of geometric segments, computed per sample in
// double precision, with no host in sight (the module feeds it the buffers of
// each process call).
//
// Every segment multiplies a level by a per-sample factor that takes it to a
// hundredth of its value in the segment's time. The attack runs a level from
// 1.02 down to 0.02 and outputs 1.02 minus it, so the output rises towards 1;
// decay and release run the output level itself. Gate edges map the output of
// one stage onto the level of the next, so the output never steps.
#pragma once

#include <cstdint>

#include "segment_inputs.h"

namespace ovenda {

enum Stage : int16_t { kIdle = 0, kAttackStage = 1, kDecayStage = 2, kSustainStage = 3, kReleaseStage = 4 };

// The host's buffers of one process call, lent for that call.
struct EnvelopeBuffers {
    const float* gate;                  // rising above 0 starts the attack, falling the release
    vorla::dsp::SegmentBuffers inputs;  // "a", "d", "s", "r"
    const float* amp;                   // output gain
    float* out;                         // the envelope times amp
};

// Threading: one call at a time per object, as the module's process calls.
class Envelope {
public:
    // At rest, gate low, nothing read: the factors of a sample rate in Hz.
    void Init(double sample_rate);
    // Samples `begin` to `end` - 1 of the buffers. Whether or not there are
    // samples, the level then takes the library's tiny offset (envelope.cpp).
    void Process(const EnvelopeBuffers& io, int32_t begin, int32_t end);
    bool Idle() const { return m_run.stage == kIdle; }

private:
    // What the sample loop changes. Process keeps it in locals: a store to the
    // output could otherwise alias it, and the level and the countdown would go
    // through memory from one run of samples to the next.
    struct Running {
        double level;                            // attack: 1.02 minus the output; decay, release: the output
        int16_t stage;                           // Stage
        bool gate_high;                          // the gate was above 0 at the last sample
        vorla::dsp::ReadingCountdown countdown;  // to the next reading of the segment inputs
    };

    // The per-sample factor of a time input x: 0.01^(2^(-10·x) · time scale),
    // the factor that takes a level to a hundredth in 2^(10·x) / 2^(20/3) s.
    double Factor(float x) const;

    void OnRisingEdge(Running& run) const;
    void OnFallingEdge(Running& run) const;

    // One function per stage: writes the output from sample `i` while the stage
    // lasts, up to `stop` or a gate edge, and answers the next sample. Idle is
    // the envelopes' shared vorla::dsp::RunSilence.
    int32_t RunAttack(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const;
    int32_t RunDecay(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const;
    int32_t RunSustain(const Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const;
    int32_t RunRelease(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop) const;

    double m_time_scale = 0.0;                // 2^(20/3) / sample rate
    Running m_run = {0.0, kIdle, false, {}};  // the sample loop's state between calls
    vorla::dsp::SegmentInputs m_inputs;       // the last readings
    vorla::dsp::SegmentSettings m_settings;   // attack, decay and release factors; sustain level
};

}  // namespace ovenda
