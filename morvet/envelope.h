// morvet's envelope: straight segments bent by two curves, six stages, with no
// host in sight (the module feeds it the buffers of each process call).
//
// The level runs straight from 0 to 1 in the attack and down to the sustain level
// and to 0 in decay and release; the output is the level through a curve
// (curve.h), "curve a" in the attack and "curve d" after it. A gate edge carries
// the output over into the next segment through the curves and their inverse.
#pragma once

#include <cstdint>

#include "segment_inputs.h"

namespace morvet {

enum Stage : uint16_t {
    kIdle = 0,
    kAttackStage = 1,
    kDecayStage = 2,
    kSustainStage = 3,
    kReleaseStart = 4,  // lasts for the sample of the falling edge only
    kReleaseStage = 5
};

// The host's buffers of one process call, lent for that call.
struct EnvelopeBuffers {
    const float* gate;                  // rising above 0 starts the attack, falling the release
    vorla::dsp::SegmentBuffers inputs;  // "a", "d", "s", "r"
    const float* amp;                   // output gain
    const float* curve_attack;          // "curve a", read at the call's first sample only
    const float* curve_decay;           // "curve d", read at the call's first sample only
    float* out;                         // the envelope times amp
};

// Threading: one call at a time per object, as the module's process calls.
class Envelope {
public:
    // At rest, gate low, nothing read: the rates of a sample rate in Hz.
    void Init(float sample_rate);
    // Samples `begin` to `end` - 1 of the buffers. With `same_attack_time` an
    // attack picked up from a level L steps 1 - L times as far per sample, so
    // that every attack takes the same time; otherwise every attack rises at
    // the same rate.
    void Process(const EnvelopeBuffers& io, int32_t begin, int32_t end, bool same_attack_time);
    bool Idle() const { return m_run.stage == kIdle; }

private:
    // What the sample loop changes. Process keeps it in locals: a store to the
    // output could otherwise alias it, and the level and the countdown would go
    // through memory from one run of samples to the next.
    struct Running {
        double level;                            // the level, before the current segment's curve
        uint16_t stage;                          // Stage
        bool gate_high;                          // between a rising and the next falling gate edge
        vorla::dsp::ReadingCountdown countdown;  // to the next reading of the segment inputs
    };

    // Gate edges with the call's curve values `ca` (attack) and `cd` (decay).
    void OnRisingEdge(Running& run, float ca, float cd, bool same_attack_time);
    void OnFallingEdge(Running& run, float ca, float cd);

    // One function per stage: writes the output from sample `i` while the stage
    // lasts, up to `stop` or a gate edge, and answers the next sample. Idle is
    // the envelopes' shared vorla::dsp::RunSilence.
    int32_t RunAttack(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double ca) const;
    int32_t RunDecay(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double cd) const;
    int32_t RunSustain(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double cd) const;
    int32_t RunRelease(Running& run, const EnvelopeBuffers& io, int32_t i, int32_t stop, double cd) const;

    float m_time_scale = 0.0f;                // 2^(20/3) / sample rate, in float
    Running m_run = {0.0, kIdle, false, {}};  // the sample loop's state between calls
    vorla::dsp::SegmentInputs m_inputs;       // the last readings
    vorla::dsp::SegmentSettings m_settings;   // attack, decay and release rates; sustain level
    double m_attack_span = 1.0;               // multiplier of the attack rate for this attack
};

}  // namespace morvet
