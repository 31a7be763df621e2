/*
 * Builds the Turtle text of an LV2 bundle from plug-in layouts. PluginTtl writes one plug-in's
 * description, and ManifestTtl writes the manifest that points each plug-in at the shared binary
 * and at its <module>.ttl. A description is the plug-in subject, then each port from WritePort as
 * a blank node in one lv2:port list, then every port group, the project node and, only when some
 * port is a panel port, the panel-message class. TurtleString and TurtleNumber turn each literal
 * into Turtle syntax. Lv2VersionOf maps a project version to the minor and micro numbers that
 * TtlOptions carries into every description.
 */
#include "ttl_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "lv2_error.h"
#include "panel_message.h"

namespace vorla::lv2 {

namespace {

// Written at the top of both the manifest and each description, so every prefixed name the writers
// use resolves in either file.
constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n";

// Room for several panel messages per run (a message is a few hundred bytes).
constexpr int kPanelOutBytes = 16384;

// Plain digits with no point, for integer ranges and scale point values; TurtleNumber would append
// ".0" and make them decimals.
std::string Integer(int32_t value) { return std::to_string(value); }

// All three values go through one formatter, so a list or flag port gets integers and a knob gets
// decimals. With integers the cast truncates toward zero, e.g. a default of 2.7 is written as 2.
void WriteControlRange(std::ostream& out, const PortDescription& port, bool integers)
{
    const auto number = [&](float value) {
        return integers ? Integer(static_cast<int32_t>(value)) : TurtleNumber(value);
    };
    out << "        lv2:default " << number(port.default_value) << " ;\n"
        << "        lv2:minimum " << number(port.minimum) << " ;\n"
        << "        lv2:maximum " << number(port.maximum) << " ;\n";
}

// A port group's URI: the plug-in's URI with the group's symbol as fragment.
std::string GroupUri(const PluginLayout& layout, const std::string& symbol) { return layout.uri + "#" + symbol; }

// Writes one port as a bracketed blank node without a trailing separator; PluginTtl adds " ," or "
// .". Every line inside ends in " ;", which Turtle accepts before the closing bracket. The first
// switch picks the rdf types from the kind. Comment, unit, properties and group are written only
// when non-empty, and unit and properties go out as they stand, so they must already be Turtle
// terms such as prefixed names. The second switch adds what each kind needs.
void WritePort(std::ostream& out, const PluginLayout& layout, const PortDescription& port, int32_t index)
{
    const char* classes = "";
    switch (port.kind) {
    case PortKind::kKnob:
    case PortKind::kList:
    case PortKind::kFlag:
        classes = "lv2:InputPort, lv2:ControlPort";
        break;
    case PortKind::kSignal:
        classes = "lv2:InputPort, lv2:AudioPort";
        break;
    // kThrough is described exactly like kOutput, as an audio output.
    case PortKind::kOutput:
    case PortKind::kThrough:
        classes = "lv2:OutputPort, lv2:AudioPort";
        break;
    case PortKind::kMidiIn:
    case PortKind::kPanelIn:
        classes = "lv2:InputPort, atom:AtomPort";
        break;
    case PortKind::kPanelOut:
        classes = "lv2:OutputPort, atom:AtomPort";
        break;
    }
    out << "    [\n"
        << "        a " << classes << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << TurtleString(port.symbol) << " ;\n"
        << "        lv2:name " << TurtleString(port.name) << " ;\n";
    if (!port.comment.empty()) out << "        rdfs:comment " << TurtleString(port.comment) << " ;\n";
    if (!port.unit.empty()) out << "        units:unit " << port.unit << " ;\n";
    if (!port.properties.empty()) out << "        lv2:portProperty " << port.properties << " ;\n";
    if (!port.group.empty()) out << "        pg:group <" << GroupUri(layout, port.group) << "> ;\n";
    switch (port.kind) {
    case PortKind::kKnob:
        WriteControlRange(out, port, false);
        break;
    case PortKind::kSignal:
        // A signal that is not the audio the module works on is a sidechain:
        // DAWs then do not feed a track's audio into it.
        out << "        lv2:portProperty lv2:connectionOptional" << (port.main_input ? "" : ", lv2:isSideChain")
            << " ;\n";
        break;
    case PortKind::kList:
        WriteControlRange(out, port, true);
        out << "        lv2:portProperty lv2:integer, lv2:enumeration ;\n";
        // Each entry becomes a [ rdfs:label ; rdf:value ] node. The first opens the lv2:scalePoint
        // predicate and the rest join its object list after a comma, so three entries give one
        // predicate with three objects, closed by the " ;" below.
        for (size_t i = 0; i < port.entries.size(); ++i)
            out << (i == 0 ? "        lv2:scalePoint " : ",\n            ") << "[ rdfs:label "
                << TurtleString(port.entries[i].label) << " ; rdf:value " << Integer(port.entries[i].value) << " ]";
        out << " ;\n";
        break;
    case PortKind::kFlag:
        WriteControlRange(out, port, true);
        out << "        lv2:portProperty lv2:toggled ;\n";
        break;
    case PortKind::kOutput:
    case PortKind::kThrough:
        break;
    // Atom inputs receive an atom sequence; connectionOptional lets a host leave MIDI and panel
    // ports unconnected.
    case PortKind::kMidiIn:
        out << "        atom:bufferType atom:Sequence ;\n"
            << "        atom:supports midi:MidiEvent ;\n"
            << "        lv2:portProperty lv2:connectionOptional ;\n";
        break;
    case PortKind::kPanelIn:
        out << "        atom:bufferType atom:Sequence ;\n"
            << "        atom:supports <" VORLA_LV2_PANEL_MESSAGE "> ;\n"
            << "        lv2:portProperty lv2:connectionOptional ;\n";
        break;
    // rsz:minimumSize asks the host for a buffer of at least kPanelOutBytes bytes on this port.
    case PortKind::kPanelOut:
        out << "        atom:bufferType atom:Sequence ;\n"
            << "        atom:supports <" VORLA_LV2_PANEL_MESSAGE "> ;\n"
            << "        rsz:minimumSize " << kPanelOutBytes << " ;\n"
            << "        lv2:portProperty lv2:connectionOptional ;\n";
        break;
    }
    out << "    ]";
}

}  // namespace

// Puts a backslash before each backslash and double quote and drops every carriage return. Any
// newline switches to the triple-quoted form, which may hold raw newlines. Because quotes are
// escaped, text that ends in a quote cannot merge with the closing delimiter. Example: say "hi"
// becomes "say \"hi\"", and x CR LF y becomes """x LF y""".
std::string TurtleString(const std::string& text)
{
    const bool long_form = text.find('\n') != std::string::npos;
    std::string out = long_form ? "\"\"\"" : "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\r') continue;
        out += c;
    }
    out += long_form ? "\"\"\"" : "\"";
    return out;
}

// Non-finite values are written as 0.0. The loop tries 6 to 9 significant digits and keeps the
// first text that strtof reads back as the same float; 9 digits always round-trip a float, so the
// loop ends by then. Example: 0.1f already matches at 6 digits as "0.1". A value that prints
// without a point gets ".0" on its mantissa: 2 becomes "2.0", and 1e+10 becomes "1.0e+10", a
// Turtle double.
std::string TurtleNumber(float value)
{
    if (!std::isfinite(value)) value = 0.0f;
    char text[48];
    // The shortest text that reads back as the same float.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    std::string number = text;
    const size_t exponent = number.find('e');
    std::string mantissa = number.substr(0, exponent);
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    return exponent == std::string::npos ? mantissa : mantissa + "e" + number.substr(exponent + 1);
}

// The trailing %c catches extra text: "1.2.3" gives 3 conversions, while "1.2.3-rc" gives 4 and is
// refused. The upper bounds keep both doubled results inside int32_t. Example: "1.4.2" gives minor
// 2 x (100 x 1 + 4) = 208 and micro 4.
Lv2Version Lv2VersionOf(const std::string& project_version)
{
    int major = -1;
    int minor = -1;
    int patch = -1;
    char end = 0;
    if (std::sscanf(project_version.c_str(), "%d.%d.%d%c", &major, &minor, &patch, &end) != 3 || major < 0 ||
        minor < 0 || minor >= 100 || patch < 0 || major > 10000 || patch > 100000)
        throw Lv2Error("'" + project_version + "' is no version MAJOR.MINOR.PATCH (MINOR below 100)");
    return {2 * (100 * major + minor), 2 * patch};
}

// The plug-in node is one subject with " ;"-separated predicates, and the last port closes the
// statement with " .". The ui:ui link appears only for a non-empty ui_uri. Each port's lv2:index
// is its position in layout.ports.
std::string PluginTtl(const PluginLayout& layout, const std::string& ui_uri, const TtlOptions& options)
{
    std::ostringstream out;
    out << kPrefixes << "\n";
    out << "<" << layout.uri << ">\n"
        << "    a lv2:Plugin" << (layout.classes.empty() ? "" : ", " + layout.classes) << " ;\n"
        << "    doap:name " << TurtleString(layout.name) << " ;\n";
    if (!layout.description.empty()) out << "    rdfs:comment " << TurtleString(layout.description) << " ;\n";
    out << "    lv2:minorVersion " << options.version.minor << " ;\n"
        << "    lv2:microVersion " << options.version.micro << " ;\n"
        << "    lv2:project <" << VORLA_LV2_PROJECT_URI << "> ;\n"
        << "    doap:license <" << VORLA_LV2_LICENSE_URI << "> ;\n";
    if (!ui_uri.empty()) out << "    ui:ui <" << ui_uri << "> ;\n";
    out << "    lv2:optionalFeature lv2:hardRTCapable, urid:map, opts:options ;\n"
        << "    opts:supportedOption bufsz:nominalBlockLength, bufsz:maxBlockLength ;\n";
    // Only groups marked main get a pg:mainInput or pg:mainOutput link from the plug-in; every
    // group still gets its own node below.
    for (const PortGroup& group : layout.groups)
        if (group.main)
            out << "    pg:" << (group.output ? "mainOutput" : "mainInput") << " <" << GroupUri(layout, group.symbol)
                << "> ;\n";
    out << "    lv2:port\n";
    // Records whether any port is a panel port, so that the panel-message class is declared only
    // in descriptions that use it.
    bool panel_ports = false;
    for (size_t i = 0; i < layout.ports.size(); ++i) {
        WritePort(out, layout, layout.ports[i], static_cast<int32_t>(i));
        out << (i + 1 < layout.ports.size() ? " ,\n" : " .\n");
        const PortKind kind = layout.ports[i].kind;
        panel_ports = panel_ports || kind == PortKind::kPanelIn || kind == PortKind::kPanelOut;
    }
    // Group nodes follow the closed plug-in statement, and each URI comes from GroupUri, so it
    // matches the pg:group that WritePort gave the ports.
    for (const PortGroup& group : layout.groups)
        out << "\n<" << GroupUri(layout, group.symbol) << ">\n"
            << "    a " << (group.output ? "pg:OutputGroup" : "pg:InputGroup") << " ;\n"
            << "    lv2:symbol " << TurtleString(group.symbol) << " ;\n"
            << "    lv2:name " << TurtleString(group.name) << " .\n";
    // The project: its name, licence and maintainer (hosts show a plug-in's
    // author from its project's maintainer).
    out << "\n<" << VORLA_LV2_PROJECT_URI << ">\n"
        << "    a doap:Project ;\n"
        << "    doap:name " << TurtleString(VORLA_LV2_PROJECT_NAME) << " ;\n"
        << "    doap:license <" << VORLA_LV2_LICENSE_URI << "> ;\n"
        << "    doap:maintainer [\n"
        << "        a foaf:Organization ;\n"
        << "        foaf:name " << TurtleString(VORLA_LV2_MAINTAINER_NAME) << "\n"
        << "    ] .\n";
    // The atom type the panel ports carry, declared where they name it, so that
    // a host or validator reading the description knows it as an atom class.
    if (panel_ports)
        out << "\n<" VORLA_LV2_PANEL_MESSAGE ">\n"
            << "    a rdfs:Class ;\n"
            << "    rdfs:subClassOf atom:Atom ;\n"
            << "    rdfs:label \"panel message\" ;\n"
            << "    rdfs:comment \"A tagged message between a module and its panel: a 32-bit tag, then "
               "the message's bytes.\" .\n";
    return out.str();
}

// One statement per layout names the shared binary and <module>.ttl relative to the manifest, so
// each PluginTtl text must be saved under that name. manifest_tail is appended as given.
std::string ManifestTtl(const std::vector<PluginLayout>& layouts, const TtlOptions& options)
{
    std::ostringstream out;
    out << kPrefixes << "\n";
    for (const PluginLayout& layout : layouts)
        out << "<" << layout.uri << ">\n"
            << "    a lv2:Plugin ;\n"
            << "    lv2:binary <" << options.binary << "> ;\n"
            << "    rdfs:seeAlso <" << layout.module << ".ttl> .\n\n";
    out << options.manifest_tail;
    return out.str();
}

}  // namespace vorla::lv2
