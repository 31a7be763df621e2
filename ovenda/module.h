// ovenda: an attack-decay-sustain-release envelope with exponential segments.
//
// A rising gate starts the attack, a falling gate the release; "a", "d" and "r"
// set the segment times, "s" the sustain level and "amp" scales the output. Every
// segment is a geometric curve computed per sample in double precision, and a
// retrigger or release continues from the current output without a step. At rest
// the module reports its output settled and asks the host to let it sleep.
//
// The module class holds the pins and the kit glue; envelope.h does the sample work.
#pragma once

#include <cstdint>

#include "envelope.h"
#include "rest_countdown.h"
#include "vorlamodule_base.h"

namespace ovenda {

enum Pin : int32_t { kGate, kAttack, kDecay, kSustain, kRelease, kAmp, kOut, kPinCount };

class Module : public VorlaModule_base {
public:
    Module(VorlaHostCallback callback, void* host_value);
    ~Module() override;

    void OnPinStatus(VorlaPin* pin) override;
    void Open() override;
    bool GetPinProperties(int32_t index, VorlaPinProperties* properties) override;

private:
    // The envelope over the call's samples; at rest, reports the output settled
    // and installs IdleProcess.
    void EnvelopeProcess(int32_t buffer_offset, int32_t sample_count);
    // EnvelopeProcess, then asks to sleep once a block's worth of samples has
    // passed at rest.
    void IdleProcess(int32_t buffer_offset, int32_t sample_count);

    // Pin variables, written by the host.
    float* m_in_gate = nullptr;
    float* m_in_attack = nullptr;
    float* m_in_decay = nullptr;
    float* m_in_sustain = nullptr;
    float* m_in_release = nullptr;
    float* m_in_amp = nullptr;
    float* m_out = nullptr;

    Envelope m_envelope;
    vorla::dsp::RestCountdown m_rest;
};

}  // namespace ovenda
