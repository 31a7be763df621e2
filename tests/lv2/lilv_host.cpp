/*
 * Loads the plug-in bundle into one process-wide lilv world, finds a plug-in by its
 * "urn:vorla:lv2:" URI and instantiates it with a URID map and block-length options. LilvHost owns
 * one buffer per port and connects each port to it before any run. Tests write controls and
 * signals through the references and pointers it hands out, and queue MIDI notes and panel
 * messages. Run packs those queues into the atom inputs, runs the instance, then empties them, and
 * PanelOutput reads what the last run wrote. Presets come back through lilv state, whose callback
 * writes straight into the control values.
 */
#include "lilv_host.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>

#include "panel_message.h"

namespace vorla::test {

namespace {

// Capacity of each atom port's buffer. It is held as 8192 uint64_t words, so the sequence header
// and every event start on 8-byte boundaries as atoms need.
constexpr size_t kAtomBytes = 65536;

}  // namespace

// The static initializer builds the world once, on first use from any thread, and never frees it.
// Only the plug-ins' own bundle directory is loaded.
LilvWorld* World()
{
    static LilvWorld* world = [] {
        LilvWorld* w = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri(w, nullptr, VORLA_LV2_BUNDLE_DIR "/");
        lilv_world_load_bundle(w, bundle);
        lilv_node_free(bundle);
        return w;
    }();
    return world;
}

// Throws rather than returning null, so every caller can use the plug-in directly.
const LilvPlugin* PluginOf(const std::string& module)
{
    LilvWorld* world = World();
    LilvNode* uri = lilv_new_uri(world, ("urn:vorla:lv2:" + module).c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    if (plugin == nullptr) throw std::runtime_error("no plug-in for " + module);
    return plugin;
}

// Looks a URI up by linear search and returns its index plus one, so 0 never denotes a URI. The
// first URI mapped gets 1, the second 2. An unknown URI is appended, which may allocate.
LV2_URID LilvHost::MapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& uris = static_cast<LilvHost*>(handle)->m_uris;
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

LV2_URID LilvHost::Map(const char* uri) { return MapUri(this, uri); }

// Builds every port buffer before instantiating, and m_ports is never resized afterwards. The
// addresses handed to connect_port therefore stay valid for the host's lifetime. Audio ports hold
// kMaxFrames samples, and control ports start at lilv's default values.
LilvHost::LilvHost(const std::string& module, double sample_rate, int32_t nominal_block, bool with_map)
    : m_option_block(nominal_block)
{
    // Room for 64 URIs before the table must reallocate while mapping.
    m_uris.reserve(64);
    m_map = {this, &LilvHost::MapUri};
    LilvWorld* world = World();
    const LilvPlugin* plugin = PluginOf(module);

    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    m_ports.resize(count);
    std::vector<float> defaults(count, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        Port& p = m_ports[i];
        p.audio = lilv_port_is_a(plugin, port, audio);
        p.control = lilv_port_is_a(plugin, port, control);
        p.atom = lilv_port_is_a(plugin, port, atom);
        p.input = lilv_port_is_a(plugin, port, input);
        p.value = defaults[i];
        if (p.audio) p.samples.assign(kMaxFrames, 0.0f);
        if (p.atom) p.atoms.assign(kAtomBytes / sizeof(uint64_t), 0);
        m_index[lilv_node_as_string(lilv_port_get_symbol(plugin, port))] = i;
    }
    for (LilvNode* node : {audio, control, atom, input}) lilv_node_free(node);

    const LV2_URID atom_int = Map(LV2_ATOM__Int);
    const int32_t block = nominal_block;
    // Both the nominal and the maximum block length are set to nominal_block. A zeroed option ends
    // the array.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), atom_int, &block},
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), atom_int, &block},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    const LV2_Feature map_feature{LV2_URID__map, &m_map};
    const LV2_Feature options_feature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
    std::vector<const LV2_Feature*> features;
    if (with_map) features.push_back(&map_feature);
    // Options are keyed by URIDs, so they are only offered together with the map. A nominal_block
    // of 0 or less offers no options at all.
    if (with_map && nominal_block > 0) features.push_back(&options_feature);
    features.push_back(nullptr);
    // The feature and option arrays are locals, so they live only for this call.
    m_instance = lilv_plugin_instantiate(plugin, sample_rate, features.data());
    if (m_instance == nullptr) throw std::runtime_error("cannot instantiate " + module);
    // Control ports point at Port::value, so writing through Control() reaches the plug-in with no
    // copy.
    for (uint32_t i = 0; i < count; ++i) {
        Port& p = m_ports[i];
        void* data = p.audio  ? static_cast<void*>(p.samples.data())
                     : p.atom ? static_cast<void*>(p.atoms.data())
                              : static_cast<void*>(&p.value);
        lilv_instance_connect_port(m_instance, i, data);
    }
    // Every URID the runs need, mapped now: mapping may allocate.
    Map(LV2_ATOM__Sequence);
    Map(LV2_MIDI__MidiEvent);
    Map(VORLA_LV2_PANEL_MESSAGE);
}

// Deactivates only if Activate ran without a later Deactivate, tracked through m_active.
LilvHost::~LilvHost()
{
    if (m_active) lilv_instance_deactivate(m_instance);
    lilv_instance_free(m_instance);
}

// Loads each related preset resource so its label can be read. A preset without a label gets an
// empty name.
std::vector<LilvHost::Preset> LilvHost::PresetsOf(const std::string& module)
{
    LilvWorld* world = World();
    LilvNode* preset_class = lilv_new_uri(world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world, LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related(PluginOf(module), preset_class);
    std::vector<Preset> presets;
    LILV_FOREACH(nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get(related, i);
        lilv_world_load_resource(world, preset);
        LilvNode* text = lilv_world_get(world, preset, label, nullptr);
        presets.push_back({lilv_node_as_uri(preset), text != nullptr ? lilv_node_as_string(text) : ""});
        lilv_node_free(text);
    }
    lilv_nodes_free(related);
    lilv_node_free(label);
    lilv_node_free(preset_class);
    return presets;
}

// Restore callback. It accepts Float, Double, Int and Bool values of the matching size and
// converts each to the port's float. Only the first problem is kept: a symbol that is not a
// control input, or any other type or size. That case leaves the control untouched. Mapping these
// type URIs here may add them to the table.
void LilvHost::SetPortValue(const char* symbol, void* user_data, const void* value, uint32_t size, uint32_t type)
{
    auto& host = *static_cast<LilvHost*>(user_data);
    const auto found = host.m_index.find(symbol);
    if (found == host.m_index.end() || !host.m_ports[found->second].control || !host.m_ports[found->second].input) {
        if (host.m_restore_error.empty()) host.m_restore_error = std::string("no control input ") + symbol;
        return;
    }
    float& control = host.m_ports[found->second].value;
    if (type == host.Map(LV2_ATOM__Float) && size == sizeof(float)) {
        std::memcpy(&control, value, sizeof control);
        ++host.m_restored;
    } else if (type == host.Map(LV2_ATOM__Double) && size == sizeof(double)) {
        double number = 0.0;
        std::memcpy(&number, value, sizeof number);
        control = static_cast<float>(number);
        ++host.m_restored;
    } else if ((type == host.Map(LV2_ATOM__Int) || type == host.Map(LV2_ATOM__Bool)) && size == sizeof(int32_t)) {
        int32_t number = 0;
        std::memcpy(&number, value, sizeof number);
        control = static_cast<float>(number);
        ++host.m_restored;
    } else if (host.m_restore_error.empty()) {
        host.m_restore_error = std::string("a value of an unknown type for ") + symbol;
    }
}

// Throws if lilv finds no state, if the callback recorded an error, or if the preset set no port
// at all. A preset whose only value is a string therefore fails with "a value of an unknown type".
void LilvHost::ApplyPreset(const std::string& uri)
{
    LilvWorld* world = World();
    LilvNode* preset = lilv_new_uri(world, uri.c_str());
    lilv_world_load_resource(world, preset);
    LilvState* state = lilv_state_new_from_world(world, &m_map, preset);
    lilv_node_free(preset);
    if (state == nullptr) throw std::runtime_error("lilv finds no preset " + uri);
    m_restore_error.clear();
    const LV2_Feature map_feature{LV2_URID__map, &m_map};
    const LV2_Feature* features[] = {&map_feature, nullptr};
    // Reset before restoring, so the "sets no port" check counts only this preset.
    m_restored = 0;
    lilv_state_restore(state, m_instance, &LilvHost::SetPortValue, this, 0, features);
    lilv_state_free(state);
    if (m_restore_error.empty() && m_restored == 0) m_restore_error = "sets no port";
    if (!m_restore_error.empty()) throw std::runtime_error("preset " + uri + ": " + m_restore_error);
}

void LilvHost::Activate()
{
    lilv_instance_activate(m_instance);
    m_active = true;
}

void LilvHost::Deactivate()
{
    lilv_instance_deactivate(m_instance);
    m_active = false;
}

uint32_t LilvHost::Index(const std::string& symbol) const
{
    const auto found = m_index.find(symbol);
    if (found == m_index.end()) throw std::runtime_error("no port " + symbol);
    return found->second;
}

float& LilvHost::Control(const std::string& symbol) { return m_ports[Index(symbol)].value; }
// Follows shared_with to the owning port's buffer. Signal and Output on a sharing port then see
// the same memory the plug-in was connected to.
float* LilvHost::Samples(uint32_t index)
{
    Port& port = m_ports[index];
    return port.shared_with >= 0 ? m_ports[static_cast<size_t>(port.shared_with)].samples.data() : port.samples.data();
}

float* LilvHost::Signal(const std::string& symbol) { return Samples(Index(symbol)); }
const float* LilvHost::Output(const std::string& symbol) const
{
    return const_cast<LilvHost*>(this)->Samples(Index(symbol));
}

std::vector<std::string> LilvHost::ControlInputs() const
{
    std::vector<std::string> symbols;
    for (const auto& [symbol, index] : m_index)
        if (m_ports[index].control && m_ports[index].input) symbols.push_back(symbol);
    return symbols;
}

std::vector<std::string> LilvHost::SignalInputs() const
{
    std::vector<std::string> symbols;
    for (const auto& [symbol, index] : m_index)
        if (m_ports[index].audio && m_ports[index].input) symbols.push_back(symbol);
    return symbols;
}

std::vector<std::string> LilvHost::AudioOutputs() const
{
    std::vector<std::string> symbols;
    for (const auto& [symbol, index] : m_index)
        if (m_ports[index].audio && !m_ports[index].input) symbols.push_back(symbol);
    return symbols;
}

// The port's own buffer stays allocated, but the plug-in now holds a null pointer for it.
void LilvHost::Disconnect(const std::string& symbol) { lilv_instance_connect_port(m_instance, Index(symbol), nullptr); }

// The target must itself own its buffer, which keeps sharing one level deep so Samples needs a
// single lookup.
void LilvHost::ShareBuffer(const std::string& symbol, const std::string& with)
{
    const uint32_t index = Index(symbol);
    const uint32_t other = Index(with);
    if (!m_ports[index].audio || !m_ports[other].audio || m_ports[other].shared_with >= 0)
        throw std::runtime_error("cannot connect " + symbol + " to the buffer of " + with);
    m_ports[index].shared_with = static_cast<int32_t>(other);
    lilv_instance_connect_port(m_instance, index, m_ports[other].samples.data());
}

// The frame is stored as given, even when negative or past the run. Notes are written in queue
// order, unsorted.
void LilvHost::Note(int64_t frame, std::vector<uint8_t> bytes) { m_notes.emplace_back(frame, std::move(bytes)); }

// Body: the tag's four bytes in native order, then the payload.
void LilvHost::PanelMessage(int64_t frame, uint32_t tag, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> body(sizeof tag);
    std::memcpy(body.data(), &tag, sizeof tag);
    body.insert(body.end(), bytes.begin(), bytes.end());
    m_panel_messages.emplace_back(frame, std::move(body));
}

// Starts the sequence with only its 8-byte body header. Each event is placed at the padded end of
// the previous one. A 3-byte MIDI event takes 16 + 3 = 19 bytes, padded to 24, so the first one
// sits 16 bytes in and leaves atom.size at 32. Once an event would overflow kAtomBytes, it and
// every later event are dropped.
void LilvHost::WriteSequence(Port& port, const std::vector<std::pair<int64_t, std::vector<uint8_t>>>& events,
                             LV2_URID type)
{
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(port.atoms.data());
    sequence->atom.type = Map(LV2_ATOM__Sequence);
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->body.unit = 0;
    sequence->body.pad = 0;
    for (const auto& [frame, bytes] : events) {
        const uint32_t size = static_cast<uint32_t>(sizeof(LV2_Atom_Event) + bytes.size());
        if (sequence->atom.size + lv2_atom_pad_size(size) + sizeof(LV2_Atom) > kAtomBytes) break;
        auto* at = reinterpret_cast<uint8_t*>(sequence) + sizeof(LV2_Atom) + lv2_atom_pad_size(sequence->atom.size);
        auto* event = reinterpret_cast<LV2_Atom_Event*>(at);
        event->time.frames = frame;
        event->body.size = static_cast<uint32_t>(bytes.size());
        event->body.type = type;
        if (!bytes.empty()) std::memcpy(at + sizeof(LV2_Atom_Event), bytes.data(), bytes.size());
        sequence->atom.size += lv2_atom_pad_size(size);
    }
}

// Output atom ports get type 0 and, in size, the room the plug-in may fill: m_panel_room, capped
// at the buffer less its header. The panel input gets the queued panel messages. Every other atom
// input receives the same queued notes. Both queues are cleared after the run, so each message
// reaches exactly one run and its frames count from that run's start.
void LilvHost::Run(uint32_t frames)
{
    if (frames > kMaxFrames) throw std::runtime_error("run longer than the host's buffers");
    for (auto& [symbol, index] : m_index) {
        Port& port = m_ports[index];
        if (!port.atom) continue;
        if (!port.input) {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(port.atoms.data());
            sequence->atom.type = 0;
            sequence->atom.size = std::min<uint32_t>(m_panel_room, kAtomBytes - sizeof(LV2_Atom));
        } else if (symbol == VORLA_LV2_PANEL_IN_SYMBOL) {
            WriteSequence(port, m_panel_messages, Map(VORLA_LV2_PANEL_MESSAGE));
        } else {
            WriteSequence(port, m_notes, Map(LV2_MIDI__MidiEvent));
        }
    }
    lilv_instance_run(m_instance, frames);
    m_notes.clear();
    m_panel_messages.clear();
}

// Valid after Run. Index throws if the plug-in has no panel output. An event shorter than a tag
// keeps tag 0 and empty bytes.
std::vector<LilvHost::Message> LilvHost::PanelOutput() const
{
    std::vector<Message> messages;
    const auto* sequence =
        reinterpret_cast<const LV2_Atom_Sequence*>(m_ports[Index(VORLA_LV2_PANEL_OUT_SYMBOL)].atoms.data());
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        const auto* body = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
        Message message{event->time.frames, 0, {}};
        if (event->body.size >= sizeof message.tag) {
            std::memcpy(&message.tag, body, sizeof message.tag);
            message.bytes.assign(body + sizeof message.tag, body + event->body.size);
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

}  // namespace vorla::test
