/*
 * Hosts one module's LV2 plug-in without a host library. The constructor reads the port layout
 * from the bundle's module library and opens the shared LV2 binary. It picks the descriptor whose
 * URI matches the layout's, instantiates it with a URID map and a block-length option, and
 * connects each port to a buffer in m_ports. Activate must come before Run. The destructor
 * deactivates only an activated instance, then cleans it up. The map, the options and the block
 * value live in members because instantiate receives pointers to them.
 */
#include "lv2_rig.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <stdexcept>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include "rig.h"

namespace vorla::bench {

namespace {

// Room of an atom port's sequence: the runs here carry no events.
constexpr size_t kAtomBytes = 4096;

// The trailing slash lets file names be appended directly; the same string is passed to
// instantiate as the bundle path.
std::string BundlePath() { return std::string(VORLA_LV2_BUNDLE_DIR) + "/"; }

}  // namespace

const host::ModuleLibrary& BundleLibrary(const std::string& module)
{
    // Loaded on the first request for a name and kept for the program's life. The returned
    // reference stays valid as the map grows, since each library lives on the heap behind its
    // unique_ptr.
    static std::map<std::string, std::unique_ptr<host::ModuleLibrary>> libraries;
    auto& library = libraries[module];
    if (!library) library = std::make_unique<host::ModuleLibrary>(BundlePath() + module + VORLA_PLUGIN_SUFFIX);
    return *library;
}

LV2_URID Lv2Plugin::MapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<Lv2Plugin*>(handle)->Map(uri);
}

// Linear search, so a repeated URI gets its earlier id. Ids start at 1, leaving 0 unused: the
// first new URI maps to 1, the second to 2.
LV2_URID Lv2Plugin::Map(const char* uri)
{
    for (size_t i = 0; i < m_uris.size(); ++i)
        if (m_uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    m_uris.emplace_back(uri);
    return static_cast<LV2_URID>(m_uris.size());
}

Lv2Plugin::Lv2Plugin(const std::string& module)
{
    {
        // The instance exists only for LayoutOf to read the module's description, and it is
        // destroyed before the plug-in is instantiated.
        const host::ModuleInstance described(BundleLibrary(module));
        m_layout = lv2::LayoutOf(module, BundleLibrary(module), described);
    }
    const std::string binary = BundlePath() + "vorla_lv2" + VORLA_PLUGIN_SUFFIX;
    m_binary = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_binary == nullptr) throw std::runtime_error("cannot open " + binary);
    using DescriptorEntry = const LV2_Descriptor* (*)(uint32_t);
    const auto entry = reinterpret_cast<DescriptorEntry>(dlsym(m_binary, "lv2_descriptor"));
    for (uint32_t i = 0; entry != nullptr && m_descriptor == nullptr; ++i) {
        const LV2_Descriptor* descriptor = entry(i);
        if (descriptor == nullptr) break;
        if (m_layout.uri == descriptor->URI) m_descriptor = descriptor;
    }
    if (m_descriptor == nullptr) throw std::runtime_error("no descriptor for " + m_layout.uri);

    // The handle is this object, which cannot be copied or moved, so the pointer the plug-in gets
    // stays valid.
    m_map = {this, &Lv2Plugin::MapUri};
    m_block = kBlock;
    const LV2_URID atom_int = Map(LV2_ATOM__Int);
    // The all-zero option closes the list.
    m_options = {
        {LV2_OPTIONS_INSTANCE, 0, Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), atom_int, &m_block},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    m_map_feature = {LV2_URID__map, &m_map};
    m_options_feature = {LV2_OPTIONS__options, m_options.data()};
    // Null-terminated.
    const LV2_Feature* features[] = {&m_map_feature, &m_options_feature, nullptr};
    m_handle =
        m_descriptor->instantiate(m_descriptor, static_cast<double>(kSampleRate), BundlePath().c_str(), features);
    if (m_handle == nullptr) throw std::runtime_error("cannot instantiate " + m_layout.uri);

    const LV2_URID sequence_type = Map(LV2_ATOM__Sequence);
    m_ports.resize(m_layout.ports.size());
    for (size_t i = 0; i < m_ports.size(); ++i) {
        const lv2::PortDescription& description = m_layout.ports[i];
        Port& port = m_ports[i];
        // Control ports are connected to their single float; other kinds replace this below.
        void* data = &port.value;
        switch (description.kind) {
        case lv2::PortKind::kKnob:
        case lv2::PortKind::kList:
        case lv2::PortKind::kFlag:
            port.value = description.default_value;
            break;
        case lv2::PortKind::kSignal:
        case lv2::PortKind::kOutput:
        case lv2::PortKind::kThrough:
            port.samples.assign(static_cast<size_t>(kBlock), 0.0f);
            data = port.samples.data();
            break;
        case lv2::PortKind::kMidiIn:
        case lv2::PortKind::kPanelIn:
        case lv2::PortKind::kPanelOut: {
            // 4096 bytes as 512 eight-byte words, which keeps the sequence 8-byte aligned. A size
            // of just the body header makes the sequence empty.
            port.atoms.assign(kAtomBytes / sizeof(uint64_t), 0);
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(port.atoms.data());
            sequence->atom.type = sequence_type;
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            if (description.kind == lv2::PortKind::kPanelOut) m_panel_out_ports.push_back(static_cast<int32_t>(i));
            data = port.atoms.data();
            break;
        }
        }
        // m_ports is never resized after this loop, so these pointers into its vectors stay valid.
        m_descriptor->connect_port(m_handle, static_cast<uint32_t>(i), data);
    }
}

Lv2Plugin::~Lv2Plugin()
{
    if (m_active) m_descriptor->deactivate(m_handle);
    if (m_handle != nullptr) m_descriptor->cleanup(m_handle);
    // The binary stays loaded for the rest of the run: the next row opens it
    // again, and dlopen only counts the reference.
}

int32_t Lv2Plugin::PortOfPin(int32_t pin, lv2::PortKind kind) const
{
    for (size_t i = 0; i < m_layout.ports.size(); ++i)
        if (m_layout.ports[i].pin == pin && m_layout.ports[i].kind == kind) return static_cast<int32_t>(i);
    return -1;
}

void Lv2Plugin::Activate()
{
    m_descriptor->activate(m_handle);
    m_active = true;
}

void Lv2Plugin::Run(uint32_t frames)
{
    // An output sequence's size is its room, given anew before every run.
    for (int32_t index : m_panel_out_ports) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(m_ports[static_cast<size_t>(index)].atoms.data());
        // Room after the 8-byte atom header, 4088 bytes. It is reset because the plug-in may
        // overwrite the size with what it wrote.
        sequence->atom.size = static_cast<uint32_t>(kAtomBytes - sizeof(LV2_Atom));
    }
    m_descriptor->run(m_handle, frames);
}

}  // namespace vorla::bench
