#include "plugin.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Whether knob + signal[i] has the bits `bits` for every i in [0, count), the
// sum formed as FillSpan forms it. Answered from the signal's bits alone: a
// signal whose samples all have the bits of its first gives that first sum
// everywhere. (A signal that differs only where the sums agree, such as 0 and
// -0 beside a nonzero knob, answers false: the caller then takes its general
// path, which is always right.)
bool SumIsEverywhere(const float* signal, float knob, int32_t count, uint32_t bits)
{
    if (signal == nullptr) return std::bit_cast<uint32_t>(knob) == bits;
    if (std::bit_cast<uint32_t>(knob + signal[0]) != bits) return false;
    const uint32_t first = std::bit_cast<uint32_t>(signal[0]);
    constexpr int32_t kChunk = 64;
    int32_t i = 0;
    for (; i + kChunk <= count; i += kChunk) {
        uint32_t differ = 0;
        for (int32_t k = i; k < i + kChunk; ++k) differ |= std::bit_cast<uint32_t>(signal[k]) ^ first;
        if (differ != 0) return false;
    }
    uint32_t differ = 0;
    for (; i < count; ++i) differ |= std::bit_cast<uint32_t>(signal[i]) ^ first;
    return differ == 0;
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
    m_library =
        std::make_unique<host::ModuleLibrary>(LibraryPath(bundle_path, module), host::SymbolBinding::kAtFirstCall);
    {
        const host::ModuleInstance described(*m_library);
        m_layout = LayoutOf(module, *m_library, described);
    }
    m_connections.assign(m_layout.ports.size(), nullptr);

    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>((*feature)->data);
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
        case PortKind::kKnob:
            m_inputs.push_back({port.pin, index, index + 1, port.default_value, nullptr, {}, 0});
            break;
        case PortKind::kSignal:
            break;  // taken with its knob
        case PortKind::kList:
            m_settings.push_back({port.pin, index, false});
            break;
        case PortKind::kFlag:
            m_settings.push_back({port.pin, index, true});
            break;
        case PortKind::kOutput:
            m_outputs.push_back({port.pin, index});
            break;
        case PortKind::kMidiIn:
            m_midi_port = index;
            break;
        case PortKind::kPanelIn:
            m_panel_in_port = index;
            break;
        case PortKind::kPanelOut:
            m_panel_out_port = index;
            break;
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
        input.steady = 0;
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
    SequenceReader reader(m_connections[static_cast<size_t>(m_panel_in_port)]);
    for (SequenceEvent event; reader.Next(event);) {
        if (event.type != m_panel_message || event.size < sizeof(VorlaLv2PanelMessageHead)) continue;
        VorlaLv2PanelMessageHead head;
        std::memcpy(&head, event.body, sizeof head);
        const auto length = static_cast<int32_t>(event.size - sizeof head);
        m_instance->PostPanelMessage(static_cast<int32_t>(head.tag), length > 0 ? event.body + sizeof head : nullptr,
                                     length);
    }
}

void Plugin::StartPanelOutput()
{
    m_panel_out = {};
    if (m_panel_out_port < 0 || m_atom_sequence == 0) return;
    m_panel_out = SequenceWriter(m_connections[static_cast<size_t>(m_panel_out_port)], m_atom_sequence);
}

void Plugin::OnPanelMessage(int32_t tag, const void* data, int32_t length)
{
    // A message that does not fit the host's buffer is lost, as on a full line.
    if (length < 0 || (data == nullptr && length > 0)) return;
    const int64_t frame = m_instance->Clock() - m_run_clock;
    const VorlaLv2PanelMessageHead head{static_cast<uint32_t>(tag)};
    m_panel_out.Append(std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, static_cast<int64_t>(m_run_frames) - 1)),
                       m_panel_message, &head, sizeof head, data, static_cast<uint32_t>(length));
}

void Plugin::CurrentNoteSegment(int32_t start)
{
    const NoteSegment segment{start, m_notes.GateOpen() ? 1.0f : 0.0f, static_cast<float>(m_notes.Note() - 69) / 120.0f,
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
    while (m_has_note) {
        const int64_t frame = std::max<int64_t>(m_note.frames, m_note_frame);
        if (frame >= piece_start + count) return;
        m_note_frame = frame;
        bool retrigger = false;
        // Every event of this frame, then one segment for what they left.
        while (m_has_note && std::max<int64_t>(m_note.frames, m_note_frame) == frame) {
            if (m_note.type == m_midi_event) retrigger = m_notes.Apply(m_note.body, m_note.size) || retrigger;
            m_has_note = m_note_reader.Next(m_note);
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
    const bool plain = m_segment_count == 0 || !(gate || pitch || amp);
    if (plain && input.status.Still() && SumIsEverywhere(signal, knob, count, input.status.LastBits())) {
        // An input at rest that stays at rest: its scan would tell nothing, and
        // its buffer needs writing only where it does not hold the value yet.
        if (input.steady < count) {
            std::fill(out + input.steady, out + count, std::bit_cast<float>(input.status.LastBits()));
            input.steady = count;
        }
        return;
    }
    input.steady = 0;
    if (plain) {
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
    input.status.Scan(out, count, m_run_clock + piece_start,
                      [this, pin](int32_t status, int64_t clock) { m_instance->SetInputStatus(pin, status, clock); });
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

    m_note_frame = 0;
    m_note_reader = SequenceReader(
        m_midi_port >= 0 && m_midi_event != 0 ? m_connections[static_cast<size_t>(m_midi_port)] : nullptr);
    m_has_note = m_note_reader.Next(m_note);

    for (uint32_t position = 0; position < frames;) {
        const auto count =
            static_cast<int32_t>(std::min<uint32_t>(frames - position, static_cast<uint32_t>(m_block_size)));
        CollectNotes(position, count);
        for (Input& input : m_inputs) FillInput(input, position, count);
        m_instance->RunBlock(count);
        for (const Output& output : m_outputs) {
            auto* port = static_cast<float*>(m_connections[static_cast<size_t>(output.port)]);
            if (port != nullptr)
                std::memcpy(port + position, output.buffer, static_cast<size_t>(count) * sizeof(float));
        }
        position += static_cast<uint32_t>(count);
    }
    // Notes stamped past the end of the run take effect before the next one.
    CollectNotes(static_cast<int64_t>(frames), INT32_MAX / 2);
    m_segment_count = 0;
}

}  // namespace vorla::lv2
