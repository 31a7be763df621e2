// The bundle's descriptions as an LV2 host reads them (through lilv): each
// plug-in's classes, version, licence, maintainer and one-line description;
// every port's symbol as sessions saved before knew it, a readable name and a
// description; units, hints and groups where declared.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lilv_host.h"

namespace {

// The rdf:type predicate, read through Values and ValueOf to get a plug-in's classes and a port
// group's type.
constexpr const char* kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
constexpr const char* kRdfsComment = "http://www.w3.org/2000/01/rdf-schema#comment";
// A namespace prefix, not a property by itself: the tests append a local name such as "license" or
// "name" to form the predicate.
constexpr const char* kDoap = "http://usefulinc.com/ns/doap#";

using vorla::test::PluginOf;
using vorla::test::World;

// A node made from a URI, freed with the object.
class Uri {
public:
    // The node belongs to the shared World() and is freed by the destructor.
    explicit Uri(const std::string& uri) : m_node(lilv_new_uri(World(), uri.c_str())) {}
    ~Uri() { lilv_node_free(m_node); }
    // Copying is deleted so that each node is freed exactly once.
    Uri(const Uri&) = delete;
    Uri& operator=(const Uri&) = delete;
    // Lends the node without giving up ownership, so the pointer is valid only while this Uri
    // lives.
    const LilvNode* operator*() const { return m_node; }

private:
    LilvNode* m_node;
};

// Every value of a property of a plug-in, as strings.
std::set<std::string> Values(const LilvPlugin* plugin, const std::string& property)
{
    // The predicate must stay alive until the query below has finished with it, so it lives for
    // the whole function.
    const Uri predicate(property);
    // A set drops duplicate values and sorts the rest, so callers compare against sets and order
    // does not matter.
    std::set<std::string> values;
    LilvNodes* nodes = lilv_plugin_get_value(plugin, *predicate);
    LILV_FOREACH(nodes, i, nodes)
    values.insert(lilv_node_as_string(lilv_nodes_get(nodes, i)));
    lilv_nodes_free(nodes);
    return values;
}

// The one value of a property of a node (subject), or "".
std::string ValueOf(const LilvNode* subject, const std::string& property)
{
    const Uri predicate(property);
    // Takes the first matching value. Any further values are ignored, and a missing property reads
    // the same as an empty one.
    LilvNode* value = lilv_world_get(World(), subject, *predicate, nullptr);
    std::string text = value != nullptr ? lilv_node_as_string(value) : "";
    lilv_node_free(value);
    return text;
}

// One port as a host reads it.
struct PortInfo {
    std::string symbol;
    std::string name;
    std::string comment;
    std::set<std::string> properties;
    std::string unit;
    std::string group;
    bool control = false;
    float default_value = NAN;
    float minimum = NAN;
    float maximum = NAN;
};

// Ports are read in index order, so position i of the result is port index i. The symbol test
// relies on this when it compares lists.
std::vector<PortInfo> PortsOf(const LilvPlugin* plugin)
{
    const Uri comment(kRdfsComment);
    const Uri unit(LV2_UNITS__unit);
    const Uri group(LV2_PORT_GROUPS__group);
    const Uri control(LV2_CORE__ControlPort);
    std::vector<PortInfo> ports;
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    // Each vector holds one slot per port, so lilv can fill the minimum, maximum and default of
    // every port in a single call.
    std::vector<float> minimum(count), maximum(count), defaults(count);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        PortInfo info;
        info.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        LilvNode* name = lilv_port_get_name(plugin, port);
        info.name = name != nullptr ? lilv_node_as_string(name) : "";
        lilv_node_free(name);
        // Returns the first value of a port property as a string, or "" when the port has none;
        // any extra values are ignored.
        const auto first = [&](const Uri& predicate) {
            LilvNodes* nodes = lilv_port_get_value(plugin, port, *predicate);
            std::string value =
                nodes != nullptr && lilv_nodes_size(nodes) > 0 ? lilv_node_as_string(lilv_nodes_get_first(nodes)) : "";
            lilv_nodes_free(nodes);
            return value;
        };
        info.comment = first(comment);
        info.unit = first(unit);
        info.group = first(group);
        // Properties such as logarithmic, integer or causesArtifacts are kept as full URIs, so
        // they can be compared with the LV2 header macros.
        LilvNodes* properties = lilv_port_get_properties(plugin, port);
        LILV_FOREACH(nodes, p, properties)
        info.properties.insert(lilv_node_as_string(lilv_nodes_get(properties, p)));
        lilv_nodes_free(properties);
        info.control = lilv_port_is_a(plugin, port, *control);
        info.default_value = defaults[i];
        info.minimum = minimum[i];
        info.maximum = maximum[i];
        ports.push_back(info);
    }
    return ports;
}

// Returns a pointer into the given vector, valid only while that vector lives. Returns null when
// no port has the symbol, and the first port found when several share it.
const PortInfo* Find(const std::vector<PortInfo>& ports, const std::string& symbol)
{
    for (const PortInfo& port : ports)
        if (port.symbol == symbol) return &port;
    return nullptr;
}

// The port symbols of every plug-in as released before the ports had names:
// saved sessions and patches refer to these, in this order (the port indexes).
const std::map<std::string, std::vector<std::string>> kReleasedSymbols = {
    {"ovenda",
     {"gate", "gate_signal", "a", "a_signal", "d", "d_signal", "s", "s_signal", "r", "r_signal", "amp", "amp_signal",
      "out", "midi_in"}},
    {"morvet",
     {"gate", "gate_signal", "a", "a_signal", "d", "d_signal", "s", "s_signal", "r", "r_signal", "amp", "amp_signal",
      "curve_a", "curve_a_signal", "curve_d", "curve_d_signal", "mode", "out", "midi_in"}},
    {"durvane", {"time", "time_signal", "osc_pitch", "pitch_mode", "time_mode"}},
    {"vimbel",
     {"sync", "sync_signal", "rate", "rate_signal", "phase", "phase_signal", "mod", "mod_signal", "amt", "amt_signal",
      "contour", "out"}},
    {"ruzoduru", {"gate",     "gate_signal",     "pitch",    "pitch_signal",    "m_index", "m_index_signal",
                  "m_scale",  "m_scale_signal",  "m_log",    "m_log_signal",    "m_amt",   "m_amt_signal",
                  "ph_index", "ph_index_signal", "ph_scale", "ph_scale_signal", "ph_log",  "ph_log_signal",
                  "ph_amt",   "ph_amt_signal",   "f_index",  "f_index_signal",  "f_scale", "f_scale_signal",
                  "f_log",    "f_log_signal",    "f_amt",    "f_amt_signal",    "c_index", "c_index_signal",
                  "c_scale",  "c_scale_signal",  "c_log",    "c_log_signal",    "c_amt",   "c_amt_signal",
                  "ph_rate",  "ph_rate_signal",  "f",        "f_signal",        "q",       "q_signal",
                  "filter",   "window",          "overlap",  "partials",        "keep_f0", "series",
                  "voices",   "out_1",           "out_2",    "midi_in"}},
    {"koptra", {"signal_a", "signal_a_signal", "signal_b", "signal_b_signal", "panel_in", "panel_out"}},
};
// The ports added since, after the released ones: koptra's outputs that pass
// its signals on.
const std::map<std::string, std::vector<std::string>> kAddedSymbols = {
    {"koptra", {"signal_a_out", "signal_b_out"}},
};

// Each plug-in's classes besides lv2:Plugin.
const std::map<std::string, std::set<std::string>> kClasses = {
    {"ovenda", {LV2_CORE__InstrumentPlugin}},         {"morvet", {LV2_CORE__InstrumentPlugin}},
    {"ruzoduru", {LV2_CORE__InstrumentPlugin}},       {"vimbel", {LV2_CORE__OscillatorPlugin}},
    {"durvane", {LV2_CORE__ConverterPlugin}},         {"koptra", {LV2_CORE__AnalyserPlugin}},
    {"ruzoduru-voice", {LV2_CORE__InstrumentPlugin}},
};

TEST(Lv2Description, ClassesAndSymbolsOfEveryPlugin)
{
    // Requires the bundle to hold exactly as many plug-ins as kClasses lists, which is seven.
    ASSERT_EQ(lilv_plugins_size(lilv_world_get_all_plugins(World())), kClasses.size());
    for (const auto& [module, expected] : kClasses) {
        const LilvPlugin* plugin = PluginOf(module);
        ASSERT_NE(plugin, nullptr) << module;
        std::set<std::string> classes = Values(plugin, kRdfType);
        // erase returns 1 only when lv2:Plugin was present. What remains must then equal the
        // expected set exactly, so an extra class also fails.
        EXPECT_EQ(classes.erase(LV2_CORE__Plugin), 1u) << module;
        EXPECT_EQ(classes, expected) << module;
    }
    for (const auto& [module, released] : kReleasedSymbols) {
        const LilvPlugin* plugin = PluginOf(module);
        ASSERT_NE(plugin, nullptr) << module;
        // The expected list is the released symbols followed by the added ones. For koptra that is
        // 6 + 2 = 8 ports, with signal_a_out at index 6.
        std::vector<std::string> symbols = released;
        if (kAddedSymbols.count(module) != 0)
            symbols.insert(symbols.end(), kAddedSymbols.at(module).begin(), kAddedSymbols.at(module).end());
        std::vector<std::string> now;
        for (const PortInfo& port : PortsOf(plugin)) now.push_back(port.symbol);
        // Comparing vectors checks the count and order of the ports as well as their symbols.
        EXPECT_EQ(now, symbols) << module << ": port symbols or their order changed";
    }
}

// Every port reads as words: a name that is not the bare symbol (longer than
// a terse one), "<name> signal" for a knob's signal port (in the knob's group,
// unless it is a main input), and a description.
TEST(Lv2Description, EveryPortHasANameAndADescription)
{
    // This loop iterates kClasses, so ruzoduru-voice is checked here even though it has no entry
    // among the released symbols.
    for (const auto& [module, classes] : kClasses) {
        const std::vector<PortInfo> ports = PortsOf(PluginOf(module));
        for (const PortInfo& port : ports) {
            const std::string where = module + ":" + port.symbol;
            EXPECT_FALSE(port.name.empty()) << where;
            EXPECT_NE(port.name, port.symbol) << where;
            // Symbols of three characters or fewer need a longer name. For example, "a" needs a
            // name of at least two characters.
            if (port.symbol.size() <= 3) {
                EXPECT_GT(port.name.size(), port.symbol.size()) << where;
            }
            // A description must be longer than 10 characters.
            EXPECT_GT(port.comment.size(), 10u) << where;
            const std::string suffix = "_signal";
            // The size test skips a symbol that is nothing but "_signal". For "curve_a_signal" the
            // knob is "curve_a", and the name must be the knob's name plus " signal".
            if (port.symbol.size() > suffix.size() && port.symbol.ends_with(suffix)) {
                const PortInfo* knob = Find(ports, port.symbol.substr(0, port.symbol.size() - suffix.size()));
                ASSERT_NE(knob, nullptr) << where;
                EXPECT_EQ(port.name, knob->name + " signal") << where;
                // (The main input group holds the audio inputs alone.)
                if (!port.group.ends_with("#main_in")) {
                    EXPECT_EQ(port.group, knob->group) << where;
                }
            }
        }
    }
}

// Units only where a knob counts in one, hints that fit, and the envelopes'
// amplitude below full scale.
TEST(Lv2Description, UnitsHintsAndDefaults)
{
    // These three ports are the only ones expected to carry a unit; every other checked port must
    // have an empty unit.
    const std::map<std::pair<std::string, std::string>, std::string> units = {
        {{"ruzoduru", "pitch"}, LV2_UNITS__oct},
        {{"ruzoduru", "f"}, LV2_UNITS__oct},
        {{"vimbel", "rate"}, LV2_UNITS__oct},
    };
    // causesArtifacts must be on exactly these two ports. Each side of the check below is a count
    // of 0 or 1.
    const std::set<std::pair<std::string, std::string>> artifacts = {{"ruzoduru", "window"}, {"ruzoduru", "overlap"}};
    // This loop iterates the released-symbols map, so ruzoduru-voice is not covered by these
    // checks.
    for (const auto& [module, symbols] : kReleasedSymbols) {
        for (const PortInfo& port : PortsOf(PluginOf(module))) {
            const std::string where = module + ":" + port.symbol;
            const auto unit = units.find({module, port.symbol});
            EXPECT_EQ(port.unit, unit != units.end() ? unit->second : "") << where;
            EXPECT_EQ(port.properties.count(LV2_PORT_PROPS__causesArtifacts), artifacts.count({module, port.symbol}))
                << where;
            // LV2 allows a logarithmic scale only between bounds of one sign.
            if (port.properties.count(LV2_PORT_PROPS__logarithmic) != 0) {
                // A positive product means both bounds have the same sign and neither is zero.
                // Bounds of 0.01 and 10 give 0.1 and pass; a minimum of 0 gives 0 and fails, and
                // so does a NaN bound.
                EXPECT_GT(port.minimum * port.maximum, 0.0f) << where;
            }
            // Any port with enumeration must also carry the integer property.
            if (port.properties.count(LV2_CORE__enumeration) != 0) {
                EXPECT_EQ(port.properties.count(LV2_CORE__integer), 1u) << where;
            }
        }
    }
    for (const char* module : {"ovenda", "morvet"}) {
        const std::vector<PortInfo> ports = PortsOf(PluginOf(module));
        ASSERT_NE(Find(ports, "amp"), nullptr);
        // The default amp value must be exactly 9.0.
        EXPECT_EQ(Find(ports, "amp")->default_value, 9.0f) << module << ": the loudest note must peak below 0 dBFS";
    }
}

// ruzoduru's quartets: each one group of its four knobs and their signals.
TEST(Lv2Description, RuzoduruQuartetsAreGroups)
{
    const std::vector<PortInfo> ports = PortsOf(PluginOf("ruzoduru"));
    std::set<std::string> groups;
    for (const char* quartet : {"m", "ph", "f", "c"}) {
        // Each quartet's group is taken from its _index port. Its eight ports (four knobs and
        // their four signals) must all share that group.
        const std::string group = Find(ports, std::string(quartet) + "_index")->group;
        ASSERT_FALSE(group.empty()) << quartet;
        groups.insert(group);
        for (const char* member : {"_index", "_scale", "_log", "_amt"})
            for (const char* kind : {"", "_signal"}) {
                const std::string symbol = std::string(quartet) + member + kind;
                EXPECT_EQ(Find(ports, symbol)->group, group) << symbol;
            }
        // The group URI becomes a node so the world can be asked for the group's own symbol, name
        // and type.
        const Uri node(group);
        EXPECT_FALSE(ValueOf(*node, LV2_CORE__symbol).empty()) << group;
        EXPECT_FALSE(ValueOf(*node, LV2_CORE__name).empty()) << group;
        // ValueOf reads only the first type, so the check holds when InputGroup is the group's
        // first or only type.
        EXPECT_EQ(ValueOf(*node, kRdfType), LV2_PORT_GROUPS__InputGroup) << group;
    }
    // Four distinct groups means no two quartets share one.
    EXPECT_EQ(groups.size(), 4u);
}

// Version, licence, maintainer, project and a one-line description.
TEST(Lv2Description, ProjectMetadata)
{
    int major = 0, minor = 0, patch = 0;
    // All three numbers must parse, otherwise the version arithmetic below would use zeros.
    ASSERT_EQ(std::sscanf(VORLA_PROJECT_VERSION, "%d.%d.%d", &major, &minor, &patch), 3);
    // VORLA_SOURCE_DIR is joined to the path as a string literal at compile time.
    std::ifstream license(VORLA_SOURCE_DIR "/LICENSE");
    std::string first_line;
    std::getline(license, first_line);
    ASSERT_EQ(first_line, "MIT License") << "the descriptions name the MIT licence";
    for (const auto& [module, symbols] : kReleasedSymbols) {
        const LilvPlugin* plugin = PluginOf(module);
        const std::set<std::string> minor_version = Values(plugin, LV2_CORE__minorVersion);
        const std::set<std::string> micro_version = Values(plugin, LV2_CORE__microVersion);
        // A release: both even, the minor one not 0 (LV2's development marks).
        EXPECT_EQ(minor_version, std::set<std::string>{std::to_string(2 * (100 * major + minor))}) << module;
        EXPECT_EQ(micro_version, std::set<std::string>{std::to_string(2 * patch)}) << module;
        EXPECT_EQ(Values(plugin, std::string(kDoap) + "license"),
                  std::set<std::string>{"http://opensource.org/licenses/MIT"})
            << module;
        // The author node is owned by the caller and freed once it has been checked.
        LilvNode* author = lilv_plugin_get_author_name(plugin);
        ASSERT_NE(author, nullptr) << module;
        EXPECT_EQ(std::string(lilv_node_as_string(author)), "The Vorla modules developers") << module;
        lilv_node_free(author);
        LilvNode* project = lilv_plugin_get_project(plugin);
        ASSERT_NE(project, nullptr) << module;
        EXPECT_EQ(ValueOf(project, std::string(kDoap) + "name"), "Vorla modules") << module;
        lilv_node_free(project);
        const std::set<std::string> comments = Values(plugin, kRdfsComment);
        // Exactly one rdfs:comment is allowed. It must be longer than 40 characters and contain no
        // line break.
        ASSERT_EQ(comments.size(), 1u) << module;
        const std::string& comment = *comments.begin();
        EXPECT_GT(comment.size(), 40u) << module;
        EXPECT_EQ(comment.find('\n'), std::string::npos) << module;
    }
}

}  // namespace
