// Plugin: one LV2 plug-in instance that drives one object of its module
// library through the substitute host library, as the host application does.
//
// Ports are laid out by port_map.h. Each run: panel messages from panel_in go
// to the module first; then the run is cut into pieces of at most the block
// size the module was opened for; for each piece every audio input's buffer is
// filled (knob / 10 + signal, with the MIDI notes' gate, pitch and velocity on
// the pins they drive), the inputs' statuses are derived from those samples
// (input_status.h) and the module runs the piece, split around its events,
// writing its outputs straight into the output ports (a sleeping module's
// outputs hold their last sample).
//
// Threading: the LV2 threading classes. Create, Activate, Deactivate and the
// destructor may allocate; ConnectPort and Run allocate nothing, take no lock
// and touch no file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "atom_sequence.h"
#include "input_status.h"
#include "module_instance.h"
#include "module_library.h"
#include "note_state.h"
#include "port_map.h"
#include "sample_scan.h"

namespace vorla::lv2 {

// The block size a module is opened for when the host names none (samples).
inline constexpr int32_t VORLA_LV2_DEFAULT_BLOCK = 1024;
// The largest block size a module is opened for; longer runs are cut.
inline constexpr int32_t VORLA_LV2_MAX_BLOCK = 8192;

class Plugin {
public:
    // Loads `module` from the bundle and describes it. Throws HostError.
    Plugin(const std::string& module, double sample_rate, const std::string& bundle_path,
           const LV2_Feature* const* features);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    const PluginLayout& Layout() const { return m_layout; }
    int32_t BlockSize() const { return m_block_size; }
    // The module object of the last activation (null before the first), for
    // looking at what the module was given and whether it sleeps.
    const host::ModuleInstance* Module() const { return m_instance.get(); }

    void ConnectPort(uint32_t port, void* data);
    // A new module object, opened: a fresh start, whatever ran before.
    void Activate();
    void Run(uint32_t frames);
    void Deactivate();

private:
    // An audio input of the module.
    // What the MIDI notes do to an input.
    enum class NoteRole : uint8_t { kNone, kGate, kPitch, kAmp };
    struct Input {
        int32_t pin = 0;                  // module pin
        int32_t knob_port = 0;            // control port index
        int32_t signal_port = 0;          // audio port index
        float default_knob = 0.0f;        // the knob's value while its port is unconnected (tenths)
        NoteRole role = NoteRole::kNone;  // what the notes add to or multiply the input by
        float control = 0.0f;             // the knob port's value last read (tenths)
        float knob = 0.0f;                // control / VORLA_LV2_KNOB_UNITS
        float* buffer = nullptr;          // the module's buffer for the pin (owned by the instance)
        InputStatus status;               // derived from the samples
        int32_t steady = 0;               // buffer[0, steady) holds status.LastBits() (0: not known)
        bool lendable = false;            // the module can read the signal port itself
        const float* lent_at = nullptr;   // the port samples the module reads instead of `buffer`, or null
        bool port_shared = false;         // the signal port overlaps an output port in this run
    };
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
        const float* buffer = nullptr;  // the module's own buffer for the pin (owned by the instance)
        bool lendable = false;          // the module can write into the port itself (else copied from `buffer`)
        float* lent_at = nullptr;       // the port samples the module writes instead of `buffer`, or null
    };
    // The MIDI contribution over part of a piece: from `start` (sample of the
    // piece) on, until the next segment.
    struct NoteSegment {
        int32_t start;   // first sample of the piece it covers
        float gate;      // added to the gate input
        float pitch;     // added to the pitch input
        float velocity;  // multiplies the amp input
    };
    static constexpr size_t kMaxSegments = 256;

    const PortDescription& PortAt(int32_t index) const { return m_layout.ports[static_cast<size_t>(index)]; }
    // A control port's value (`fallback` while it is not connected).
    float ControlValue(int32_t port, float fallback) const
    {
        const void* data = m_connections[static_cast<size_t>(port)];
        return data != nullptr ? *static_cast<const float*>(data) : fallback;
    }
    // The value of a setting's port (its default while it is not connected).
    float SettingControl(const Setting& setting) const
    {
        return ControlValue(setting.port, PortAt(setting.port).default_value);
    }
    // The module value of a setting whose port holds `control`.
    int32_t SettingValue(const Setting& setting, float control) const;
    void UpdateSettings();
    void DeliverPanelMessages();
    void StartPanelOutput();
    void OnPanelMessage(int32_t tag, const void* data, int32_t length);
    void CollectNotes(int64_t piece_start, int32_t count);
    void FillInput(Input& input, int64_t piece_start, int32_t count);
    // Whether the `count` samples at `samples` all have the bits of the first
    // (a signal port of the current piece).
    bool PortIsFlat(const float* samples, int32_t count);
    // Reads an input's knob port into control and knob.
    void ReadKnob(Input& input) const;
    // The knob of an input in sample units (divided again only when it moved).
    float KnobOf(Input& input) const;
    // Gives an input its own buffer back after the module read its port.
    void ReturnBuffer(Input& input);
    // Whether `frames` samples at `data` overlap an output port's.
    bool SharesOutputPort(const void* data, uint32_t frames) const;
    void CurrentNoteSegment(int32_t start);

    std::string m_module;
    double m_sample_rate;
    SampleScan m_scan;  // the check of a signal port at rest, the processor's fastest
    // The signal ports checked in the current piece, and what PortIsFlat answered.
    struct FlatPort {
        const float* samples;
        bool flat;
    };
    std::array<FlatPort, 32> m_flat{};
    size_t m_flat_count = 0;
    int32_t m_block_size = VORLA_LV2_DEFAULT_BLOCK;
    std::unique_ptr<host::ModuleLibrary> m_library;
    PluginLayout m_layout;
    std::vector<void*> m_connections;  // port buffers as the host connected them
    bool m_ports_changed = true;       // a port was connected since the last run
    uint32_t m_shared_frames = 0;      // the run length the inputs' port_shared hold for
    std::unique_ptr<host::ModuleInstance> m_instance;
    std::vector<Input> m_inputs;
    std::vector<Setting> m_settings;
    std::vector<Output> m_outputs;
    int32_t m_midi_port = -1;
    int32_t m_panel_in_port = -1;
    int32_t m_panel_out_port = -1;

    // URIDs (0 without the host's URID map: atom ports are then ignored).
    LV2_URID m_atom_sequence = 0;
    LV2_URID m_midi_event = 0;
    LV2_URID m_panel_message = 0;

    // MIDI: the keys held, the notes' segments of the current piece, and the
    // reading position in the run's MIDI sequence.
    NoteState m_notes;
    std::array<NoteSegment, kMaxSegments> m_segments{};
    size_t m_segment_count = 0;
    SequenceReader m_note_reader{nullptr};  // the run's MIDI sequence
    SequenceEvent m_note;                   // the next unread MIDI event (with m_has_note)
    bool m_has_note = false;
    int64_t m_note_frame = 0;  // frame of the last event read (events never go back)

    // The run in progress: its first clock, and the panel output sequence.
    int64_t m_run_clock = 0;
    uint32_t m_run_frames = 0;
    SequenceWriter m_panel_out;  // the panel output sequence of the run
    bool m_active = false;
};

}  // namespace vorla::lv2
