// VoicePlugin: one LV2 plug-in that plays a ready-made voice (voice_layout.h):
// several modules, each driven by a Plugin of its own exactly as its
// single-module plug-in drives it (the same inputs, statuses derived from the
// data, MIDI notes, settings), patched together.
//
// Each run is cut into chunks of at most the block size the modules are opened
// for. For each chunk the stages run in the design's order: a stage's ports
// are connected to the host's ports at the chunk's position, to the outputs of
// the stages before it (its wired inputs get knob + signal + gain x feeding
// output, as in a patch) and to the chunk's MIDI events; then it runs the
// chunk. Last the amplifier multiplies the voice's outputs by the level and by
// the envelope's output. Every stage hears the same notes, so the envelope and
// the voice follow one keyboard.
//
// Threading: the LV2 classes of the call that makes each call.
//   Instantiate time (instantiate, activate, deactivate, cleanup): may
//     allocate; never while a run is in progress.
//   Run time (connect_port, run): allocates nothing, takes no lock, touches no
//     file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "plugin.h"
#include "voice_layout.h"

namespace vorla::lv2 {

// The room for one chunk's MIDI events when a run is cut (bytes); events
// beyond it in one chunk are dropped.
inline constexpr uint32_t VORLA_LV2_VOICE_EVENT_BYTES = 65536;

class VoicePlugin {
public:
    // Instantiate time: loads every stage's module from the bundle and lays
    // out the voice. Throws Lv2Error for a sample rate out of range or a
    // design the modules do not fit, host::HostError when a module library
    // cannot be loaded or described.
    VoicePlugin(const VoiceDesign& design, double sample_rate, const std::string& bundle_path,
                const LV2_Feature* const* features);
    // Instantiate time (cleanup).
    ~VoicePlugin();
    VoicePlugin(const VoicePlugin&) = delete;
    VoicePlugin& operator=(const VoicePlugin&) = delete;

    // Run time (connect_port): port `port` reads or writes `data` from the
    // next run on (an index past the ports is ignored).
    void ConnectPort(uint32_t port, void* data);
    // Instantiate time (activate): every stage afresh. Throws host::HostError
    // when a module cannot be made; the plug-in then stays inactive.
    void Activate();
    // Run time: `frames` samples of every connected port (nothing while
    // inactive).
    void Run(uint32_t frames);
    // Instantiate time (deactivate): runs do nothing until the next Activate.
    void Deactivate();

    // Any time: the voice's ports.
    const VoiceLayout& Layout() const { return m_layout; }

private:
    // An audio port of a stage that the host's port at the chunk's position feeds.
    struct HostLink {
        int32_t port;       // in the stage's layout
        int32_t host_port;  // in the voice's layout
    };
    // A stage's signal port fed by wires (and the host's signal, where the
    // voice has that port).
    struct WiredInput {
        int32_t port;                // in the stage's layout
        int32_t host_port = -1;      // the voice's signal port adding to it, or -1
        std::vector<size_t> wires;   // into m_layout.wires
        std::vector<float> samples;  // the chunk's signal
    };
    struct Stage {
        std::unique_ptr<Plugin> plugin;
        std::vector<HostLink> host_audio;
        std::vector<WiredInput> wired;
        std::vector<std::vector<float>> outputs;  // per port of the stage: its samples if internal, else empty
        std::vector<float> fixed;                 // per port of the stage: an internal control's value
        int32_t midi_port = -1;                   // in the stage's layout
    };

    // Run time: the control port `port` of the voice to its stage (its default
    // while the host leaves it unconnected).
    void RouteControl(size_t port);
    // Run time: the events of the run's MIDI sequence that fall into the chunk
    // [start, start + count), their frames counted from the chunk; `last`
    // takes the events past the run's end too. Answers the sequence to hand
    // to the stages.
    const void* ChunkEvents(const void* sequence, int64_t start, int64_t count, bool last);
    void RunChunk(int64_t start, int32_t count, const void* events, float level);

    VoiceLayout m_layout;
    std::vector<Stage> m_stages;
    std::vector<void*> m_connections;  // the voice's ports as the host connected them
    std::vector<float> m_defaults;     // per port: the control value while it is unconnected
    int32_t m_chunk = VORLA_LV2_DEFAULT_BLOCK;
    LV2_URID m_atom_sequence = 0;          // 0 without the host's URID map
    std::vector<uint64_t> m_chunk_events;  // one chunk's MIDI sequence (8-byte aligned)
    bool m_active = false;
};

}  // namespace vorla::lv2
