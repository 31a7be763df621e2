// The Turtle texts of the bundle: manifest.ttl and one description per plug-in,
// written from the plug-ins' layouts (port_map.h).
#pragma once

#include <string>
#include <vector>

#include "port_map.h"

namespace vorla::lv2 {

struct TtlOptions {
    std::string binary;         // the plug-in binary's file name in the bundle
    std::string manifest_tail;  // Turtle appended to manifest.ttl (e.g. a UI's entry), or empty
};

// The description of one plug-in (<module>.ttl).
std::string PluginTtl(const PluginLayout& layout, const std::string& ui_uri);
// manifest.ttl: every plug-in, its binary and its description file.
std::string ManifestTtl(const std::vector<PluginLayout>& layouts, const TtlOptions& options);
// A Turtle string literal ("..." or """...""" for several lines).
std::string TurtleString(const std::string& text);
// A number as Turtle writes it: an integer, or a decimal with a point.
std::string TurtleNumber(float value);

}  // namespace vorla::lv2
