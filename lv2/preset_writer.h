// LV2 presets made from patch files: a patch of one module, read with the
// command-line host's patch reader, becomes a pset:Preset of that module's
// plug-in holding the control values the patch sets, so that the preset played
// with the same signals sounds as `vorla render` of the patch.
//
// A preset patch file is called <module>-<name>.json and has a "title" (the
// preset's label) and may have a "description" (its comment). The preset sets
// every control port of the plug-in:
//   a number for an audio input -> the knob at that number (tenths), moved by a
//                                  float step where the plug-in's division by
//                                  ten needs it to give the patch's sample value
//   a list entry                -> the list control at the entry's value
//   nothing                     -> the port's default, as the patch would
// An input that the patch automates (a gate pattern, steps, ramps) is played by
// the host through its signal port, so the preset leaves that knob alone; the
// patch may automate only inputs whose knob default is 0, which then add
// nothing to the signal. Wires, list steps, more than one module and a number
// that no knob value reproduces exactly (a value close by does) cannot be a
// preset's and are refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port_map.h"

namespace vorla::lv2 {

// One control value of a preset.
struct PresetValue {
    std::string symbol;
    float value = 0.0f;
};

struct PresetDescription {
    std::string module;               // the module of the plug-in it applies to
    std::string plugin;               // the plug-in's URI
    std::string uri;                  // plugin + VORLA_LV2_PRESET_FRAGMENT + name
    std::string label;                // rdfs:label: the patch's title
    std::string comment;              // rdfs:comment: the patch's description, or empty
    std::vector<PresetValue> values;  // in port order
};

// The preset URIs: the plug-in's URI, this fragment, then the file's name part.
inline constexpr const char* VORLA_LV2_PRESET_FRAGMENT = "#preset-";

// Reads the preset patch file at `path`; its module library is looked up in
// `plugin_dirs` and its plug-in among `layouts`. Throws Lv2Error naming the file
// for anything a preset cannot hold (and for a patch file the reader refuses).
PresetDescription PresetOf(const std::string& path, const std::vector<PluginLayout>& layouts,
                           const std::vector<std::string>& plugin_dirs);
// The knob value that the plug-in turns into exactly the sample value the patch
// reader gives for `tenths` (the two divide by ten in different precisions), or
// none where no knob value does (a preset patch then uses a value close by).
std::optional<float> KnobForTenths(double tenths);
// The bundle file holding a module's presets.
std::string PresetFileOf(const std::string& module);
// The Turtle of one module's presets (the file PresetFileOf names).
std::string PresetsTtl(const std::vector<PresetDescription>& presets);
// The manifest's entries for presets: each one, its plug-in and its file.
std::string PresetManifestTtl(const std::vector<PresetDescription>& presets);

}  // namespace vorla::lv2
