#include "voice_layout.h"

#include <algorithm>
#include <map>
#include <set>

#include "lv2_error.h"

namespace vorla::lv2 {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The pin name behind every pin of a layout.
std::map<int32_t, std::string> PinNames(const PluginLayout& layout)
{
    std::map<int32_t, std::string> names;
    for (const PortDescription& port : layout.ports)
        if (port.pin >= 0) names.emplace(port.pin, port.pin_name);
    return names;
}

// The index of the port of `kind` on the pin called `pin` in a stage's layout.
int32_t PortOf(const PluginLayout& layout, const std::string& pin, PortKind kind)
{
    const std::map<int32_t, std::string> names = PinNames(layout);
    for (size_t i = 0; i < layout.ports.size(); ++i) {
        const PortDescription& port = layout.ports[i];
        const auto name = names.find(port.pin);
        if (port.kind == kind && name != names.end() && name->second == pin) return static_cast<int32_t>(i);
    }
    throw Lv2Error("voice: '" + layout.module + "' has no port for pin '" + pin + "'");
}

// The prefix of a stage's port names: its symbol prefix with spaces for the
// underscores ("env_" gives "env ").
std::string NamePrefix(std::string prefix)
{
    std::replace(prefix.begin(), prefix.end(), '_', ' ');
    return prefix;
}

}  // namespace

const std::vector<VoiceDesign>& VoiceDesigns()
{
    // The demo voice patch (examples/ovenda-voice.json) as a modular host
    // patches it for playing: an ovenda envelope, opened by the notes and
    // scaled by their velocity, opens the ruzoduru voice's low-pass filter and
    // sets its loudness; the notes give the voice its gate and pitch.
    // ruzoduru has no amplitude input of its own: the envelope multiplies its
    // outputs, as the demo's audio output does ("times": "env.out"). The
    // defaults are the demo's settings, the envelope's amplitude the module's
    // full 1 (the bare envelope plug-in starts lower); the output level 0.15 (the demo's
    // 0.3 halved) keeps the loudest note at full velocity below full scale
    // at the usual sample rates (at 96 kHz, the loudest, about -2 dBFS).
    static const std::vector<VoiceDesign> designs = {
        {"ruzoduru-voice",
         "ruzoduru voice",
         "The ruzoduru spectral voice with an ovenda envelope, ready to play from MIDI notes: the envelope, opened "
         "by the notes and scaled by their velocity, sets the loudness and opens the low-pass filter; the notes set "
         "the pitch (note 69 is 440 Hz at the pitch knob's default). Silent until the first note.",
         "lv2:InstrumentPlugin",
         {{"ovenda",
           "env_",
           false,
           {"gate", "amp", "out"},
           {{"a", 1.0f}, {"d", 4.5f}, {"s", 4.0f}, {"r", 5.0f}, {"amp", 10.0f}}},
          {"ruzoduru",
           "",
           true,
           {"gate"},
           {{"m index", 1.3f},
            {"m scale", 3.0f},
            {"m amt", 2.0f},
            {"ph amt", 1.0f},
            {"ph rate", 2.0f},
            {"f", 3.5f},
            {"q", 4.0f},
            {"filter", 4.0f},
            {"voices", 3.0f}}}},
         {{0, "out", 1, "f", 0.55f}},
         0,
         "out",
         0.15f,
         1.0f},
    };
    return designs;
}

const VoiceDesign* FindVoiceDesign(const std::string& uri)
{
    for (const VoiceDesign& design : VoiceDesigns())
        if (VORLA_LV2_URI_PREFIX + design.id == uri) return &design;
    return nullptr;
}

VoiceLayout VoiceLayoutOf(const VoiceDesign& design, std::vector<PluginLayout> stages)
{
    if (stages.size() != design.stages.size()) throw Lv2Error("voice '" + design.id + "': a layout per stage");
    VoiceLayout voice;
    voice.stages = std::move(stages);
    PluginLayout& plugin = voice.plugin;
    plugin.module = design.id;
    plugin.uri = VORLA_LV2_URI_PREFIX + design.id;
    plugin.name = design.name;
    plugin.description = design.about;
    plugin.classes = design.plugin_class;

    std::set<std::string> taken;
    const auto add = [&](PortDescription port, VoiceRoute route) {
        if (!taken.insert(port.symbol).second)
            throw Lv2Error("voice '" + design.id + "': two ports called '" + port.symbol + "'");
        plugin.ports.push_back(std::move(port));
        voice.routes.push_back(route);
    };
    PortDescription midi;  // the first stage's MIDI input
    for (size_t s = 0; s < design.stages.size(); ++s) {
        const VoiceStage& stage = design.stages[s];
        const PluginLayout& layout = voice.stages[s];
        const std::map<int32_t, std::string> pins = PinNames(layout);
        for (const std::string& name : stage.internal) {
            const bool known =
                std::any_of(pins.begin(), pins.end(), [&](const auto& pin) { return pin.second == name; });
            if (!known) throw Lv2Error("voice '" + design.id + "': '" + stage.module + "' has no pin '" + name + "'");
        }
        for (size_t i = 0; i < layout.ports.size(); ++i) {
            PortDescription port = layout.ports[i];
            if (port.kind == PortKind::kPanelIn || port.kind == PortKind::kPanelOut)
                throw Lv2Error("voice '" + design.id + "': '" + stage.module + "' has a panel");
            if (port.kind == PortKind::kMidiIn) {  // one MIDI input serves every stage
                if (midi.symbol.empty()) midi = port;
                continue;
            }
            const std::string& pin = pins.at(port.pin);
            for (const auto& [name, value] : stage.defaults)
                if (name == pin && port.kind != PortKind::kSignal) port.default_value = value;
            if (Contains(stage.internal, pin)) {
                // No port: the stage's own unconnected knob gives the value.
                voice.stages[s].ports[i].default_value = port.default_value;
                continue;
            }
            if (port.kind == PortKind::kSignal && !stage.signals) continue;
            if (!port.group.empty()) port.group = stage.prefix + port.group;
            port.symbol = stage.prefix + port.symbol;
            port.name = NamePrefix(stage.prefix) + port.name;
            add(std::move(port), {static_cast<int32_t>(s), static_cast<int32_t>(i)});
        }
        for (const PortGroup& group : layout.groups) plugin.groups.push_back({stage.prefix + group.symbol, group.name});
        for (const auto& setting : stage.defaults) {
            const std::string& name = setting.first;
            if (!std::any_of(pins.begin(), pins.end(), [&](const auto& pin) { return pin.second == name; }))
                throw Lv2Error("voice '" + design.id + "': no control '" + name + "' on '" + stage.module + "'");
        }
    }
    for (const VoiceWire& wire : design.wires) {
        const auto from = static_cast<size_t>(wire.from_stage);
        const auto to = static_cast<size_t>(wire.to_stage);
        if (wire.from_stage < 0 || wire.to_stage <= wire.from_stage || to >= voice.stages.size() ||
            !Contains(design.stages[from].internal, wire.from_pin))
            throw Lv2Error("voice '" + design.id + "': a wire must run from an internal output to a later stage");
        voice.wires.push_back({wire.from_stage, PortOf(voice.stages[from], wire.from_pin, PortKind::kOutput),
                               wire.to_stage, PortOf(voice.stages[to], wire.to_pin, PortKind::kSignal), wire.gain});
    }
    const auto amplifier = static_cast<size_t>(design.amplifier_stage);
    if (design.amplifier_stage < 0 || amplifier >= voice.stages.size() ||
        !Contains(design.stages[amplifier].internal, design.amplifier_pin))
        throw Lv2Error("voice '" + design.id + "': the amplifier is an internal output");
    voice.amplifier_stage = design.amplifier_stage;
    voice.amplifier_port = PortOf(voice.stages[amplifier], design.amplifier_pin, PortKind::kOutput);

    PortDescription level;
    level.kind = PortKind::kKnob;
    level.symbol = VORLA_LV2_LEVEL_SYMBOL;
    level.name = "Level";
    level.comment = "Output level: a plain gain on both outputs, after the envelope.";
    level.default_value = design.level_default;
    level.minimum = 0.0f;
    level.maximum = design.level_maximum;
    voice.level_port = static_cast<int32_t>(plugin.ports.size());
    add(std::move(level), {-1, -1});
    if (midi.symbol.empty()) throw Lv2Error("voice '" + design.id + "': no stage plays from notes");
    voice.midi_port = static_cast<int32_t>(plugin.ports.size());
    add(std::move(midi), {-1, -1});
    return voice;
}

}  // namespace vorla::lv2
