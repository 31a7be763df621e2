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
#pragma once

#include <cstdint>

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

enum Stage : uint16_t {
    kIdle = 0,
    kAttackStage = 1,
    kDecayStage = 2,
    kSustainStage = 3,
    kReleaseStart = 4,  // lasts for the sample of the falling edge only
    kReleaseStage = 5
};

class Module : public VorlaModule_base {
public:
    Module(VorlaHostCallback callback, void* host_value);
    ~Module() override;

    void OnPinStatus(VorlaPin* pin) override;
    void Open() override;
    bool GetPinProperties(int32_t index, VorlaPinProperties* properties) override;

private:
    void EnvelopeProcess(int32_t buffer_offset, int32_t sample_count);
    void IdleProcess(int32_t buffer_offset, int32_t sample_count);

    void OnRisingEdge(float ca, float cd);
    void OnFallingEdge(float ca, float cd);
    void ReadInputs(float a, float d, float s, float r);
    // The sample loop of a call with at least one sample.
    void RunSamples(int32_t buffer_offset, int32_t sample_count);

    float* m_in_gate = nullptr;
    float* m_in_attack = nullptr;
    float* m_in_decay = nullptr;
    float* m_in_sustain = nullptr;
    float* m_in_release = nullptr;
    float* m_in_amp = nullptr;
    float* m_in_curve_attack = nullptr;
    float* m_in_curve_decay = nullptr;
    int16_t m_mode = 0;
    float* m_out = nullptr;

    float m_time_scale = 0.0f;
    uint16_t m_stage = kIdle;
    uint16_t m_prev_stage = kIdle;
    double m_level = 0.0;
    double m_attack_rate = 0.0;
    double m_decay_rate = 0.0;
    double m_sustain = 0.0;
    double m_release_rate = 0.0;
    double m_attack_span = 1.0;
    float m_curve_scratch = 0.0f;
    int16_t m_poll_countdown = 0;
    bool m_gate_high = false;
    float m_last_attack = -97.0f;
    float m_last_decay = -97.0f;
    float m_last_sustain = -97.0f;
    float m_last_release = -97.0f;
    int32_t m_sleep_countdown = 0;
};

}  // namespace morvet
