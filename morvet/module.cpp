#include "module.h"

#include <new>

#include "vorlapin.h"

namespace morvet {

namespace {

constexpr const char* kCurveRange = "10,-10,10,-10";

// clang-format off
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
// clang-format on

}  // namespace

Module::Module(VorlaHostCallback callback, void* host_value) : VorlaModule_base(callback, host_value) {}

Module::~Module() = default;

bool Module::GetPinProperties(int32_t index, VorlaPinProperties* properties)
{
    void* const variables[kPinCount] = {&m_in_gate, &m_in_attack,       &m_in_decay,       &m_in_sustain, &m_in_release,
                                        &m_in_amp,  &m_in_curve_attack, &m_in_curve_decay, &m_mode,       &m_out};
    if (index < 0 || index >= kPinCount) return false;
    VorlaFillPinProperties(kPins[index], variables[index], properties);
    return true;
}

void Module::Open()
{
    VorlaModule_base::Open();
    SetProcess(ProcessOf<&Module::EnvelopeProcess>());
    m_envelope.Init(SampleRate());
    m_rest.Init(true);
    GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_STREAMING);
}

void Module::EnvelopeProcess(int32_t buffer_offset, int32_t sample_count)
{
    const EnvelopeBuffers io = {m_in_gate,        {m_in_attack, m_in_decay, m_in_sustain, m_in_release},
                                m_in_amp,         m_in_curve_attack,
                                m_in_curve_decay, m_out};
    // Modes 2 and 3 give every attack the same time, modes 1 and 3 may sleep.
    m_envelope.Process(io, buffer_offset, buffer_offset + sample_count, (m_mode >> 1) != 0);
    if (m_rest.Rested(m_envelope.Idle()) && (m_mode & 1) != 0) {
        GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_CHANGED_ONCE);
        m_rest.Start(BlockSize());
        SetProcess(ProcessOf<&Module::IdleProcess>());
    }
}

void Module::IdleProcess(int32_t buffer_offset, int32_t sample_count)
{
    EnvelopeProcess(buffer_offset, sample_count);
    if (m_rest.Elapsed(sample_count)) Sleep();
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
