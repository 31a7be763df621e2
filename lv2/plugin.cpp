/*
 * Drives one module object as an LV2 instance. Construction loads the library, reads the layout
 * from a temporary module object, maps the URIDs and block size from the features, and sorts the
 * ports into inputs, settings, outputs, throughs and event ports. Activate replaces the module
 * object with a fresh, opened one. Run cuts each call into pieces of at most the block size,
 * feeding notes and inputs, lending or copying outputs, and passing the throughs on. Panel
 * messages enter before processing and leave through the run's sequence writer, or through the
 * queue when that is full.
 */
#include "plugin.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>

#include "lv2_error.h"
#include "panel_message.h"

namespace vorla::lv2 {

namespace {

std::string LibraryPath(const std::string& bundle_path, const std::string& module)
{
    std::string path = bundle_path;
    // A slash is added only when missing: "/b" and "/b/" both give "/b/" plus the module and
    // suffix.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + module + VORLA_LV2_MODULE_SUFFIX;
}

// The block size the host's options ask for: its usual block, else its
// longest one (0: neither given).
int32_t OptionsBlock(const LV2_URID_Map& map, const LV2_Options_Option* options)
{
    const LV2_URID atom_int = map.map(map.handle, LV2_ATOM__Int);
    const LV2_URID nominal = map.map(map.handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID maximum = map.map(map.handle, LV2_BUF_SIZE__maxBlockLength);
    int32_t nominal_size = 0;
    int32_t maximum_size = 0;
    // The options array ends at an entry whose key is 0; a repeated key keeps the last value.
    for (const LV2_Options_Option* option = options; option->key != 0; ++option) {
        if (option->type != atom_int || option->value == nullptr || option->size != sizeof(int32_t)) continue;
        if (option->key == nominal) std::memcpy(&nominal_size, option->value, sizeof nominal_size);
        if (option->key == maximum) std::memcpy(&maximum_size, option->value, sizeof maximum_size);
    }
    // For example, with no nominal length and a maximum of 4096, the block is 4096.
    return nominal_size > 0 ? nominal_size : maximum_size;
}

}  // namespace

Plugin::Plugin(const std::string& module, double sample_rate, const std::string& bundle_path,
               const LV2_Feature* const* features)
    : m_module(module), m_sample_rate(sample_rate)
{
    // The negated test also rejects NaN, because every comparison with NaN is false.
    if (!(sample_rate > 0.0) || sample_rate > 1.0e7) throw Lv2Error("sample rate out of range for '" + module + "'");
    // A copy of the module library of its own: instances share no global.
    // The fuzzers' build shares one load instead: the fuzzer keeps writing the
    // coverage counters of every library it has seen, also of an unloaded copy.
#if defined(VORLA_LV2_SHARED_MODULE_LIBRARIES)
    constexpr host::LibraryCopy kCopy = host::LibraryCopy::kShared;
#else
    constexpr host::LibraryCopy kCopy = host::LibraryCopy::kPrivate;
#endif
    m_library = std::make_unique<host::ModuleLibrary>(LibraryPath(bundle_path, module),
                                                      host::SymbolBinding::kAtFirstCall, kCopy);
    {
        // This object exists only to read the layout and is destroyed at the end of the block;
        // Activate makes the one that runs.
        const host::ModuleInstance described(*m_library);
        m_layout = LayoutOf(module, *m_library, described);
    }
    // There is one slot per port, null until ConnectPort.
    m_connections.assign(m_layout.ports.size(), nullptr);
    // This must come first: TakePorts reads m_midi_event for Listen and m_block_size to size the
    // through staging.
    ReadFeatures(features);
    TakePorts();
}

Plugin::~Plugin() = default;

void Plugin::ReadFeatures(const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    // The feature list is null-terminated, and a null list is allowed.
    for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature) {
        if (std::strcmp((*feature)->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>((*feature)->data);
        else if (std::strcmp((*feature)->URI, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*>((*feature)->data);
    }
    // Without the map the URIDs stay 0 and the block stays at its default, even when options were
    // given.
    if (map == nullptr) return;
    m_atom_sequence = map->map(map->handle, LV2_ATOM__Sequence);
    m_midi_event = map->map(map->handle, LV2_MIDI__MidiEvent);
    m_panel_message = map->map(map->handle, VORLA_LV2_PANEL_MESSAGE);
    const int32_t block = options != nullptr ? OptionsBlock(*map, options) : 0;
    // A larger host block is capped: 16384 becomes 8192.
    if (block > 0) m_block_size = std::min(block, VORLA_LV2_MAX_BLOCK);
}

void Plugin::TakePorts()
{
    for (size_t i = 0; i < m_layout.ports.size(); ++i) {
        const PortDescription& port = m_layout.ports[i];
        const auto index = static_cast<int32_t>(i);
        switch (port.kind) {
        case PortKind::kKnob: {
            NoteRole role = NoteRole::kNone;
            // A knob on the layout's gate, pitch or amp pin takes the notes' share in the feeder.
            if (port.pin == m_layout.gate_pin) role = NoteRole::kGate;
            else if (port.pin == m_layout.pitch_pin) role = NoteRole::kPitch;
            else if (port.pin == m_layout.amp_pin) role = NoteRole::kAmp;
            m_feeder.AddInput(port.pin, index, port.default_value, role);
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
            m_feeder.AddOutputPort(index);
            break;
        case PortKind::kMidiIn:
            m_midi_port = index;
            m_notes.Listen(m_midi_event);
            break;
        case PortKind::kPanelIn:
            m_panel_in_port = index;
            break;
        case PortKind::kPanelOut:
            m_panel_out_port = index;
            m_panel_queue.Reserve(VORLA_LV2_PANEL_QUEUE_BYTES);
            break;
        case PortKind::kThrough:
            m_throughs.push_back({port.source, index});
            m_feeder.AddOutputPort(index);
            break;
        }
    }
    // Each through gets m_block_size floats; no piece is longer, so PassThrough stays inside its
    // slice.
    m_through_samples.assign(m_throughs.size() * static_cast<size_t>(m_block_size), 0.0f);
}

void Plugin::ConnectPort(uint32_t port, void* data)
{
    if (port >= m_connections.size()) return;
    m_connections[port] = data;
    // The feeder is told so that it rereads the changed connections.
    m_feeder.PortsChanged();
}

float Plugin::SettingControl(const Setting& setting) const
{
    const void* data = m_connections[static_cast<size_t>(setting.port)];
    return data != nullptr ? *static_cast<const float*>(data)
                           : m_layout.ports[static_cast<size_t>(setting.port)].default_value;
}

int32_t Plugin::SettingValue(const Setting& setting, float control) const
{
    const PortDescription& port = m_layout.ports[static_cast<size_t>(setting.port)];
    // A NaN control fails both comparisons and takes the port's default.
    if (setting.flag) return control > 0.5f ? 1 : (control <= 0.5f ? 0 : static_cast<int32_t>(port.default_value));
    return NearestEntry(port, control);
}

void Plugin::Activate()
{
    // The flag drops first, so if making the new object throws, runs stay idle.
    m_active = false;
    m_instance.reset();
    host::InstanceOptions options;
    options.sample_rate = static_cast<float>(m_sample_rate);
    options.block_size = m_block_size;
    options.announce_inputs = true;
    options.hold_outputs_while_asleep = true;
    m_instance = std::make_unique<host::ModuleInstance>(*m_library, options);
    m_instance->SetClock(m_start_clock);

    // Every input pin is marked connected.
    for (const host::PinDescription& pin : m_instance->Pins())
        if (pin.direction == DR_IN) m_instance->SetConnected(pin.index, true);
    // Every status change the inputs may tell in one piece, the settings' and
    // the opening announcements.
    m_instance->ReserveEvents(static_cast<size_t>(m_feeder.MaxTellsPerPiece(m_block_size)) +
                              2 * m_instance->Pins().size() + 16);
    // Settings the host has already given open the module with them.
    for (Setting& setting : m_settings) {
        // Settings get their values before Open: list pins by preset, flag pins by writing their
        // 8-bit variable.
        setting.control = SettingControl(setting);
        setting.value = SettingValue(setting, setting.control);
        const host::PinDescription& pin = m_instance->Pins()[static_cast<size_t>(setting.pin)];
        if (!setting.flag) m_instance->PresetList(setting.pin, static_cast<int16_t>(setting.value));
        else if (pin.variable != nullptr) *static_cast<uint8_t*>(pin.variable) = static_cast<uint8_t>(setting.value);
    }
    // m_instance is a member, so the captured `this` outlives the callback.
    m_instance->on_panel_message = [this](int32_t tag, const void* data, int32_t length) {
        OnPanelMessage(tag, data, length);
    };
    m_instance->Open();

    m_feeder.Open(*m_instance);
    for (Output& output : m_outputs) {
        // The buffers are taken after Open. LendBuffer with null reports whether the pin can write
        // into a port and leaves it on its own buffer.
        output.buffer = m_instance->Buffer(output.pin);
        output.lendable = m_instance->LendBuffer(output.pin, nullptr);
        // Null here makes the first piece lend the port again.
        output.lent_at = nullptr;
    }
    m_notes.Reset();
    m_panel_queue.Clear();
    // The plug-in turns active only after every step succeeded.
    m_active = true;
}

void Plugin::Deactivate() { m_active = false; }

void Plugin::UpdateSettings()
{
    for (Setting& setting : m_settings) {
        // A control that kept its value keeps its entry (the usual run).
        const float control = SettingControl(setting);
        // The comparison is bit for bit: a NaN that stays NaN is no change, while 0.0 to -0.0 is
        // one.
        if (std::bit_cast<uint32_t>(control) == std::bit_cast<uint32_t>(setting.control)) continue;
        setting.control = control;
        const int32_t value = SettingValue(setting, control);
        // A control that moves within the same list entry tells the module nothing.
        if (value == setting.value) continue;
        setting.value = value;
        if (!setting.flag) {
            // Changes are stamped at the run's first sample.
            m_instance->SetList(setting.pin, static_cast<int16_t>(value), m_run_clock);
        } else {
            void* variable = m_instance->Pins()[static_cast<size_t>(setting.pin)].variable;
            if (variable != nullptr) *static_cast<uint8_t*>(variable) = static_cast<uint8_t>(value);
            // A flag's new value goes into its variable first, then a one-shot status change tells
            // the module.
            m_instance->SetInputStatus(setting.pin, STATUS_CHANGED_ONCE, m_run_clock);
        }
    }
}

void Plugin::PassThrough(uint32_t position, int32_t count)
{
    // `count` never exceeds m_block_size, the size of each staging slice.
    const auto bytes = static_cast<size_t>(count) * sizeof(float);
    for (size_t i = 0; i < m_throughs.size(); ++i) {
        const auto* source = static_cast<const float*>(m_connections[static_cast<size_t>(m_throughs[i].source)]);
        float* staged = m_through_samples.data() + i * static_cast<size_t>(m_block_size);
        if (source != nullptr) std::memcpy(staged, source + position, bytes);
        else std::fill_n(staged, count, 0.0f);
    }
    // Writes start only after every read, so an output sharing a buffer with a source cannot
    // corrupt another through.
    for (size_t i = 0; i < m_throughs.size(); ++i) {
        auto* port = static_cast<float*>(m_connections[static_cast<size_t>(m_throughs[i].port)]);
        if (port != nullptr)
            std::memcpy(port + position, m_through_samples.data() + i * static_cast<size_t>(m_block_size), bytes);
    }
}

void Plugin::StartPanelOutput()
{
    // The writer is cleared every run, so no earlier run's buffer is written.
    m_panel_out = {};
    if (m_panel_out_port < 0 || m_atom_sequence == 0) return;
    m_panel_out = SequenceWriter(m_connections[static_cast<size_t>(m_panel_out_port)], m_atom_sequence);
    // Late messages go first, at the run's first frame, as many as fit.
    for (; !m_panel_queue.Empty(); m_panel_queue.Pop()) {
        const PanelQueue::Message message = m_panel_queue.Front();
        const VorlaLv2PanelMessageHead head{message.tag};
        if (!m_panel_out.Append(0, m_panel_message, &head, sizeof head, message.bytes.data(),
                                static_cast<uint32_t>(message.bytes.size())))
            break;
    }
}

void Plugin::DeliverPanelMessages()
{
    // With URID 0 no event could match, so the reader is skipped.
    if (m_panel_in_port < 0 || m_panel_message == 0) return;
    SequenceReader reader(m_connections[static_cast<size_t>(m_panel_in_port)]);
    for (SequenceEvent event; reader.Next(event);) {
        // Events shorter than the 4-byte tag head are skipped.
        if (event.type != m_panel_message || event.size < sizeof(VorlaLv2PanelMessageHead)) continue;
        VorlaLv2PanelMessageHead head;
        std::memcpy(&head, event.body, sizeof head);
        // For example, an atom of size 12 carries an 8-byte message; length 0 passes null.
        const auto length = static_cast<int32_t>(event.size - sizeof head);
        m_instance->PostPanelMessage(static_cast<int32_t>(head.tag), length > 0 ? event.body + sizeof head : nullptr,
                                     length);
    }
}

void Plugin::OnPanelMessage(int32_t tag, const void* data, int32_t length)
{
    // A negative length, or bytes promised with no pointer, is dropped.
    if (length < 0 || (data == nullptr && length > 0)) return;
    // Without a panel output port or the URID map no message can ever leave.
    if (m_panel_out_port < 0 || m_panel_message == 0) return;
    // This is the offset within the run in 64 bits, clamped below to the run's last frame: at 256
    // frames, offset 300 is written at 255.
    const int64_t frame = m_instance->Clock() - m_run_clock;
    const VorlaLv2PanelMessageHead head{static_cast<uint32_t>(tag)};
    // Behind messages still waiting, or when the host's buffer is full, the
    // message waits for a later run; one that finds the queue full too is lost.
    if (m_panel_queue.Empty() &&
        m_panel_out.Append(std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, static_cast<int64_t>(m_run_frames) - 1)),
                           m_panel_message, &head, sizeof head, data, static_cast<uint32_t>(length)))
        return;
    // A false return from Push means the message is lost.
    m_panel_queue.Push(static_cast<uint32_t>(tag), data, static_cast<uint32_t>(length));
}

void Plugin::Run(uint32_t frames)
{
    if (!m_active) return;
    // The run's first clock is taken before any panel message, so their frames count from it.
    m_run_clock = m_instance->Clock();
    m_run_frames = frames;
    // Queued messages are written before any new one can be appended.
    StartPanelOutput();
    DeliverPanelMessages();
    // A zero-frame run still exchanges panel messages but processes nothing and leaves the notes
    // unadvanced.
    if (frames == 0) return;
    // Settings are told at the run's first clock, before any piece is fed.
    UpdateSettings();
    m_notes.StartRun(m_midi_port >= 0 ? m_connections[static_cast<size_t>(m_midi_port)] : nullptr);
    m_feeder.StartRun(frames, m_run_clock);
    for (uint32_t position = 0; position < frames;) {
        // For example, 3000 frames with a 1024 block run pieces of 1024, 1024 and 952.
        const auto count =
            static_cast<int32_t>(std::min<uint32_t>(frames - position, static_cast<uint32_t>(m_block_size)));
        m_notes.CollectPiece(position, count);
        m_feeder.FeedPiece(position, count, m_notes);
        // The module writes straight into the output ports where it can.
        for (Output& output : m_outputs) {
            auto* port = static_cast<float*>(m_connections[static_cast<size_t>(output.port)]);
            float* samples = port != nullptr ? port + position : nullptr;
            // A port is lent again only when its address changed; an unconnected port lends null.
            if (!output.lendable || samples == output.lent_at) continue;
            m_instance->LendBuffer(output.pin, samples);
            output.lent_at = samples;
        }
        m_instance->RunBlock(count);
        for (const Output& output : m_outputs) {
            auto* port = static_cast<float*>(m_connections[static_cast<size_t>(output.port)]);
            // Outputs that cannot be lent are copied from the module's buffer after the piece
            // runs.
            if (!output.lendable && port != nullptr)
                std::memcpy(port + position, output.buffer, static_cast<size_t>(count) * sizeof(float));
        }
        // Throughs pass on each piece after the module has run it.
        PassThrough(position, count);
        position += static_cast<uint32_t>(count);
    }
    // Notes stamped past the end of the run take effect before the next one.
    m_notes.FinishRun(frames);
}

}  // namespace vorla::lv2
