#include "module.h"

#include "guimodule.h"
#include "vorlamodule_definition.h"
#include "vorlapin.h"

namespace durvane {

const VorlaPinText Module::kPins[kPinCount] = {
    {"Time", DR_IN, DT_FSAMPLE, nullptr, nullptr},
    {"OSC PITCH", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"Pitch Mode", DR_IN, DT_LIST, "0", "Oct,Khz,Hz"},
    {"Time Mode", DR_IN, DT_LIST, "0", "(s),(ms)"},
};

// "OSC PITCH" has no variable: the kit binds it to a buffer the host gives at
// open, which the pin keeps (see Open).
Module::VariableTable Module::PinVariables() { return {&m_input, nullptr, &m_pitch_mode, &m_time_mode}; }

void Module::Open()
{
    m_sleep_reload = BlockSize();
    VorlaModule_base::Open();
    // A host holding fewer pins leaves the output unbound (and the module silent).
    m_output_pin = m_pins == nullptr || m_pin_count > kPitch ? GetPin(kPitch) : nullptr;
    const void* bound = m_output_pin != nullptr ? m_output_pin->Variable() : nullptr;
    m_output = bound != nullptr ? *static_cast<float* const*>(bound) : nullptr;
}

// Until a mode pin is first notified, the kit's null process stays installed. A
// pitch mode outside the list leaves the installed function as it is.
void Module::ChooseProcess()
{
    if (m_pitch_mode < 0 || m_pitch_mode >= kPitchModeCount) return;
    SetProcess(kProcesses[m_pitch_mode][m_time_mode != 0 ? 1 : 0]);
}

void Module::OnPinStatus(VorlaPin* pin)
{
    const int32_t index = pin->Index();
    if (index == kPitchMode || index == kTimeMode) ChooseProcess();

    // The output carries the input's status; a still input counts as changed
    // once, so the host takes the new output value.
    m_input_status = GetPin(kTime)->Status();
    if (m_input_status == STATUS_STILL) m_input_status = STATUS_CHANGED_ONCE;
    if (m_output_pin != nullptr) m_output_pin->TransmitStatus(SampleClock(), m_input_status);
    m_sleep_armed = m_input_status < STATUS_STREAMING;
    m_sleep_countdown = m_sleep_reload;
}

}  // namespace durvane

const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<durvane::Module, durvane::GuiModule>({
    "durvane",
    "Time_ZuzEvovu_MATH_QD2003",
    "durvane by the Vorla module team\n2026-12-12\n\n",
    0x50006A56u,
});
