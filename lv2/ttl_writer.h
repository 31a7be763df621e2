// The Turtle texts of the bundle: manifest.ttl and one description per plug-in,
// written from the plug-ins' layouts (port_map.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port_map.h"

namespace vorla::lv2 {

// The project behind the plug-ins, as every description names it: the licence
// is the repository's LICENSE (MIT), the maintainer the project's developers.
inline constexpr const char* VORLA_LV2_PROJECT_URI = "urn:vorla:lv2:project";
inline constexpr const char* VORLA_LV2_PROJECT_NAME = "Vorla modules";
inline constexpr const char* VORLA_LV2_MAINTAINER_NAME = "The Vorla modules developers";
inline constexpr const char* VORLA_LV2_LICENSE_URI = "http://opensource.org/licenses/MIT";

// A plug-in version as LV2 writes it (lv2:minorVersion, lv2:microVersion).
struct Lv2Version {
    int32_t minor = 0;
    int32_t micro = 0;
};

// The LV2 version of a project version "MAJOR.MINOR.PATCH": minor = 2 x (100 x
// MAJOR + MINOR), micro = 2 x PATCH. LV2 has no major version (the URI is it),
// and reads an odd number or a minor version 0 as a development build that
// hosts may hide; doubling keeps every release even and the order of
// versions. Throws Lv2Error for a text that is not such a version or a MINOR
// of 100 or more.
Lv2Version Lv2VersionOf(const std::string& project_version);

struct TtlOptions {
    std::string binary;         // the plug-in binary's file name in the bundle
    std::string manifest_tail;  // Turtle appended to manifest.ttl (e.g. a UI's entry), or empty
    Lv2Version version;         // every plug-in's version
};

// The description of one plug-in (<module>.ttl): its classes, version,
// project, licence and maintainer, its port groups and its ports.
std::string PluginTtl(const PluginLayout& layout, const std::string& ui_uri, const TtlOptions& options);
// manifest.ttl: every plug-in, its binary and its description file.
std::string ManifestTtl(const std::vector<PluginLayout>& layouts, const TtlOptions& options);
// A Turtle string literal ("..." or """...""" for several lines).
std::string TurtleString(const std::string& text);
// A number as Turtle writes it: an integer, or a decimal with a point.
std::string TurtleNumber(float value);

}  // namespace vorla::lv2
