// durvane: converts a time (a period in seconds or milliseconds) into an
// oscillator pitch in octaves (440 Hz at 5), kilohertz or hertz.
//
// The two list pins choose one of six process functions, one per pair of pitch
// and time mode. A streaming input is converted sample by sample; any other input
// is converted once per call, from the call's first sample. The output carries
// the input's status, and while the input is not streaming the module asks to
// sleep after one block's worth of samples.
#pragma once

#include <cstdint>

#include "vorlamodule_table.h"

class VorlaPin;

namespace durvane {

enum Pin : int32_t { kTime, kPitch, kPitchMode, kTimeMode, kPinCount };

enum PitchMode : int16_t { kOctaves = 0, kKilohertz = 1, kHertz = 2, kPitchModeCount = 3 };

class Module : public VorlaTableModule<Module, kPinCount> {
public:
    using VorlaTableModule::VorlaTableModule;

    static const VorlaPinText kPins[kPinCount];
    VariableTable PinVariables();

    void OnPinStatus(VorlaPin* pin) override;
    void Open() override;

private:
    // One per (pitch mode, time mode) pair; the time mode is 0 for seconds, 1
    // for milliseconds.
    template <int kPitchMode, int kTimeMode>
    void TimeToPitchProcess(int32_t buffer_offset, int32_t sample_count);
    // Counts down the samples before the sleep request; part of every process call.
    void CountDownToSleep(int32_t sample_count);
    void ChooseProcess();

    static const VorlaProcess kProcesses[kPitchModeCount][2];

    float* m_input = nullptr;
    float* m_output = nullptr;
    int32_t m_input_status = 0;
    int32_t m_sleep_reload = 0;
    int32_t m_sleep_countdown = 0;
    bool m_sleep_armed = false;
    VorlaPin* m_output_pin = nullptr;
    int16_t m_pitch_mode = 0;
    int16_t m_time_mode = 0;
};

}  // namespace durvane
