/*
 * Declares the envelope's pins, six sample inputs with default values and one output, binds each
 * to a member variable and registers the module with the host.
 */
#include "module.h"

#include "vorlamodule_definition.h"

namespace ovenda {

// clang-format off
const VorlaPinText Module::kPins[kPinCount] = {
    {"gate", DR_IN, DT_FSAMPLE, "0", nullptr}, {"a", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"d", DR_IN, DT_FSAMPLE, "6.6", nullptr},  {"s", DR_IN, DT_FSAMPLE, "0", nullptr},
    {"r", DR_IN, DT_FSAMPLE, "0", nullptr},    {"amp", DR_IN, DT_FSAMPLE, "10", nullptr},
    {"out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
};
// clang-format on

Module::VariableTable Module::PinVariables()
{
    // Entries follow the Pin enumeration, so index k here serves the pin that kPins[k] describes.
    return {&m_in_gate, &m_in_attack, &m_in_decay, &m_in_sustain, &m_in_release, &m_in_amp, &m_out};
}

}  // namespace ovenda

const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<ovenda::Module>({
    "ovenda",
    "zn ovenda",
    "ovenda by the Vorla module team\n2026-12-12\n\n",
    0x0F000051u,
});
