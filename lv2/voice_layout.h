// A ready-made voice: several modules patched together the way the modular
// host patches them, offered as one LV2 plug-in. A small table (VoiceDesign)
// names the modules in the order they run, the pins the patch feeds itself
// (from the notes or from a wire) and the wires; the plug-in's ports are made
// from the modules' own layouts (port_map.h), so they follow the pins.
//
// The mapping, per module of the voice, in its order:
//   - every port of the module's own plug-in layout becomes a port of the
//     voice, its symbol and name prefixed with the module's prefix, except
//     the ports of an internal pin (none: the patch feeds it), the signal
//     ports of a module whose signals stay inside, and the MIDI port;
//   - an internal audio input keeps its pin's default and, where the notes
//     drive it, what the notes give it (gate, pitch, velocity);
//   - an internal audio output feeds the wires and the amplifier.
// Then the output level control and one MIDI input for every module.
//
// Wires add to an input as in a patch: the input's value is its knob plus its
// signal plus, for every wire into it, the feeding output times the wire's
// gain. The amplifier multiplies the voice's outputs by the level and by an
// envelope's output, sample by sample, as a patch's audio output multiplies a
// signal by its gain and by a second signal.
//
// Threading: instantiate time only (the tables and layouts are built once).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port_map.h"

namespace vorla::lv2 {

// The symbol of a voice's output level control.
inline constexpr const char* VORLA_LV2_LEVEL_SYMBOL = "level";

// One module of a voice.
struct VoiceStage {
    std::string module;                 // module library name, e.g. "ovenda"
    std::string prefix;                 // put before its symbols ("env_") and names ("env "); may be empty
    bool signals = true;                // its audio inputs' signal ports are ports of the voice
    std::vector<std::string> internal;  // pins without ports: the patch feeds them
    // Knob and list defaults of the voice, in the port's units (tenths for a
    // knob, the entry value for a list), also of internal inputs (their
    // stage's knob keeps it); other ports keep the stage plug-in's default.
    std::vector<std::pair<std::string, float>> defaults;
};

// A wire from an internal output of one stage to an audio input of a later one.
struct VoiceWire {
    int32_t from_stage;
    std::string from_pin;
    int32_t to_stage;
    std::string to_pin;
    float gain;
};

struct VoiceDesign {
    std::string id;     // the plug-in's URI is VORLA_LV2_URI_PREFIX + id
    std::string name;   // shown to the user
    std::string about;  // the plug-in's description
    std::string plugin_class;
    std::vector<VoiceStage> stages;  // in the order they run
    std::vector<VoiceWire> wires;
    int32_t amplifier_stage;    // the stage whose output multiplies the voice's outputs
    std::string amplifier_pin;  // an internal output of that stage
    float level_default;        // the output level (a plain gain) at the start
    float level_maximum;        // the level control's range is 0 to this
};

// Where a port of the voice leads.
struct VoiceRoute {
    int32_t stage;  // the stage, or -1 for the voice's own ports (level, MIDI)
    int32_t port;   // the port index in that stage's own layout
};

// A wire in port terms: the feeding stage's output port and the fed stage's
// signal port, both in their stages' own layouts.
struct VoicePortWire {
    int32_t from_stage;
    int32_t from_port;  // an audio output
    int32_t to_stage;
    int32_t to_port;  // the signal port of the fed input
    float gain;
};

struct VoiceLayout {
    PluginLayout plugin;               // the voice's ports, as hosts see them
    std::vector<PluginLayout> stages;  // each stage's own plug-in layout
    std::vector<VoiceRoute> routes;    // per port of `plugin`
    std::vector<VoicePortWire> wires;
    int32_t amplifier_stage = -1;
    int32_t amplifier_port = -1;  // the multiplying output's port in its stage's layout
    int32_t level_port = -1;      // in `plugin`
    int32_t midi_port = -1;       // in `plugin`
};

// The voices of the bundle.
const std::vector<VoiceDesign>& VoiceDesigns();
// The design whose plug-in URI is `uri`, or null.
const VoiceDesign* FindVoiceDesign(const std::string& uri);

// The voice's ports from its stages' own layouts (one per stage, in the
// design's order). Throws Lv2Error when the design names a pin or port the
// layouts do not have.
VoiceLayout VoiceLayoutOf(const VoiceDesign& design, std::vector<PluginLayout> stages);

}  // namespace vorla::lv2
