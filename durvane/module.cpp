#include "module.h"

#include <new>

#include "vorlapin.h"

namespace durvane {

namespace {

constexpr VorlaPinText kPins[kPinCount] = {
    {"Time", DR_IN, DT_FSAMPLE, nullptr, nullptr},
    {"OSC PITCH", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    {"Pitch Mode", DR_IN, DT_LIST, "0", "Oct,Khz,Hz"},
    {"Time Mode", DR_IN, DT_LIST, "0", "(s),(ms)"},
};

}  // namespace

Module::Module(VorlaHostCallback callback, void* host_value) : VorlaModule_base(callback, host_value) {}

Module::~Module() = default;

bool Module::GetPinProperties(int32_t index, VorlaPinProperties* properties)
{
    // "OSC PITCH" has no variable: the kit binds it to a buffer the host gives at
    // open, which the pin keeps (see Open).
    void* const variables[kPinCount] = {&m_input, nullptr, &m_pitch_mode, &m_time_mode};
    if (index < 0 || index >= kPinCount) return false;
    VorlaFillPinProperties(kPins[index], variables[index], properties);
    return true;
}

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

const VorlaModuleDescription kVorlaModuleDescription = {
    "durvane",
    "Time_ZuzEvovu_MATH_QD2003",
    "durvane by the Vorla module team\n2026-12-12\n\n",
    static_cast<int32_t>(0x50006A56u),
    false,
    0,
    0,
};

VorlaModule_base* VorlaCreateModule(VorlaHostCallback callback, void* host_value)
{
    return new (std::nothrow) durvane::Module(callback, host_value);
}
