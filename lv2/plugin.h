// Plugin: one LV2 plug-in instance that drives one object of its module
// library through the substitute host library, as the host application does.
//
// This is the LV2 side: the host's features (URID map, block length options),
// the ports as the host connects them (laid out by port_map.h), the settings
// (list and flag ports), the panel message ports and the run loop. Each run:
// panel messages from panel_in go to the module first; settings that moved
// are told; then the run is cut into pieces of at most the block size the
// module was opened for, and for each piece the notes' segments are collected
// (note_segments.h), the inputs are fed (input_feeder.h) and the module runs
// the piece, split around its events, writing its outputs straight into the
// output ports where it can (a sleeping module's outputs hold their last
// sample); then the through outputs pass their signal ports' piece on.
//
// Instances: every plug-in instance loads a private copy of its module
// library, so that no global of a module (such as ovenda's shared
// anti-denormal value) is shared between instances: each behaves exactly as
// its module alone in a host of its own, whichever threads the host runs the
// instances on and however their runs interleave.
//
// The clock: the module's clock counts from 0 at every activation in 64 bits;
// the module sees its low 32 bits (module_instance.h), so notes, input
// statuses and panel messages keep their samples past the 32-bit wrap.
//
// Panel messages: a message the host's panel_out buffer has no room for
// waits in a queue made at instantiate time and goes out, in order, at the
// start of the next run with room (panel_queue.h).
//
// Threading: the LV2 classes of the call that makes each call.
//   Instantiate time (instantiate, activate, deactivate, cleanup): may
//     allocate; never while a run is in progress.
//   Run time (connect_port, run): allocates nothing, takes no lock, touches no
//     file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "atom_sequence.h"
#include "input_feeder.h"
#include "module_instance.h"
#include "module_library.h"
#include "note_segments.h"
#include "panel_queue.h"
#include "port_map.h"

namespace vorla::lv2 {

// The block size a module is opened for when the host names none (samples).
inline constexpr int32_t VORLA_LV2_DEFAULT_BLOCK = 1024;
// The largest block size a module is opened for; longer runs are cut.
inline constexpr int32_t VORLA_LV2_MAX_BLOCK = 8192;
// The room for panel messages waiting for the host's panel_out buffer (bytes;
// koptra's window takes 840).
inline constexpr size_t VORLA_LV2_PANEL_QUEUE_BYTES = 32768;

class Plugin {
public:
    // Instantiate time: loads `module` from the bundle and describes it. Throws
    // Lv2Error for a sample rate out of range, host::HostError when the module
    // library cannot be loaded or described.
    Plugin(const std::string& module, double sample_rate, const std::string& bundle_path,
           const LV2_Feature* const* features);
    // Instantiate time (cleanup).
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // Run time (connect_port): port `port` reads or writes `data` from the
    // next run on (an index past the ports is ignored).
    void ConnectPort(uint32_t port, void* data);
    // Instantiate time (activate): a new module object, opened: a fresh start,
    // whatever ran before. Throws host::HostError when the module cannot be
    // made; the plug-in then stays inactive.
    void Activate();
    // Run time: `frames` samples of every connected port (nothing while
    // inactive).
    void Run(uint32_t frames);
    // Instantiate time (deactivate): runs do nothing until the next Activate.
    void Deactivate();

    // Any time: the ports, and the block size the module is opened for.
    const PluginLayout& Layout() const { return m_layout; }
    int32_t BlockSize() const { return m_block_size; }

private:
    // A list or flag input of the module.
    struct Setting {
        int32_t pin;           // module pin
        int32_t port;          // control port index
        bool flag;             // a flag pin (8-bit variable) rather than a list pin
        int32_t value = 0;     // the value the module holds
        float control = 0.0f;  // the port value `value` was made from (compared bit for bit)
    };
    // An audio output of the module.
    struct Output {
        int32_t pin;                    // module pin
        int32_t port;                   // audio port index
        const float* buffer = nullptr;  // the module's own buffer for the pin (owned by the module object)
        bool lendable = false;          // the module can write into the port itself (else copied from `buffer`)
        float* lent_at = nullptr;       // the port samples the module writes instead of `buffer`, or null
    };

    // An audio output that passes a main input's signal port on unchanged.
    struct Through {
        int32_t source;  // signal port index
        int32_t port;    // audio output port index
    };

    // Instantiate time: the URIDs and the block size from the host's features.
    void ReadFeatures(const LV2_Feature* const* features);
    // Instantiate time: the settings, inputs, outputs and event ports of the layout.
    void TakePorts();

    // The value of a setting's port (its default while it is not connected).
    float SettingControl(const Setting& setting) const;
    // The module value of a setting whose port holds `control`.
    int32_t SettingValue(const Setting& setting, float control) const;
    // Run time: tells the module the settings whose ports moved.
    void UpdateSettings();
    // Run time: the through outputs' piece of `count` samples at `position`
    // (an unconnected signal port passes on silence). All sources are read
    // before any output is written, so that ports the host shares between
    // them pass on what the host gave.
    void PassThrough(uint32_t position, int32_t count);

    // Run time: the panel's messages of this run to the module; the module's
    // messages to the panel into the panel output sequence, after the ones
    // still queued from earlier runs.
    void StartPanelOutput();
    void DeliverPanelMessages();
    void OnPanelMessage(int32_t tag, const void* data, int32_t length);

    // Tests look at the module object a running plug-in drives.
    friend class PluginInspector;

    std::string m_module;
    double m_sample_rate;
    int32_t m_block_size = VORLA_LV2_DEFAULT_BLOCK;
    std::unique_ptr<host::ModuleLibrary> m_library;
    PluginLayout m_layout;
    std::vector<void*> m_connections;  // port buffers as the host connected them
    std::unique_ptr<host::ModuleInstance> m_instance;
    InputFeeder m_feeder{m_connections};
    NoteSegments m_notes;
    std::vector<Setting> m_settings;
    std::vector<Output> m_outputs;
    std::vector<Through> m_throughs;
    std::vector<float> m_through_samples;  // one block per through output: the sources of a piece
    int32_t m_midi_port = -1;
    int32_t m_panel_in_port = -1;
    int32_t m_panel_out_port = -1;

    // URIDs (0 without the host's URID map: atom ports are then ignored).
    LV2_URID m_atom_sequence = 0;
    LV2_URID m_midi_event = 0;
    LV2_URID m_panel_message = 0;

    // The run in progress: its first clock, and the panel output sequence.
    int64_t m_run_clock = 0;
    uint32_t m_run_frames = 0;
    SequenceWriter m_panel_out;  // the panel output sequence of the run
    PanelQueue m_panel_queue;    // messages waiting for room in panel_out
    bool m_active = false;
    // The clock a new module object starts at (0; tests start it near the wrap).
    int64_t m_start_clock = 0;
};

}  // namespace vorla::lv2
