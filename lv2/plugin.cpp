#include "plugin.h"

#include <algorithm>
#include <cstring>

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include "host_error.h"
#include "panel_message.h"

namespace vorla::lv2 {

namespace {

// The samples of one input over [begin, end): (knob + signal) * scale + offset,
// with the multiplication and the addition left out where they change nothing,
// so that a knob and a signal reach the module exactly as their sum.
void FillSpan(float* out, const float* signal, float knob, float scale, float offset, int32_t begin, int32_t end)
{
    if (signal == nullptr) {
        float value = knob;
        if (scale != 1.0f) value *= scale;
        if (offset != 0.0f) value += offset;
        std::fill(out + begin, out + end, value);
        return;
    }
    if (scale == 1.0f && offset == 0.0f) {
        for (int32_t i = begin; i < end; ++i) out[i] = knob + signal[i];
    } else if (offset == 0.0f) {
        for (int32_t i = begin; i < end; ++i) out[i] = (knob + signal[i]) * scale;
    } else {
        for (int32_t i = begin; i < end; ++i) out[i] = (knob + signal[i]) * scale + offset;
    }
}

std::string LibraryPath(const std::string& bundle_path, const std::string& module)
{
    std::string path = bundle_path;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + module + VORLA_LV2_MODULE_SUFFIX;
}

}  // namespace

Plugin::Plugin(const std::string& module, double sample_rate, const std::string& bundle_path,
               const LV2_Feature* const* features)
    : m_module(module), m_sample_rate(sample_rate)
{
    if (!(sample_rate > 0.0) || sample_rate > 1.0e7)
        throw host::HostError("sample rate out of range for '" + module + "'");
    m_library = std::make_unique<host::ModuleLibrary>(LibraryPath(bundle_path, module),
                                                      host::SymbolBinding::kAtFirstCall);
    {
        const host::ModuleInstance described(*m_library);
        m_layout = LayoutOf(module, *m_library, described);
    }
    m_connections.assign(m_layout.ports.size(), nullptr);

    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*>((*feature)->data);
        else if (std::strcmp((*feature)->URI, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*>((*feature)->data);
    }
    if (map != nullptr) {
        m_atom_sequence = map->map(map->handle, LV2_ATOM__Sequence);
        m_midi_event = map->map(map->handle, LV2_MIDI__MidiEvent);
        m_panel_message = map->map(map->handle, VORLA_LV2_PANEL_MESSAGE);
        if (options != nullptr) {
            // The host's usual block, else its longest one, sets the module's block size.
            const LV2_URID atom_int = map->map(map->handle, LV2_ATOM__Int);
            const LV2_URID nominal = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
            const LV2_URID maximum = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
            int32_t nominal_size = 0;
            int32_t maximum_size = 0;
            for (const LV2_Options_Option* option = options; option->key != 0; ++option) {
                if (option->type != atom_int || option->value == nullptr || option->size != sizeof(int32_t)) continue;
                if (option->key == nominal) std::memcpy(&nominal_size, option->value, sizeof nominal_size);
                if (option->key == maximum) std::memcpy(&maximum_size, option->value, sizeof maximum_size);
            }
            const int32_t chosen = nominal_size > 0 ? nominal_size : maximum_size;
            if (chosen > 0) m_block_size = std::min(chosen, VORLA_LV2_MAX_BLOCK);
        }
    }

    for (size_t i = 0; i < m_layout.ports.size(); ++i) {
        const PortDescription& port = m_layout.ports[i];
        const auto index = static_cast<int32_t>(i);
        switch (port.kind) {
        case PortKind::kKnob: m_inputs.push_back({port.pin, index, index + 1, port.default_value, nullptr, {}}); break;
        case PortKind::kSignal: break;  // taken with its knob
        case PortKind::kList: m_settings.push_back({port.pin, index, false}); break;
        case PortKind::kFlag: m_settings.push_back({port.pin, index, true}); break;
        case PortKind::kOutput: m_outputs.push_back({port.pin, index}); break;
        case PortKind::kMidiIn: m_midi_port = index; break;
        case PortKind::kPanelIn: m_panel_in_port = index; break;
        case PortKind::kPanelOut: m_panel_out_port = index; break;
        }
    }
}

Plugin::~Plugin() = default;

void Plugin::ConnectPort(uint32_t port, void* data)
{
    if (port < m_connections.size()) m_connections[port] = data;
}

float Plugin::ControlValue(int32_t port, float fallback) const
{
    const void* data = m_connections[static_cast<size_t>(port)];
    return data != nullptr ? *static_cast<const float*>(data) : fallback;
}

int32_t Plugin::SettingValue(const Setting& setting) const
{
    const PortDescription& port = PortAt(setting.port);
    const float value = ControlValue(setting.port, port.default_value);
    if (setting.flag) return value > 0.5f ? 1 : (value <= 0.5f ? 0 : static_cast<int32_t>(port.default_value));
    return NearestEntry(port, value);
}

void Plugin::Activate()
{
    m_active = false;
    m_instance.reset();
    host::InstanceOptions options;
    options.sample_rate = static_cast<float>(m_sample_rate);
    options.block_size = m_block_size;
    options.announce_inputs = true;
    options.hold_outputs_while_asleep = true;
    m_instance = std::make_unique<host::ModuleInstance>(*m_library, options);

    for (const host::PinDescription& pin : m_instance->Pins())
        if (pin.direction == DR_IN) m_instance->SetConnected(pin.index, true);
    // Every status change the inputs may tell in one piece, the settings' and
    // the opening announcements.
    const int64_t tells = static_cast<int64_t>(m_inputs.size()) * InputStatus::MaxTellsPerScan(m_block_size);
    m_instance->ReserveEvents(static_cast<size_t>(tells) + 2 * m_instance->Pins().size() + 16);
    // Settings the host has already given open the module with them.
    for (Setting& setting : m_settings) {
        setting.value = SettingValue(setting);
        const host::PinDescription& pin = m_instance->Pins()[static_cast<size_t>(setting.pin)];
        if (!setting.flag) m_instance->PresetList(setting.pin, static_cast<int16_t>(setting.value));
        else if (pin.variable != nullptr) *static_cast<uint8_t*>(pin.variable) = static_cast<uint8_t>(setting.value);
    }
    m_instance->on_panel_message = [this](int32_t tag, const void* data, int32_t length) {
        OnPanelMessage(tag, data, length);
    };
    m_instance->Open();

    for (Input& input : m_inputs) {
        input.buffer = m_instance->Buffer(input.pin);
        input.status.Reset();
    }
    for (Output& output : m_outputs) output.buffer = m_instance->Buffer(output.pin);
    m_notes.Reset();
    m_active = true;
}

void Plugin::Deactivate() { m_active = false; }

void Plugin::UpdateSettings()
{
    for (Setting& setting : m_settings) {
        const int32_t value = SettingValue(setting);
        if (value == setting.value) continue;
        setting.value = value;
        if (!setting.flag) {
            m_instance->SetList(setting.pin, static_cast<int16_t>(value), m_run_clock);
        } else {
            void* variable = m_instance->Pins()[static_cast<size_t>(setting.pin)].variable;
            if (variable != nullptr) *static_cast<uint8_t*>(variable) = static_cast<uint8_t>(value);
            m_instance->SetInputStatus(setting.pin, STATUS_CHANGED_ONCE, m_run_clock);
        }
    }
}

void Plugin::DeliverPanelMessages()
{
    if (m_panel_in_port < 0 || m_panel_message == 0) return;
    const auto* sequence = static_cast<const LV2_Atom_Sequence*>(m_connections[static_cast<size_t>(m_panel_in_port)]);
    if (sequence == nullptr) return;
    const auto* end = reinterpret_cast<const uint8_t*>(&sequence->body) + sequence->atom.size;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
    {
        const auto* body = reinterpret_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
        if (body + event->body.size > end) break;  // an event running past its sequence
        if (event->body.type != m_panel_message || event->body.size < sizeof(VorlaLv2PanelMessageHead)) continue;
        VorlaLv2PanelMessageHead head;
        std::memcpy(&head, body, sizeof head);
        const auto length = static_cast<int32_t>(event->body.size - sizeof head);
        m_instance->PostPanelMessage(static_cast<int32_t>(head.tag), length > 0 ? body + sizeof head : nullptr, length);
    }
}

void Plugin::StartPanelOutput()
{
    m_panel_out = nullptr;
    if (m_panel_out_port < 0 || m_atom_sequence == 0) return;
    auto* sequence = static_cast<LV2_Atom_Sequence*>(m_connections[static_cast<size_t>(m_panel_out_port)]);
    if (sequence == nullptr || sequence->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
    m_panel_out_capacity = sequence->atom.size;
    sequence->atom.type = m_atom_sequence;
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->body.unit = 0;
    sequence->body.pad = 0;
    m_panel_out = sequence;
}

void Plugin::OnPanelMessage(int32_t tag, const void* data, int32_t length)
{
    // A message that does not fit the host's buffer is lost, as on a full line.
    if (m_panel_out == nullptr || length < 0 || (data == nullptr && length > 0)) return;
    const uint32_t body_size = static_cast<uint32_t>(sizeof(VorlaLv2PanelMessageHead)) + static_cast<uint32_t>(length);
    const uint32_t padded = lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Event)) + body_size);
    if (static_cast<uint64_t>(m_panel_out->atom.size) + padded > m_panel_out_capacity) return;
    // The end of the sequence so far: the body starts right after the atom header.
    uint8_t* at = reinterpret_cast<uint8_t*>(m_panel_out) + sizeof(LV2_Atom) + lv2_atom_pad_size(m_panel_out->atom.size);
    LV2_Atom_Event* event = reinterpret_cast<LV2_Atom_Event*>(at);
    const int64_t frame = m_instance->Clock() - m_run_clock;
    event->time.frames = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, static_cast<int64_t>(m_run_frames) - 1));
    event->body.size = body_size;
    event->body.type = m_panel_message;
    VorlaLv2PanelMessageHead head{static_cast<uint32_t>(tag)};
    uint8_t* body = at + sizeof(LV2_Atom_Event);
    std::memcpy(body, &head, sizeof head);
    if (length > 0) std::memcpy(body + sizeof head, data, static_cast<size_t>(length));
    m_panel_out->atom.size += padded;
}

void Plugin::CurrentNoteSegment(int32_t start)
{
    const NoteSegment segment{start, m_notes.GateOpen() ? 1.0f : 0.0f,
                              static_cast<float>(m_notes.Note() - 69) / 120.0f,
                              static_cast<float>(m_notes.Velocity()) / 127.0f};
    if (m_segment_count > 0 && m_segments[m_segment_count - 1].start >= start) {
        m_segments[m_segment_count - 1] = segment;  // the same sample: the last word counts
        m_segments[m_segment_count - 1].start = std::min(start, m_segments[m_segment_count - 1].start);
    } else if (m_segment_count < kMaxSegments) {
        m_segments[m_segment_count++] = segment;
    } else {
        // A flood of notes in one piece: the rest take effect from the last segment.
        const int32_t last_start = m_segments[m_segment_count - 1].start;
        m_segments[m_segment_count - 1] = segment;
        m_segments[m_segment_count - 1].start = last_start;
    }
}

void Plugin::CollectNotes(int64_t piece_start, int32_t count)
{
    m_segment_count = 0;
    if (m_midi_port < 0) return;
    CurrentNoteSegment(0);
    const auto* sequence = static_cast<const LV2_Atom_Sequence*>(m_connections[static_cast<size_t>(m_midi_port)]);
    if (sequence == nullptr || m_next_note == nullptr) return;
    const auto* end = reinterpret_cast<const uint8_t*>(&sequence->body) + sequence->atom.size;
    while (m_next_note != nullptr) {
        const int64_t frame = std::max<int64_t>(m_next_note->time.frames, m_note_frame);
        if (frame >= piece_start + count) return;
        m_note_frame = frame;
        bool retrigger = false;
        // Every event of this frame, then one segment for what they left.
        while (m_next_note != nullptr && std::max<int64_t>(m_next_note->time.frames, m_note_frame) == frame) {
            const auto* body = reinterpret_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&m_next_note->body));
            if (m_next_note->body.type == m_midi_event) retrigger = m_notes.Apply(body, m_next_note->body.size) || retrigger;
            m_next_note = lv2_atom_sequence_next(m_next_note);
            if (lv2_atom_sequence_is_end(&sequence->body, sequence->atom.size, m_next_note) ||
                reinterpret_cast<const uint8_t*>(m_next_note) + sizeof(LV2_Atom_Event) > end ||
                reinterpret_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&m_next_note->body)) + m_next_note->body.size > end)
                m_next_note = nullptr;
        }
        const auto local = static_cast<int32_t>(frame - piece_start);
        CurrentNoteSegment(local);
        if (retrigger) {
            // The gate drops for this sample and rises on the next.
            m_segments[m_segment_count - 1].gate = 0.0f;
            if (local + 1 < count) CurrentNoteSegment(local + 1);
        }
    }
}

void Plugin::FillInput(Input& input, int64_t piece_start, int32_t count)
{
    const float knob = ControlValue(input.knob_port, input.default_knob) / VORLA_LV2_KNOB_UNITS;
    const auto* signal = static_cast<const float*>(m_connections[static_cast<size_t>(input.signal_port)]);
    if (signal != nullptr) signal += piece_start;
    float* out = input.buffer;
    const bool gate = input.pin == m_layout.gate_pin;
    const bool pitch = input.pin == m_layout.pitch_pin;
    const bool amp = input.pin == m_layout.amp_pin;
    if (m_segment_count == 0 || !(gate || pitch || amp)) {
        FillSpan(out, signal, knob, 1.0f, 0.0f, 0, count);
    } else {
        for (size_t s = 0; s < m_segment_count; ++s) {
            const NoteSegment& segment = m_segments[s];
            const int32_t end = s + 1 < m_segment_count ? m_segments[s + 1].start : count;
            const float scale = amp ? segment.velocity : 1.0f;
            const float offset = gate ? segment.gate : (pitch ? segment.pitch : 0.0f);
            FillSpan(out, signal, knob, scale, offset, segment.start, end);
        }
    }
    const int32_t pin = input.pin;
    input.status.Scan(out, count, m_run_clock + piece_start, [this, pin](int32_t status, int64_t clock) {
        m_instance->SetInputStatus(pin, status, clock);
    });
}

void Plugin::Run(uint32_t frames)
{
    if (!m_active) return;
    m_run_clock = m_instance->Clock();
    m_run_frames = frames;
    StartPanelOutput();
    DeliverPanelMessages();
    if (frames == 0) return;
    UpdateSettings();

    m_next_note = nullptr;
    m_note_frame = 0;
    if (m_midi_port >= 0 && m_midi_event != 0) {
        const auto* sequence = static_cast<const LV2_Atom_Sequence*>(m_connections[static_cast<size_t>(m_midi_port)]);
        if (sequence != nullptr && sequence->atom.size > sizeof(LV2_Atom_Sequence_Body)) {
            const LV2_Atom_Event* first = lv2_atom_sequence_begin(&sequence->body);
            const auto* end = reinterpret_cast<const uint8_t*>(&sequence->body) + sequence->atom.size;
            if (reinterpret_cast<const uint8_t*>(first) + sizeof(LV2_Atom_Event) <= end &&
                reinterpret_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&first->body)) + first->body.size <= end)
                m_next_note = first;
        }
    }

    for (uint32_t position = 0; position < frames;) {
        const auto count = static_cast<int32_t>(std::min<uint32_t>(frames - position, static_cast<uint32_t>(m_block_size)));
        CollectNotes(position, count);
        for (Input& input : m_inputs) FillInput(input, position, count);
        m_instance->RunBlock(count);
        for (const Output& output : m_outputs) {
            auto* port = static_cast<float*>(m_connections[static_cast<size_t>(output.port)]);
            if (port != nullptr) std::memcpy(port + position, output.buffer, static_cast<size_t>(count) * sizeof(float));
        }
        position += static_cast<uint32_t>(count);
    }
    // Notes stamped past the end of the run take effect before the next one.
    CollectNotes(static_cast<int64_t>(frames), INT32_MAX / 2);
    m_segment_count = 0;
}

}  // namespace vorla::lv2
