// morvet: an attack-decay-sustain-release envelope with straight segments that
// two curve inputs bend into quadratic shapes.
//
// A rising gate starts the attack, a falling gate the release; "a", "d" and "r"
// set the segment times, "s" the sustain level, "amp" scales the output, "curve a"
// bends the attack and "curve d" the decay and release. A retrigger or a release
// continues from the current output value by converting the level through the
// curves and their inverse. The "mode" list chooses how a picked-up attack is
// timed (0, 1: constant rate; 2, 3: constant time) and whether the module may
// sleep at rest (modes 1 and 3).
//
// The module class holds the pins and the kit glue; envelope.h does the sample work.
#pragma once

#include <cstdint>

#include "envelope.h"
#include "rest_countdown.h"
#include "vorlamodule_base.h"

namespace morvet {

enum Pin : int32_t {
    kGate,
    kAttack,
    kDecay,
    kSustain,
    kRelease,
    kAmp,
    kCurveAttack,
    kCurveDecay,
    kMode,
    kOut,
    kPinCount
};

class Module : public VorlaModule_base {
public:
    Module(VorlaHostCallback callback, void* host_value);
    ~Module() override;

    void OnPinStatus(VorlaPin* pin) override;
    void Open() override;
    bool GetPinProperties(int32_t index, VorlaPinProperties* properties) override;

private:
    // The envelope over the call's samples; at rest in modes 1 and 3, reports
    // the output settled and installs IdleProcess.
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
    float* m_in_curve_attack = nullptr;
    float* m_in_curve_decay = nullptr;
    int16_t m_mode = 0;  // "mode" list value, 0 to 3
    float* m_out = nullptr;

    Envelope m_envelope;
    vorla::dsp::RestCountdown m_rest;
};

}  // namespace morvet
