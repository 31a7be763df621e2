// Driving a module through its LV2 plug-in, for the benchmarks: the bundle's
// binary opened with dlopen and its lv2_descriptor called directly, so that a
// run costs the plug-in's own work and nothing of a host library. The rig is
// the host: it offers the URID map and the block length (1024 samples), and
// connects every port to a buffer of its own.
//
// Ports are found through the same layout code the plug-in uses (port_map.h),
// from the bundle's copy of the module library.
//
// Threading: one thread; Run allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "module_instance.h"
#include "module_library.h"
#include "port_map.h"

namespace vorla::bench {

// The bundle's copy of a module library, loaded once for the whole run.
const host::ModuleLibrary& BundleLibrary(const std::string& module);

class Lv2Plugin {
public:
    // Instantiates urn:vorla:lv2:<module> from the build's bundle and connects
    // every port. Throws std::runtime_error when it cannot.
    explicit Lv2Plugin(const std::string& module);
    ~Lv2Plugin();
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    const lv2::PluginLayout& Layout() const { return m_layout; }
    // The value of a control port (knob, list or flag), read at the next run.
    float& Control(int32_t port) { return m_ports[static_cast<size_t>(port)].value; }
    // The buffer of an audio port (kBlock samples).
    float* Audio(int32_t port) { return m_ports[static_cast<size_t>(port)].samples.data(); }
    // The port of a module pin of a kind, or -1.
    int32_t PortOfPin(int32_t pin, lv2::PortKind kind) const;

    void Activate();
    // One run of `frames` (at most kBlock) with empty input sequences.
    void Run(uint32_t frames);

private:
    // One connected port: the buffer the plug-in reads or writes.
    struct Port {
        float value = 0.0f;           // control ports
        std::vector<float> samples;   // audio ports: kBlock samples
        std::vector<uint64_t> atoms;  // atom ports: an 8-byte aligned sequence
    };
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri);
    LV2_URID Map(const char* uri);

    void* m_binary = nullptr;                      // the dlopen handle of the bundle's binary
    const LV2_Descriptor* m_descriptor = nullptr;  // the module's descriptor (owned by the binary)
    LV2_Handle m_handle = nullptr;                 // the plug-in instance (owned here)
    bool m_active = false;                         // activated and not yet deactivated
    lv2::PluginLayout m_layout;                    // the module's ports, in index order
    std::vector<Port> m_ports;                     // one per port of m_layout
    std::vector<int32_t> m_panel_out_ports;        // atom output ports, reset before each run

    std::vector<std::string> m_uris;            // URID n is m_uris[n - 1]
    LV2_URID_Map m_map{};                       // the map feature's data
    int32_t m_block = 0;                        // the nominal block length offered
    std::vector<LV2_Options_Option> m_options;  // the block length option, then the end mark
    LV2_Feature m_map_feature{};                // the features offered at instantiation
    LV2_Feature m_options_feature{};
};

}  // namespace vorla::bench
