/*
 * Defines morvet's module pins and registers the module. The pin table gives each pin its name,
 * direction, type, default and, for the curves and mode, a range or list. PinVariables pairs each
 * pin with the member it feeds, in the same order.
 */
#include "module.h"

#include "vorlamodule_definition.h"

namespace morvet {

namespace {
// Shared by both curve pins as their range text.
constexpr const char* kCurveRange = "10,-10,10,-10";
}  // namespace

// clang-format off
const VorlaPinText Module::kPins[kPinCount] = {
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

Module::VariableTable Module::PinVariables()
{
    // The entries follow kPins and the Pin enum one for one, from gate to out, so a new pin needs
    // the same place in all three.
    return {&m_in_gate, &m_in_attack,       &m_in_decay,       &m_in_sustain, &m_in_release,
            &m_in_amp,  &m_in_curve_attack, &m_in_curve_decay, &m_mode,       &m_out};
}

}  // namespace morvet

// The exported definition of the morvet module; its text spells out the four "mode" values.
const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<morvet::Module>({
    "morvet",
    "zn morvet",
    "morvet by the Vorla module team\n"
    "2026-12-12\n"
    "mode 0, 1 = pickup attack constant time, 2, 3 = constant rate\n"
    "mode 0, 2 = no sleep\n"
    "use this mode with high audio rate triggering\n",
    0x9EE90CC4u,
});
