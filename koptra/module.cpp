#include "module.h"

#include <new>

#include "guimodule.h"
#include "vorlapin.h"

namespace koptra {

namespace {

constexpr VorlaPinText kPins[kPinCount] = {
    {"Signal A", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"Signal B", DR_IN, DT_FSAMPLE, "0", nullptr},
};

}  // namespace

Module::Module(VorlaHostCallback callback, void* host_value) : VorlaModule_base(callback, host_value) {}

Module::~Module() = default;

bool Module::GetPinProperties(int32_t index, VorlaPinProperties* properties)
{
    float** const variables[kPinCount] = {&m_in_a, &m_in_b};
    if (index < 0 || index >= kPinCount) return false;
    VorlaFillPinProperties(kPins[index], variables[index], properties);
    return true;
}

void Module::Open()
{
    VorlaModule_base::Open();
    SetProcess(ProcessOf<&Module::CaptureProcess>());
    float* const channels[kPinCount] = {m_values.a, m_values.b};
    for (int32_t pin = kSignalA; pin < kPinCount; ++pin) {
        m_connected[pin] = PinConnected(pin);
        // An unconnected channel is never written again: it shows as zeros.
        if (!m_connected[pin])
            for (int32_t i = 0; i < kDrawnPoints; ++i) channels[pin][i] = 0.0f;
    }
}

bool Module::PinConnected(int32_t index)
{
    // GetPin checks that the host holds pins at all; a pin past the host's count
    // (a host holding fewer pins than described) has no connection to ask about.
    VorlaPin* const pin = GetPin(index);
    return index < m_pin_count && pin->HasConnection();
}

void Module::OnPanelMessage(int32_t tag, int32_t, const void*)
{
    if (tag == kAckTag) m_awaiting_ack = false;
}

}  // namespace koptra

const VorlaModuleDescription kVorlaModuleDescription = {
    "koptra", "zn koptra", "by ", static_cast<int32_t>(0x758B1045u), true, 0x42, 0x180,
};

VorlaModule_base* VorlaCreateModule(VorlaHostCallback callback, void* host_value)
{
    return new (std::nothrow) koptra::Module(callback, host_value);
}

GuiRecord* VorlaCreatePanel(VorlaHostCallback callback, void* host_value)
{
    auto* panel = new (std::nothrow) koptra::GuiModule(callback, host_value);
    return panel != nullptr ? panel->Record() : nullptr;
}
