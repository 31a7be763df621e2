// ovenda: an attack-decay-sustain-release envelope with exponential segments.
//
// A rising gate starts the attack, a falling gate the release; "a", "d" and "r"
// set the segment times, "s" the sustain level and "amp" scales the output. Every
// segment is a geometric curve computed per sample in double precision, and a
// retrigger or release continues from the current output without a step. At rest
// the module reports its output settled and asks the host to let it sleep.
#pragma once

#include <cstdint>

#include "vorlamodule_base.h"

namespace ovenda {

enum Pin : int32_t { kGate, kAttack, kDecay, kSustain, kRelease, kAmp, kOut, kPinCount };

enum Stage : int16_t { kIdle = 0, kAttackStage = 1, kDecayStage = 2, kSustainStage = 3, kReleaseStage = 4 };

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
    // Per-sample factor for a time input value x.
    double Factor(float x) const;
    void ReadInputs(float a, float d, float s, float r);

    float* m_in_gate = nullptr;
    float* m_in_attack = nullptr;
    float* m_in_decay = nullptr;
    float* m_in_sustain = nullptr;
    float* m_in_release = nullptr;
    float* m_in_amp = nullptr;
    float* m_out = nullptr;

    double m_sample_rate = 0.0;
    double m_time_scale = 0.0;
    int16_t m_stage = kIdle;
    int16_t m_prev_stage = kAttackStage;
    double m_level = 0.0;
    double m_attack_factor = 0.0;
    double m_decay_factor = 0.0;
    double m_sustain = 0.0;
    double m_release_factor = 0.0;
    int16_t m_poll_countdown = 0;
    float m_last_gate = 0.0f;
    float m_last_attack = -97.0f;
    float m_last_decay = -97.0f;
    float m_last_sustain = -97.0f;
    float m_last_release = -97.0f;
    int32_t m_sleep_countdown = 0;
    // False until the inputs have been read once since open; a rising edge on the
    // very first sample then reads them at once instead of postponing the reading.
    bool m_inputs_read = false;
};

}  // namespace ovenda
