// LilvHost: one plug-in of the bundle loaded and run through lilv, the LV2
// host library, with port buffers of its own: the way an LV2 host sees it.
//
// Ports are reached by symbol. Control values and signal buffers are written
// before Run; MIDI and panel messages queued with Note/PanelMessage go into the
// next run's input sequences at their frames; outputs and the panel output
// sequence are read after it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

namespace vorla::test {

// One lilv world for the program, with the bundle read once.
LilvWorld* World();
// The plug-in of a module (or voice) in that world; throws when there is none.
const LilvPlugin* PluginOf(const std::string& module);

class LilvHost {
public:
    // The longest run the host's buffers hold.
    static constexpr uint32_t kMaxFrames = 8192;

    struct Message {
        int64_t frame;
        uint32_t tag;
        std::vector<uint8_t> bytes;
    };

    struct Preset {
        std::string uri;
        std::string label;  // rdfs:label, or empty
    };

    // Instantiates urn:vorla:lv2:<module>. A positive `nominal_block` offers it
    // as the host's block length (buf-size options); `with_map` offers the URID map.
    explicit LilvHost(const std::string& module, double sample_rate = 44100.0, int32_t nominal_block = 0,
                      bool with_map = true);
    ~LilvHost();
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    // The presets lilv finds for urn:vorla:lv2:<module> (pset:Preset resources
    // related to it), with their labels.
    static std::vector<Preset> PresetsOf(const std::string& module);
    // Sets the control ports to a preset's values the way hosts restore one:
    // lilv_state_new_from_world, then lilv_state_restore. Throws for a preset
    // that is not there or sets a port that is not a control input.
    void ApplyPreset(const std::string& uri);

    void Activate();
    void Deactivate();
    // Runs `frames` (at most kMaxFrames) with the queued events, then clears them.
    void Run(uint32_t frames);

    bool Has(const std::string& symbol) const { return m_index.count(symbol) != 0; }
    uint32_t Index(const std::string& symbol) const;
    float& Control(const std::string& symbol);
    float* Signal(const std::string& symbol);
    const float* Output(const std::string& symbol) const;
    // Every port symbol of a kind.
    std::vector<std::string> ControlInputs() const;
    std::vector<std::string> SignalInputs() const;
    std::vector<std::string> AudioOutputs() const;
    // A port left unconnected from now on (connectionOptional ports).
    void Disconnect(const std::string& symbol);
    // An audio port connected to another audio port's buffer from now on, as
    // hosts do to run in place or to feed every idle input one silent buffer;
    // Signal and Output of either answer that buffer.
    void ShareBuffer(const std::string& symbol, const std::string& with);

    // A MIDI message at `frame` of the next run (any bytes, as garbage too).
    void Note(int64_t frame, std::vector<uint8_t> bytes);
    // A panel message at `frame` of the next run.
    void PanelMessage(int64_t frame, uint32_t tag, const std::vector<uint8_t>& bytes);
    // The panel messages of the last run.
    std::vector<Message> PanelOutput() const;
    // The room the next runs give the plug-in in its panel output sequence
    // (bytes of the sequence's body, at most the buffer's).
    void PanelOutputRoom(uint32_t bytes) { m_panel_room = bytes; }

    LV2_URID Map(const char* uri);

private:
    struct Port {
        bool audio = false;
        bool control = false;
        bool atom = false;
        bool input = false;
        float value = 0.0f;           // control ports
        std::vector<float> samples;   // audio ports
        int32_t shared_with = -1;     // audio ports: the port whose samples it is connected to, or -1
        std::vector<uint64_t> atoms;  // atom ports: an 8-byte aligned sequence
    };
    float* Samples(uint32_t index);
    void WriteSequence(Port& port, const std::vector<std::pair<int64_t, std::vector<uint8_t>>>& events, LV2_URID type);

    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri);
    static void SetPortValue(const char* symbol, void* user_data, const void* value, uint32_t size, uint32_t type);

    std::vector<std::string> m_uris;  // URID n is m_uris[n - 1]
    LV2_URID_Map m_map{};
    std::vector<Port> m_ports;
    std::map<std::string, uint32_t> m_index;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> m_notes;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> m_panel_messages;
    LilvInstance* m_instance = nullptr;
    int32_t m_option_block = 0;
    uint32_t m_panel_room = UINT32_MAX;  // at most the buffer's room
    bool m_active = false;
    std::string m_restore_error;  // the first fault of the preset being restored
    int32_t m_restored = 0;       // the control values it set
};

}  // namespace vorla::test
