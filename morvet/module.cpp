#include "module.h"

#include <new>

#include "vorlapin.h"

namespace morvet {

namespace {

constexpr const char* kCurveRange = "10,-10,10,-10";

constexpr VorlaPinText kPins[kPinCount] = {
    {"gate", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"a", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"d", DR_IN, DT_FSAMPLE, "6.6", nullptr},
    {"s", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"r", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"amp", DR_IN, DT_FSAMPLE, "10", nullptr},
    {"curve a", DR_IN, DT_FSAMPLE, "0", kCurveRange},
    {"curve d", DR_IN, DT_FSAMPLE, "0", kCurveRange},
    {"mode", DR_IN, DT_LIST, "0", "0,1,2,3"},
    {"out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
};

}  // namespace

Module::Module(VorlaHostCallback callback, void* host_value) : VorlaModule_base(callback, host_value) {}

Module::~Module() = default;

bool Module::GetPinProperties(int32_t index, VorlaPinProperties* properties)
{
    void* const variables[kPinCount] = {&m_in_gate,    &m_in_attack,        &m_in_decay,
                                        &m_in_sustain, &m_in_release,       &m_in_amp,
                                        &m_in_curve_attack, &m_in_curve_decay, &m_mode,
                                        &m_out};
    if (index < 0 || index >= kPinCount) return false;
    VorlaFillPinProperties(kPins[index], variables[index], properties);
    return true;
}

void Module::Open()
{
    VorlaModule_base::Open();
    SetProcess(ProcessOf<&Module::EnvelopeProcess>());
    m_time_scale = static_cast<float>(101.59366732596477 / static_cast<double>(SampleRate()));
    m_stage = kIdle;
    m_prev_stage = kIdle;
    m_level = 0.0;
    m_attack_rate = m_decay_rate = m_sustain = m_release_rate = 0.0;
    m_attack_span = 1.0;
    m_curve_scratch = 0.0f;
    m_poll_countdown = 0;
    m_gate_high = false;
    m_last_attack = m_last_decay = m_last_sustain = m_last_release = -97.0f;
    GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_STREAMING);
}

// Any input status change wakes the module; a new mode takes effect in the next
// process call.
void Module::OnPinStatus(VorlaPin*)
{
    GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_STREAMING);
    SetProcess(ProcessOf<&Module::EnvelopeProcess>());
}

}  // namespace morvet

const VorlaModuleDescription kVorlaModuleDescription = {
    "morvet",
    "zn morvet",
    "morvet by the Vorla module team\n"
    "2026-12-12\n"
    "mode 0, 1 = pickup attack constant time, 2, 3 = constant rate\n"
    "mode 0, 2 = no sleep\n"
    "use this mode with high audio rate triggering\n",
    static_cast<int32_t>(0x9EE90CC4u),
    false,
    0,
    0,
};

VorlaModule_base* VorlaCreateModule(VorlaHostCallback callback, void* host_value)
{
    return new (std::nothrow) morvet::Module(callback, host_value);
}

GuiRecord* VorlaCreatePanel(VorlaHostCallback, void*) { return nullptr; }
