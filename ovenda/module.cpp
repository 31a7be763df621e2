#include "module.h"

#include <new>

#include "vorlapin.h"

namespace ovenda {

namespace {

// clang-format off
constexpr VorlaPinText kPins[kPinCount] = {
    {"gate", DR_IN, DT_FSAMPLE, "0", nullptr}, {"a", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"d", DR_IN, DT_FSAMPLE, "6.6", nullptr},  {"s", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"r", DR_IN, DT_FSAMPLE, "0", nullptr},    {"amp", DR_IN, DT_FSAMPLE, "10", nullptr},
    {"out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
};
// clang-format on

}  // namespace

Module::Module(VorlaHostCallback callback, void* host_value) : VorlaModule_base(callback, host_value) {}

Module::~Module() = default;

bool Module::GetPinProperties(int32_t index, VorlaPinProperties* properties)
{
    float** const variables[kPinCount] = {&m_in_gate,    &m_in_attack, &m_in_decay, &m_in_sustain,
                                          &m_in_release, &m_in_amp,    &m_out};
    if (index < 0 || index >= kPinCount) return false;
    VorlaFillPinProperties(kPins[index], variables[index], properties);
    return true;
}

void Module::Open()
{
    VorlaModule_base::Open();
    SetProcess(ProcessOf<&Module::EnvelopeProcess>());
    m_envelope.Init(SampleRate());
    // The call before the first counts as one the envelope ended in motion.
    m_rest.Init(false);
    GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_STREAMING);
}

void Module::EnvelopeProcess(int32_t buffer_offset, int32_t sample_count)
{
    const EnvelopeBuffers io = {m_in_gate, {m_in_attack, m_in_decay, m_in_sustain, m_in_release}, m_in_amp, m_out};
    m_envelope.Process(io, buffer_offset, buffer_offset + sample_count);
    if (m_rest.Rested(m_envelope.Idle())) {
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

void Module::OnPinStatus(VorlaPin*)
{
    GetPin(kOut)->TransmitStatus(SampleClock(), STATUS_STREAMING);
    SetProcess(ProcessOf<&Module::EnvelopeProcess>());
}

}  // namespace ovenda

const VorlaModuleDescription kVorlaModuleDescription = {
    "ovenda", "zn ovenda", "ovenda by the Vorla module team\n2026-12-12\n\n", static_cast<int32_t>(0x0F000051u), false,
    0,        0,
};

VorlaModule_base* VorlaCreateModule(VorlaHostCallback callback, void* host_value)
{
    return new (std::nothrow) ovenda::Module(callback, host_value);
}

GuiRecord* VorlaCreatePanel(VorlaHostCallback, void*) { return nullptr; }
