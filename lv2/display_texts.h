// What a DAW user reads about the plug-ins: for each plug-in its classes and a
// one-line description, for each module pin a human name, a description, a
// unit and hints, and the groups that gather related pins. The pins
// themselves (names, kinds, defaults, ranges, list entries) come from the
// module libraries (port_map.h); this table adds only texts, keyed by module
// and pin name, and never a second copy of a pin.
//
// Threading: the tables are constant; any thread may read them at any time.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace vorla::lv2 {

// The texts of one module pin.
struct PinText {
    const char* module = "";      // the module (library) name, e.g. "ovenda"
    const char* pin = "";         // the pin's own name, as the module describes it
    const char* name = "";        // lv2:name of its port ("<name> signal" for the signal port)
    const char* unit = "";        // a units: term where the knob counts in a real unit, or ""
    const char* properties = "";  // further lv2:portProperty terms (Turtle), or ""
    const char* group = "";       // symbol of the port group (GroupText) the pin belongs to, or ""
    // The LV2 control's default where it must differ from the pin's default
    // text (in the knob's tenths); the module's own default is untouched.
    std::optional<float> lv2_default = std::nullopt;
    // rdfs:comment: what the pin does, from the module's documentation.
    const char* comment = "";
};

// A port group of a plug-in: pins that belong together.
struct GroupText {
    const char* module = "";
    const char* symbol = "";  // lv2:symbol of the group, unique in the plug-in
    const char* name = "";    // lv2:name
};

// The texts of one plug-in.
struct PluginText {
    const char* module = "";
    const char* classes = "";      // the plug-in's LV2 classes (Turtle), besides lv2:Plugin
    const char* description = "";  // rdfs:comment: one line on what the plug-in is
};

// Every pin text, plug-in text and group text.
std::span<const PinText> PinTexts();
std::span<const GroupText> GroupTexts();
std::span<const PluginText> PluginTexts();
// The texts of one pin or plug-in, or null when the table has none.
const PinText* FindPinText(const std::string& module, const std::string& pin);
const PluginText* FindPluginText(const std::string& module);

}  // namespace vorla::lv2
