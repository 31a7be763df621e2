// How a module's pins become the ports of its LV2 plug-in. The description
// generator and the plug-in both derive the ports from the module library's
// own pin descriptions with this code, so the two always agree.
//
// The mapping, the same for every module, in pin order:
//   audio input  -> a control port (the knob, in the pin's own tenths: the
//                   default text, "10" = sample 1.0) and an audio port (the
//                   signal); the module reads knob / 10 + signal
//   list input   -> an integer control port, one scale point per list entry
//   flag input   -> a toggled control port
//   audio output -> an audio port
// then, for a module with an input called "gate", a MIDI input, and, for a
// module whose panel asks for a drawing area, the two panel message ports.
// What a user reads about the ports (names, descriptions, units, groups, the
// plug-in's classes) comes from the display texts (display_texts.h), keyed by
// module and pin name; a pin without texts keeps its own name.
// Last, for a module with main inputs and no audio output, one audio output
// per main input that passes its signal on unchanged.
//
// Main inputs: the inputs that carry the audio a module works on (durvane's
// time, koptra's two signals). Their signal ports are the plug-in's ordinary
// audio inputs, in its main input group, which a DAW feeds from the track;
// every other signal port is a sidechain input (lv2:isSideChain), which a DAW
// leaves unconnected until the user routes something to it, so a track's
// audio never lands in a time, rate or pitch input by itself. lv2apply and
// jalv treat both as audio inputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module_instance.h"
#include "module_library.h"
#include "pin_text.h"

namespace vorla::lv2 {

// The plug-in URIs: VORLA_LV2_URI_PREFIX + module name.
inline constexpr const char* VORLA_LV2_URI_PREFIX = "urn:vorla:lv2:";
// Knob units per sample value: a knob counts in the pin texts' tenths.
inline constexpr float VORLA_LV2_KNOB_UNITS = host::VORLA_PIN_TENTHS;
// The knob range of an audio input whose pin gives no range text (tenths),
// widened to take in the default.
inline constexpr float VORLA_LV2_KNOB_MINIMUM = -10.0f;
inline constexpr float VORLA_LV2_KNOB_MAXIMUM = 10.0f;
// The input pins whose names give them a part in playing from MIDI notes.
inline constexpr const char* VORLA_LV2_GATE_PIN = "gate";
inline constexpr const char* VORLA_LV2_PITCH_PIN = "pitch";
inline constexpr const char* VORLA_LV2_AMP_PIN = "amp";
// The symbols of the groups of the main inputs and of the outputs that pass
// them on.
inline constexpr const char* VORLA_LV2_MAIN_IN_GROUP = "main_in";
inline constexpr const char* VORLA_LV2_MAIN_OUT_GROUP = "main_out";

enum class PortKind {
    kKnob,      // control input: an audio input's setting
    kSignal,    // audio input: added to the knob
    kList,      // control input: a list pin's entry value
    kFlag,      // control input: a flag pin, 0 or 1
    kOutput,    // audio output
    kMidiIn,    // atom input: MIDI notes
    kPanelIn,   // atom input: messages from the panel to the module
    kPanelOut,  // atom output: messages from the module to its panel
    kThrough    // audio output: a main input's signal port, passed on unchanged
};

// One entry of a list port.
struct PortEntry {
    std::string label;  // the entry's text
    int32_t value;      // the value the module reads for it
};

// One port of the plug-in, in index order.
struct PortDescription {
    PortKind kind = PortKind::kKnob;
    int32_t pin = -1;                // module pin behind the port; -1 for MIDI and panel ports
    std::string pin_name;            // that pin's own name, or empty
    bool main_input = false;         // signal ports: the audio the module works on (else a sidechain input)
    int32_t source = -1;             // through ports: the index of the signal port passed on
    std::string symbol;              // LV2 symbol: unique, a C identifier
    std::string name;                // shown to the user
    std::string comment;             // what the port does, or empty
    std::string unit;                // a units: term (Turtle), or empty
    std::string properties;          // further lv2:portProperty terms (Turtle), or empty
    std::string group;               // symbol of the port's group in PluginLayout::groups, or empty
    float default_value = 0.0f;      // control ports, in the port's units
    float module_default = 0.0f;     // the same as the module's pin gives it, before any plug-in override
    float minimum = 0.0f;            // control ports
    float maximum = 0.0f;            // control ports
    std::vector<PortEntry> entries;  // list ports: every entry, in the module's order
};

// A group of related ports.
struct PortGroup {
    std::string symbol;   // unique in the plug-in
    std::string name;     // shown to the user
    bool output = false;  // a group of outputs (else of inputs)
    bool main = false;    // the plug-in's main input or output
};

// Everything the plug-in and its description need to know about one module.
struct PluginLayout {
    std::string module;       // the library's file name without suffix, e.g. "ovenda"
    std::string uri;          // VORLA_LV2_URI_PREFIX + module
    std::string name;         // the module's own name
    std::string classes;      // LV2 classes besides lv2:Plugin (Turtle), or empty
    std::string description;  // one line on what the plug-in is, or empty
    std::vector<PortGroup> groups;
    std::vector<PortDescription> ports;
    int32_t gate_pin = -1;  // module pins driven by MIDI notes, or -1
    int32_t pitch_pin = -1;
    int32_t amp_pin = -1;
    bool panel = false;  // has the panel message ports
};

// A pin name made an LV2 symbol: lower case, every other character '_'.
std::string SymbolOf(const std::string& pin_name);
// Whether the library's panel asks the host for a drawing area (creates and
// closes one panel object).
bool HasDrawingPanel(const host::ModuleLibrary& library);
// The ports of a described (not necessarily open) module.
PluginLayout LayoutOf(const std::string& module, const host::ModuleLibrary& library,
                      const host::ModuleInstance& instance);
// The entry value nearest to `value` (NaN gives the port's default).
int32_t NearestEntry(const PortDescription& port, float value);

}  // namespace vorla::lv2
