#include "module.h"

#include "guimodule.h"
#include "vorlamodule_definition.h"
#include "vorlapin.h"

namespace koptra {

const VorlaPinText Module::kPins[kPinCount] = {
    {"Signal A", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"Signal B", DR_IN, DT_FSAMPLE, "0", nullptr},
};

Module::VariableTable Module::PinVariables() { return {&m_in_a, &m_in_b}; }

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

// koptra writes the host's module and panel flags.
const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<koptra::Module, koptra::GuiModule>({
    "koptra",
    "zn koptra",
    "by ",
    0x758B1045u,
    true,
    0x42,
    0x180,
});
