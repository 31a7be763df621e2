/*
 * Turns a one-module patch file into an LV2 preset and writes presets as Turtle. PresetOf loads
 * the patch, checks it, finds the module's PluginLayout and asks ControlValue for each knob, list
 * and flag port's value from the patch's setting of that port's pin. KnobForTenths picks the knob
 * whose division by the knob units gives the same float sample the patch reader computes, and
 * NearbyTenths suggests close values when none does. PresetsTtl writes one module's preset file,
 * and PresetManifestTtl writes the manifest entries pointing each preset at it.
 */
#include "preset_writer.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>

#include "host_error.h"
#include "lv2_error.h"
#include "patch_file.h"
#include "ttl_writer.h"

namespace vorla::lv2 {

namespace {

constexpr const char* kPresetPrefixes =
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";

// Matches only module 0, the single module PresetOf allows; the first setting of the pin wins.
const cli::InputSetting* SettingOf(const cli::PatchFile& file, int32_t pin)
{
    for (const cli::InputSetting& setting : file.settings)
        if (setting.pin.module == 0 && setting.pin.pin == pin) return &setting;
    return nullptr;
}

// The nearest values in hundredths that a knob reproduces exactly, for the
// message about one that it does not.
std::string NearbyTenths(double tenths)
{
    // Searches outward by hundredths from the rounded value, lower side first at each distance:
    // 2.5 tenths becomes 250, then tries 2.49, 2.51, 2.48 and so on up to 0.99 away.
    const double hundredths = std::round(tenths * 100.0);
    for (int step = 1; step < 100; ++step)
        for (const double candidate : {hundredths - step, hundredths + step})
            if (KnobForTenths(candidate / 100.0)) return TurtleNumber(static_cast<float>(candidate / 100.0));
    return "none within 1";
}

// The value a control port gets from the patch's setting of its pin; false for
// an input the host plays through its signal port.
bool ControlValue(const PortDescription& port, const cli::InputSetting* setting, float& value,
                  const std::string& fail_prefix)
{
    if (setting == nullptr) {
        // The patch leaves the pin at the module's own default.
        value = port.module_default;
        return true;
    }
    switch (setting->kind) {
    case cli::InputSetting::Kind::kConstant: {
        const std::optional<float> knob = KnobForTenths(setting->tenths);
        // A constant that no knob reproduces is refused rather than rounded, and the message
        // offers the nearest values that would work.
        if (!knob)
            throw Lv2Error(fail_prefix + "input '" + port.name + "' at " +
                           TurtleNumber(static_cast<float>(setting->tenths)) +
                           ": no knob value of the plug-in gives the module the sample value the patch gives; " +
                           "a value close by does (" + NearbyTenths(setting->tenths) + ")");
        value = *knob;
        return true;
    }
    case cli::InputSetting::Kind::kList:
        value = static_cast<float>(setting->entry);
        return true;
    case cli::InputSetting::Kind::kListSteps:
        throw Lv2Error(fail_prefix + "list pin '" + port.name +
                       "' changes during the patch; a preset holds one entry per list");
    case cli::InputSetting::Kind::kAutomation:
        // Returning false leaves the knob out of the preset; the signal port then carries the
        // automation, and a zero default keeps the knob from adding an offset to it.
        if (port.module_default != 0.0f)
            throw Lv2Error(fail_prefix + "input '" + port.name +
                           "' is automated, but its knob's default is not 0: the knob would add to the "
                           "automation played through the signal port");
        return false;
    }
    return false;
}

}  // namespace

std::optional<float> KnobForTenths(double tenths)
{
    // What the patch reader makes of the number: a double quotient rounded once.
    const auto sample = static_cast<float>(tenths / host::VORLA_PIN_TENTHS);
    // The plug-in divides the single-precision knob, which can land a step
    // beside it; a neighbouring knob value may close that gap. Not every sample
    // value is a knob's: the quotients of neighbouring knobs lie further apart.
    auto knob = static_cast<float>(tenths);
    // Each step moves the knob one float toward the side where its quotient falls short of or
    // passes the sample, for at most four steps.
    for (int step = 0; step < 4 && knob / VORLA_LV2_KNOB_UNITS != sample; ++step)
        knob = std::nextafter(knob, knob / VORLA_LV2_KNOB_UNITS < sample ? std::numeric_limits<float>::infinity()
                                                                         : -std::numeric_limits<float>::infinity());
    // A gap still open after four steps is taken as one that no knob value closes.
    if (knob / VORLA_LV2_KNOB_UNITS != sample) return std::nullopt;
    return knob;
}

PresetDescription PresetOf(const std::string& path, const std::vector<PluginLayout>& layouts,
                           const std::vector<std::string>& plugin_dirs)
{
    const std::string fail_prefix = path + ": ";
    cli::LoadOptions options;
    options.plugin_dirs = plugin_dirs;
    cli::PatchFile file;
    try {
        file = cli::LoadPatchFile(path, options);
    } catch (const cli::FileError& error) {
        throw Lv2Error(error.what());
    } catch (const host::HostError& error) {
        throw Lv2Error(fail_prefix + error.what());
    }
    if (file.patch->ModuleCount() != 1) throw Lv2Error(fail_prefix + "a preset's patch has exactly one module");
    if (file.wire_count != 0) throw Lv2Error(fail_prefix + "a preset's patch has no wires");
    if (file.title.empty()) throw Lv2Error(fail_prefix + "no \"title\" (the preset's label)");

    // The module's name is its library file name without directory or suffix, as in
    // PluginLayout::module.
    const std::string module = std::filesystem::path(file.patch->Instance(0).Library().Path()).stem().string();
    const PluginLayout* layout = nullptr;
    for (const PluginLayout& each : layouts)
        if (each.module == module) layout = &each;
    if (layout == nullptr) throw Lv2Error(fail_prefix + "no plug-in for module '" + module + "'");
    const std::string start = module + "-";
    // The name must start with the module name and a hyphen and go on after it: for module
    // "koptra", "koptra-warm" passes, while "koptra-" and "durvane-warm" are refused.
    if (file.name.size() <= start.size() || file.name.compare(0, start.size(), start) != 0)
        throw Lv2Error(fail_prefix + "a preset's file is called " + start + "NAME.json after its module");

    PresetDescription preset;
    preset.module = module;
    preset.plugin = layout->uri;
    // For "koptra-warm" the URI is the plug-in's URI followed by "#preset-warm".
    preset.uri = layout->uri + VORLA_LV2_PRESET_FRAGMENT + file.name.substr(start.size());
    preset.label = file.title;
    preset.comment = file.description;
    for (const PortDescription& port : layout->ports) {
        // Signal, output, MIDI, panel and through ports hold no preset value.
        if (port.kind != PortKind::kKnob && port.kind != PortKind::kList && port.kind != PortKind::kFlag) continue;
        float value = 0.0f;
        if (ControlValue(port, SettingOf(file, port.pin), value, fail_prefix))
            preset.values.push_back({port.symbol, value});
    }
    // A patch that automates every control leaves nothing for the preset to set.
    if (preset.values.empty()) throw Lv2Error(fail_prefix + "the patch sets no control of " + module);
    return preset;
}

std::string PresetFileOf(const std::string& module) { return module + "-presets.ttl"; }

std::string PresetsTtl(const std::vector<PresetDescription>& presets)
{
    std::ostringstream out;
    out << kPresetPrefixes;
    for (const PresetDescription& preset : presets) {
        out << "\n<" << preset.uri << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << preset.plugin << "> ;\n"
            << "    rdfs:label " << TurtleString(preset.label) << " ;\n";
        if (!preset.comment.empty()) out << "    rdfs:comment " << TurtleString(preset.comment) << " ;\n";
        out << "    lv2:port";
        // Each value becomes a bracketed node of symbol and value, the nodes joined by commas
        // after lv2:port.
        for (size_t i = 0; i < preset.values.size(); ++i)
            out << (i == 0 ? " [\n" : " , [\n") << "        lv2:symbol " << TurtleString(preset.values[i].symbol)
                << " ;\n"
                << "        pset:value " << TurtleNumber(preset.values[i].value) << "\n"
                << "    ]";
        // Closes the preset's statement; presets from PresetOf always have at least one value, so
        // lv2:port is never left bare.
        out << " .\n";
    }
    return out.str();
}

std::string PresetManifestTtl(const std::vector<PresetDescription>& presets)
{
    // No presets give an empty string, without even the prefix line.
    if (presets.empty()) return {};
    std::ostringstream out;
    out << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n\n";
    for (const PresetDescription& preset : presets)
        out << "<" << preset.uri << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" << preset.plugin << "> ;\n"
            << "    rdfs:seeAlso <" << PresetFileOf(preset.module) << "> .\n\n";
    return out.str();
}

}  // namespace vorla::lv2
