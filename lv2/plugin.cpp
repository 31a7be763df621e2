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

// One sample of an input: (knob + signal) * scale + offset, with the
// multiplication and the addition left out where they change nothing, so that
// a knob and a signal reach the module exactly as their sum. A null signal
// port counts as silence that adds nothing, not even to -0.
float InputSample(const float* signal, float knob, float scale, float offset)
{
    float value = signal != nullptr ? knob + *signal : knob;
    if (scale != 1.0f || offset != 0.0f) value *= scale;
    if (offset != 0.0f) value += offset;
    return value;
}

// The samples of one input over [begin, end), each as InputSample forms it
// (the loops spelled out per case so that the compiler vectorises them).
void FillSpan(float* out, const float* signal, float knob, float scale, float offset, int32_t begin, int32_t end)
{
    if (signal == nullptr) {
        std::fill(out + begin, out + end, InputSample(nullptr, knob, scale, offset));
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
    : m_module(module), m_sample_rate(sample_rate), m_scan(ChooseSampleScan())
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
        case PortKind::kKnob: {
            Input input;
            input.pin = port.pin;
            input.knob_port = index;
            input.signal_port = index + 1;
            input.default_knob = port.default_value;
            if (port.pin == m_layout.gate_pin) input.role = NoteRole::kGate;
            else if (port.pin == m_layout.pitch_pin) input.role = NoteRole::kPitch;
            else if (port.pin == m_layout.amp_pin) input.role = NoteRole::kAmp;
            m_inputs.push_back(input);
            break;
        }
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
    if (port >= m_connections.size()) return;
    m_connections[port] = data;
    m_ports_changed = true;
}

int32_t Plugin::SettingValue(const Setting& setting, float control) const
{
    const PortDescription& port = PortAt(setting.port);
    if (setting.flag) return control > 0.5f ? 1 : (control <= 0.5f ? 0 : static_cast<int32_t>(port.default_value));
    return NearestEntry(port, control);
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
        setting.control = SettingControl(setting);
        setting.value = SettingValue(setting, setting.control);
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
        ReadKnob(input);
        input.lendable = m_instance->LendBuffer(input.pin, nullptr);
        input.lent_at = nullptr;
        input.status.Reset();
        input.steady = 0;
    }
    for (Output& output : m_outputs) {
        output.buffer = m_instance->Buffer(output.pin);
        output.lendable = m_instance->LendBuffer(output.pin, nullptr);
        output.lent_at = nullptr;
    }
    m_notes.Reset();
    m_active = true;
}

void Plugin::Deactivate() { m_active = false; }

void Plugin::UpdateSettings()
{
    for (Setting& setting : m_settings) {
        // A control that kept its value keeps its entry (the usual run).
        const float control = SettingControl(setting);
        if (std::bit_cast<uint32_t>(control) == std::bit_cast<uint32_t>(setting.control)) continue;
        setting.control = control;
        const int32_t value = SettingValue(setting, control);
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

void Plugin::ReturnBuffer(Input& input)
{
    if (input.lent_at == nullptr) return;
    m_instance->LendBuffer(input.pin, nullptr);
    input.lent_at = nullptr;
}

bool Plugin::SharesOutputPort(const void* data, uint32_t frames) const
{
    // Ports of a run hold `frames` samples; two overlap when neither ends
    // before the other starts (compared as addresses of one memory).
    if (data == nullptr) return false;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t bytes = static_cast<uintptr_t>(frames) * sizeof(float);
    for (const Output& output : m_outputs) {
        const auto other = reinterpret_cast<uintptr_t>(m_connections[static_cast<size_t>(output.port)]);
        if (other != 0 && begin < other + bytes && other < begin + bytes) return true;
    }
    return false;
}

bool Plugin::PortIsFlat(const float* samples, int32_t count)
{
    // Hosts often feed every idle input one silent buffer: each buffer is read
    // once a piece.
    for (size_t i = 0; i < m_flat_count; ++i)
        if (m_flat[i].samples == samples) return m_flat[i].flat;
    const bool flat = m_scan(samples, count, std::bit_cast<uint32_t>(samples[0]));
    if (m_flat_count < m_flat.size()) m_flat[m_flat_count++] = {samples, flat};
    return flat;
}

void Plugin::ReadKnob(Input& input) const
{
    input.control = ControlValue(input.knob_port, input.default_knob);
    input.knob = input.control / VORLA_LV2_KNOB_UNITS;
}

float Plugin::KnobOf(Input& input) const
{
    const float control = ControlValue(input.knob_port, input.default_knob);
    if (std::bit_cast<uint32_t>(control) != std::bit_cast<uint32_t>(input.control)) ReadKnob(input);
    return input.knob;
}

void Plugin::FillInput(Input& input, int64_t piece_start, int32_t count)
{
    const float knob = KnobOf(input);
    const auto* signal = static_cast<const float*>(m_connections[static_cast<size_t>(input.signal_port)]);
    if (signal != nullptr) signal += piece_start;
    float* out = input.buffer;
    const bool gate = input.role == NoteRole::kGate;
    const bool pitch = input.role == NoteRole::kPitch;
    const bool amp = input.role == NoteRole::kAmp;
    const bool plain = m_segment_count == 0 || input.role == NoteRole::kNone;
    // The notes' share is the same over the whole piece when it has one segment.
    const bool uniform = plain || m_segment_count == 1;
    const float scale = plain || !amp ? 1.0f : m_segments[0].velocity;
    const float offset = plain ? 0.0f : (gate ? m_segments[0].gate : (pitch ? m_segments[0].pitch : 0.0f));
    // At rest when its first sample is the last one scanned and every sample of
    // the signal has the bits of its first: then every sample is the first.
    // (A signal that differs only where the samples agree, such as 0 and -0
    // beside a nonzero knob, takes the general path, which is always right.)
    const bool at_rest = uniform && input.status.Still() &&
                         std::bit_cast<uint32_t>(InputSample(signal, knob, scale, offset)) == input.status.LastBits() &&
                         (signal == nullptr || PortIsFlat(signal, count));
    if (at_rest) {
        // An input at rest that stays at rest: its scan would tell nothing.
        // Where the port holds the module's very samples (knob and notes add
        // nothing), the module reads them there; else its own buffer needs
        // writing only where it does not hold the value yet.
        if (input.lendable && !input.port_shared && signal != nullptr &&
            std::bit_cast<uint32_t>(signal[0]) == input.status.LastBits()) {
            if (input.lent_at != signal) m_instance->LendBuffer(input.pin, const_cast<float*>(signal));
            input.lent_at = signal;
            return;
        }
        ReturnBuffer(input);
        if (input.steady < count) {
            std::fill(out + input.steady, out + count, std::bit_cast<float>(input.status.LastBits()));
            input.steady = count;
        }
        return;
    }
    ReturnBuffer(input);
    input.steady = 0;
    if (uniform) {
        FillSpan(out, signal, knob, scale, offset, 0, count);
    } else {
        for (size_t s = 0; s < m_segment_count; ++s) {
            const NoteSegment& segment = m_segments[s];
            const int32_t end = s + 1 < m_segment_count ? m_segments[s + 1].start : count;
            FillSpan(out, signal, knob, amp ? segment.velocity : 1.0f,
                     gate ? segment.gate : (pitch ? segment.pitch : 0.0f), segment.start, end);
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
    // A host may run a plug-in in place: a signal port that is also an output
    // is copied, since the module writes its outputs while it reads.
    if (m_ports_changed || frames != m_shared_frames) {
        for (Input& input : m_inputs)
            input.port_shared = SharesOutputPort(m_connections[static_cast<size_t>(input.signal_port)], frames);
        m_ports_changed = false;
        m_shared_frames = frames;
    }

    for (uint32_t position = 0; position < frames;) {
        const auto count =
            static_cast<int32_t>(std::min<uint32_t>(frames - position, static_cast<uint32_t>(m_block_size)));
        CollectNotes(position, count);
        m_flat_count = 0;
        for (Input& input : m_inputs) FillInput(input, position, count);
        // The module writes straight into the output ports where it can.
        for (Output& output : m_outputs) {
            auto* port = static_cast<float*>(m_connections[static_cast<size_t>(output.port)]);
            float* samples = port != nullptr ? port + position : nullptr;
            if (!output.lendable || samples == output.lent_at) continue;
            m_instance->LendBuffer(output.pin, samples);
            output.lent_at = samples;
        }
        m_instance->RunBlock(count);
        for (const Output& output : m_outputs) {
            auto* port = static_cast<float*>(m_connections[static_cast<size_t>(output.port)]);
            if (!output.lendable && port != nullptr)
                std::memcpy(port + position, output.buffer, static_cast<size_t>(count) * sizeof(float));
        }
        position += static_cast<uint32_t>(count);
    }
    // Notes stamped past the end of the run take effect before the next one.
    CollectNotes(static_cast<int64_t>(frames), INT32_MAX / 2);
    m_segment_count = 0;
}

}  // namespace vorla::lv2
