#include "port_map.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "display_texts.h"
#include "host_error.h"
#include "panel_instance.h"
#include "panel_message.h"

namespace vorla::lv2 {

namespace {

// The main inputs of each module, by pin name: the audio it works on. A DAW
// feeds a track's channels into these, in this order.
struct MainInputs {
    const char* module;
    std::array<const char*, 2> pins;  // unused places null
};
constexpr std::array<MainInputs, 2> kMainInputs{{
    {"durvane", {"Time", nullptr}},
    {"koptra", {"Signal A", "Signal B"}},
}};

bool IsMainInput(const std::string& module, const std::string& pin_name)
{
    for (const MainInputs& entry : kMainInputs)
        if (module == entry.module)
            for (const char* pin : entry.pins)
                if (pin != nullptr && pin_name == pin) return true;
    return false;
}

// The knob range of an audio input: the lower and the higher of the first two
// numbers of its range text ("3,-12,3,-12" is -12 to 3), else the usual range;
// either way widened to take in the default.
void KnobRange(const host::PinDescription& pin, PortDescription& port)
{
    port.minimum = VORLA_LV2_KNOB_MINIMUM;
    port.maximum = VORLA_LV2_KNOB_MAXIMUM;
    const std::optional<host::RangeText> range =
        pin.has_extra ? host::ParseRangeText(pin.extra_text) : std::optional<host::RangeText>();
    if (range) {
        port.minimum = std::min(range->first, range->second);
        port.maximum = std::max(range->first, range->second);
    }
    port.minimum = std::min(port.minimum, port.default_value);
    port.maximum = std::max(port.maximum, port.default_value);
}

// The display texts of a pin's port (and of its signal port), where the table
// has them; the LV2 default override applies to the knob only.
void ApplyPinText(const PinText* text, PortDescription& port)
{
    port.module_default = port.default_value;
    if (text == nullptr) return;
    port.name = text->name;
    port.comment = text->comment;
    port.unit = text->unit;
    port.properties = text->properties;
    port.group = text->group;
    if (text->lv2_default && port.kind == PortKind::kKnob) port.default_value = *text->lv2_default;
}

std::string UniqueSymbol(std::string symbol, std::set<std::string>& taken)
{
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol.front()))) symbol = "pin_" + symbol;
    std::string unique = symbol;
    for (int n = 2; taken.count(unique) != 0; ++n) unique = symbol + "_" + std::to_string(n);
    taken.insert(unique);
    return unique;
}

}  // namespace

std::string SymbolOf(const std::string& pin_name)
{
    std::string symbol;
    for (char c : pin_name) {
        const auto u = static_cast<unsigned char>(c);
        symbol += std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '_';
    }
    return symbol;
}

bool HasDrawingPanel(const host::ModuleLibrary& library)
{
    try {
        host::PanelInstance probe(library);
        return probe.RequestedWidth() > 0 && probe.RequestedHeight() > 0;
    } catch (const host::HostError&) {
        return false;  // makeModule made no panel object
    }
}

PluginLayout LayoutOf(const std::string& module, const host::ModuleLibrary& library,
                      const host::ModuleInstance& instance)
{
    PluginLayout layout;
    layout.module = module;
    layout.uri = VORLA_LV2_URI_PREFIX + module;
    layout.name = library.Description().name.empty() ? module : library.Description().name;
    if (const PluginText* text = FindPluginText(module)) {
        layout.classes = text->classes;
        layout.description = text->description;
    }
    for (const GroupText& group : GroupTexts())
        if (module == group.module) layout.groups.push_back({group.symbol, group.name});

    std::set<std::string> taken;
    for (const host::PinDescription& pin : instance.Pins()) {
        const std::string symbol = SymbolOf(pin.name);
        const PinText* text = FindPinText(module, pin.name);
        PortDescription port;
        port.pin = pin.index;
        port.pin_name = pin.name;
        port.name = pin.name;
        if (pin.direction == DR_OUT) {
            if (pin.datatype != DT_FSAMPLE) continue;
            port.kind = PortKind::kOutput;
            port.symbol = UniqueSymbol(symbol, taken);
            ApplyPinText(text, port);
            layout.ports.push_back(port);
            continue;
        }
        switch (pin.datatype) {
        case DT_FSAMPLE: {
            port.kind = PortKind::kKnob;
            port.symbol = UniqueSymbol(symbol, taken);
            // The default text itself: knob / 10 then gives the module exactly
            // the sample value a host gives from that text.
            port.default_value = host::DefaultTenths(pin);
            ApplyPinText(text, port);
            KnobRange(pin, port);
            layout.ports.push_back(port);
            PortDescription signal;
            signal.kind = PortKind::kSignal;
            signal.pin = pin.index;
            signal.pin_name = pin.name;
            signal.symbol = UniqueSymbol(symbol + "_signal", taken);
            signal.name = port.name + " signal";
            signal.comment =
                "Added to " + port.name + " at audio rate, in sample values: 0.1 is one step of " + port.name + ".";
            signal.group = port.group;
            signal.main_input = IsMainInput(module, pin.name);
            if (signal.main_input && signal.group.empty()) signal.group = VORLA_LV2_MAIN_IN_GROUP;
            layout.ports.push_back(signal);
            if (pin.name == VORLA_LV2_GATE_PIN) layout.gate_pin = pin.index;
            if (pin.name == VORLA_LV2_PITCH_PIN) layout.pitch_pin = pin.index;
            if (pin.name == VORLA_LV2_AMP_PIN) layout.amp_pin = pin.index;
            break;
        }
        case DT_LIST: {
            port.kind = PortKind::kList;
            port.symbol = UniqueSymbol(symbol, taken);
            for (const host::ListEntry& entry : host::ParseListEntries(pin.has_extra ? pin.extra_text : ""))
                port.entries.push_back({entry.text, entry.value});
            if (port.entries.empty()) port.entries.push_back({"0", 0});
            port.minimum = static_cast<float>(port.entries.front().value);
            port.maximum = port.minimum;
            for (const PortEntry& entry : port.entries) {
                port.minimum = std::min(port.minimum, static_cast<float>(entry.value));
                port.maximum = std::max(port.maximum, static_cast<float>(entry.value));
            }
            // The default text names an entry's value; an unknown one gives the
            // first entry, as the module's variable would not hold it either.
            port.default_value = static_cast<float>(port.entries.front().value);
            if (pin.has_default) {
                const auto value = static_cast<int32_t>(host::DefaultWholeNumber(pin));
                for (const PortEntry& entry : port.entries)
                    if (entry.value == value) port.default_value = static_cast<float>(value);
            }
            ApplyPinText(text, port);
            layout.ports.push_back(port);
            break;
        }
        case DT_FLAG:
            port.kind = PortKind::kFlag;
            port.symbol = UniqueSymbol(symbol, taken);
            port.minimum = 0.0f;
            port.maximum = 1.0f;
            port.default_value = host::DefaultWholeNumber(pin) != 0 ? 1.0f : 0.0f;
            ApplyPinText(text, port);
            layout.ports.push_back(port);
            break;
        default:
            break;  // 32-bit value pins have nothing a host could show
        }
    }
    if (layout.gate_pin >= 0) {
        PortDescription midi;
        midi.kind = PortKind::kMidiIn;
        midi.symbol = UniqueSymbol("midi_in", taken);
        midi.name = "MIDI in";
        midi.comment = "MIDI notes on any channel: a held key opens the gate, the last key pressed sounds.";
        layout.ports.push_back(midi);
    }
    layout.panel = HasDrawingPanel(library);
    if (layout.panel) {
        PortDescription in;
        in.kind = PortKind::kPanelIn;
        in.symbol = UniqueSymbol(VORLA_LV2_PANEL_IN_SYMBOL, taken);
        in.name = "Panel in";
        in.comment = "Messages from the module's screen to the module.";
        layout.ports.push_back(in);
        PortDescription out;
        out.kind = PortKind::kPanelOut;
        out.symbol = UniqueSymbol(VORLA_LV2_PANEL_OUT_SYMBOL, taken);
        out.name = "Panel out";
        out.comment = "Messages from the module to its screen.";
        layout.ports.push_back(out);
    }
    // A module that makes no audio of its own passes its main inputs on, so
    // that it can sit on a track without silencing it. These come last: the
    // ports before them keep their indexes.
    const auto is = [](PortKind kind) { return [kind](const PortDescription& port) { return port.kind == kind; }; };
    const bool makes_audio = std::any_of(layout.ports.begin(), layout.ports.end(), is(PortKind::kOutput));
    const size_t port_count = layout.ports.size();
    for (size_t i = 0; i < port_count && !makes_audio; ++i) {
        if (layout.ports[i].kind != PortKind::kSignal || !layout.ports[i].main_input) continue;
        const PortDescription& knob = layout.ports[i - 1];  // every signal port follows its knob
        PortDescription through;
        through.kind = PortKind::kThrough;
        through.pin = knob.pin;
        through.pin_name = knob.pin_name;
        through.source = static_cast<int32_t>(i);
        through.symbol = UniqueSymbol(SymbolOf(knob.pin_name) + "_out", taken);
        through.name = knob.name + " through";
        through.comment = "The " + knob.name + " signal, passed on unchanged.";
        through.group = VORLA_LV2_MAIN_OUT_GROUP;
        layout.ports.push_back(through);
    }
    // The main groups of the ports above.
    const auto in_group = [](const char* group) {
        return [group](const PortDescription& port) { return port.group == group; };
    };
    if (std::any_of(layout.ports.begin(), layout.ports.end(), in_group(VORLA_LV2_MAIN_IN_GROUP)))
        layout.groups.push_back({VORLA_LV2_MAIN_IN_GROUP, "Main input", false, true});
    if (std::any_of(layout.ports.begin(), layout.ports.end(), in_group(VORLA_LV2_MAIN_OUT_GROUP)))
        layout.groups.push_back({VORLA_LV2_MAIN_OUT_GROUP, "Main output", true, true});
    return layout;
}

int32_t NearestEntry(const PortDescription& port, float value)
{
    if (std::isnan(value) || port.entries.empty()) return static_cast<int32_t>(port.default_value);
    int32_t nearest = port.entries.front().value;
    double distance = std::fabs(static_cast<double>(value) - nearest);
    for (const PortEntry& entry : port.entries) {
        const double d = std::fabs(static_cast<double>(value) - entry.value);
        if (d < distance) {
            distance = d;
            nearest = entry.value;
        }
    }
    return nearest;
}

}  // namespace vorla::lv2
