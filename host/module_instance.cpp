/*
 * Drives one module object made by a module library. The constructor asks the module for its pin
 * descriptions and sizes per-pin buffers and state; Open and Close bracket its life. RunBlock
 * splits each block at the due clocks of scheduled events, delivering them between pieces of
 * processing. A 64-bit host clock is kept while the module sees only 32 bits, and WholeClock
 * widens its stamps back. Calls back from the module arrive through HostCallback, and a call-depth
 * counter defers panel messages posted while the module is inside a call.
 */
#include "module_instance.h"

#include <algorithm>
#include <utility>

#include "host_error.h"
#include "panel_instance.h"

namespace vorla::host {

namespace {

// Bounds the description loop below, so a module that never answers 0 cannot grow the pin list
// without end.
constexpr int32_t kMaxDescribedPins = 4096;

// Events the host itself turns into a variable write before the notification.
constexpr int32_t kListWriteFlag = 0x40000000;

}  // namespace

ModuleInstance::ModuleInstance(const ModuleLibrary& library, InstanceOptions options)
    : m_library(library), m_options(std::move(options))
{
    if (m_options.block_size <= 0) throw HostError("block size must be positive for '" + library.Path() + "'");
    // HostCallback later finds this instance through the record's host_value.
    m_record =
        static_cast<ModuleRecord*>(library.MakeModule(0, VORLA_MAKE_MODULE, &ModuleInstance::HostCallback, this));
    if (m_record == nullptr) throw HostError("makeModule of '" + library.Path() + "' created no module object");
    m_process_entry = m_record->process;

    // Pins are asked for in order until the module answers 0; past the limit the module is closed
    // before the throw.
    for (int32_t i = 0;; ++i) {
        if (i >= kMaxDescribedPins) {
            Close();
            throw HostError("module in '" + library.Path() + "' describes more than " +
                            std::to_string(kMaxDescribedPins) + " pins");
        }
        VorlaPinProperties properties{};
        if (Dispatch(MOD_GET_PIN_PROPERTIES, i, 0, &properties) == 0) break;
        PinDescription pin;
        pin.index = i;
        pin.name = properties.name != nullptr ? properties.name : "";
        pin.direction = properties.direction;
        pin.datatype = properties.datatype;
        pin.has_default = properties.default_value != nullptr;
        if (pin.has_default) pin.default_text = properties.default_value;
        pin.has_extra = properties.extra_text != nullptr;
        if (pin.has_extra) pin.extra_text = properties.extra_text;
        pin.flags = properties.flags;
        pin.variable = properties.variable;
        m_pins.push_back(pin);
    }

    // A negative option means one pin per description; otherwise the option wins and may be more
    // or fewer than were described.
    m_pin_count = m_options.pin_count < 0 ? static_cast<int32_t>(m_pins.size()) : m_options.pin_count;
    const size_t count = static_cast<size_t>(m_pin_count);
    m_buffers.resize(count);
    m_lent.assign(count, nullptr);
    m_list_values.assign(count, 0);
    m_input_status.assign(count, STATUS_STILL);
    m_output_status.assign(count, STATUS_STILL);
    m_connected.assign(count, 0);
    m_held.assign(count, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        // Pins past the described ones repeat the last description.
        if (m_pins.empty()) break;
        // For example, with 3 described pins and a pin count of 5, pins 3 and 4 take the
        // description of pin 2.
        const PinDescription& pin = m_pins[std::min(i, m_pins.size() - 1)];
        if (pin.datatype == DT_FSAMPLE) {
            // Inputs start at their default sample value, outputs at silence.
            const float start = pin.direction == DR_IN ? DefaultSampleValue(pin) : 0.0f;
            m_buffers[i].assign(static_cast<size_t>(m_options.block_size), start);
        } else if (pin.datatype == DT_LIST && pin.has_default) {
            m_list_values[i] = static_cast<int16_t>(DefaultWholeNumber(pin));
        }
    }
    m_events.reserve(256);
}

ModuleInstance::~ModuleInstance()
{
    // The panel is detached first, so that it no longer points at this instance.
    if (m_panel != nullptr) m_panel->AttachModule(nullptr);
    Close();
}

int32_t ModuleInstance::FindPin(const std::string& name) const
{
    for (const PinDescription& pin : m_pins)
        if (pin.name == name) return pin.index;
    return -1;
}

void ModuleInstance::Open()
{
    // Opening happens at most once, and never after Close.
    if (m_open || m_closed) return;
    if (m_options.send_rate_and_size) {
        Dispatch(MOD_SAMPLE_RATE, 0, 0, nullptr, m_options.sample_rate);
        Dispatch(MOD_BLOCK_SIZE, 0, m_options.block_size);
    }
    BindVariables();
    // Preset list values reach the module's variables before MOD_OPEN, so the module sees them
    // while opening.
    for (size_t i = 0; i < m_pins.size() && i < m_list_values.size(); ++i)
        if (m_pins[i].datatype == DT_LIST && m_pins[i].variable != nullptr)
            *static_cast<int16_t*>(m_pins[i].variable) = m_list_values[i];
    Dispatch(MOD_OPEN);
    m_open = true;
    // Each input's status is announced as an event due at the current clock, delivered at the next
    // block.
    if (m_options.announce_inputs) {
        for (const PinDescription& pin : m_pins)
            if (pin.direction == DR_IN && ValidPin(pin.index)) SetInputStatus(pin.index, InputStatus(pin.index));
    }
}

void ModuleInstance::Close()
{
    if (m_closed || m_record == nullptr) return;
    Dispatch(MOD_CLOSE);
    // With the record cleared, Dispatch, event delivery and processing all become no-ops, and a
    // second Close returns early.
    m_record = nullptr;
    m_closed = true;
    m_open = false;
}

float* ModuleInstance::Buffer(int32_t pin)
{
    if (!ValidPin(pin) || m_buffers[static_cast<size_t>(pin)].empty())
        throw HostError("pin " + std::to_string(pin) + " of '" + m_library.Path() + "' has no sample buffer");
    return Samples(static_cast<size_t>(pin));
}

const float* ModuleInstance::Buffer(int32_t pin) const { return const_cast<ModuleInstance*>(this)->Buffer(pin); }

bool ModuleInstance::LendBuffer(int32_t pin, float* samples)
{
    // Only a pin whose variable the host rewrites before every block can be
    // moved; one bound at open keeps the buffer it was given then.
    if (!ValidPin(pin) || m_buffers[static_cast<size_t>(pin)].empty() || pin >= static_cast<int32_t>(m_pins.size()) ||
        m_pins[static_cast<size_t>(pin)].variable == nullptr)
        return false;
    m_lent[static_cast<size_t>(pin)] = samples;
    return true;
}

void ModuleInstance::SetList(int32_t pin, int16_t value, int64_t clock)
{
    if (!ValidPin(pin)) throw HostError("no pin " + std::to_string(pin));
    HostEvent event{};
    // The flag makes delivery write the list value into the variable at the event's due clock,
    // then clear both flag and value before the module sees the event.
    event.kind = EV_PIN_STATUS | kListWriteFlag;
    event.value = STATUS_CHANGED_ONCE;
    event.short_value = value;
    event.data = pin;
    ScheduleAt(event, clock < 0 ? m_clock : clock);
}

void ModuleInstance::PresetList(int32_t pin, int16_t value)
{
    if (!ValidPin(pin)) throw HostError("no pin " + std::to_string(pin));
    if (m_open || m_closed) throw HostError("a list can be preset only before the module opens");
    m_list_values[static_cast<size_t>(pin)] = value;
}

void ModuleInstance::SetInputStatus(int32_t pin, int32_t status, int64_t clock)
{
    if (!ValidPin(pin)) throw HostError("no pin " + std::to_string(pin));
    // The status is recorded at once, though the module hears of it only when the event falls due;
    // RunPiece's streaming check reads this record.
    m_input_status[static_cast<size_t>(pin)] = status;
    HostEvent event{};
    event.kind = EV_PIN_STATUS;
    event.value = status;
    event.data = pin;
    ScheduleAt(event, clock < 0 ? m_clock : clock);
}

void ModuleInstance::SetConnected(int32_t pin, bool connected)
{
    if (!ValidPin(pin)) throw HostError("no pin " + std::to_string(pin));
    m_connected[static_cast<size_t>(pin)] = connected ? 1 : 0;
}

// The event's 32-bit stamp is widened relative to the current clock.
void ModuleInstance::ScheduleEvent(const HostEvent& event) { ScheduleAt(event, WholeClock(event.time_stamp)); }

void ModuleInstance::ScheduleAt(HostEvent event, int64_t due)
{
    event.time_stamp = static_cast<int32_t>(due);
    // Stable: events of one clock keep the order in which they were scheduled.
    auto at = std::upper_bound(m_events.begin(), m_events.end(), due,
                               [](int64_t clock, const PendingEvent& pending) { return clock < pending.due; });
    // For example, with events due at 10, 10 and 20, a new event due at 10 lands after the second
    // 10.
    m_events.insert(at, {due, event});
}

int64_t ModuleInstance::WholeClock(int32_t clock32) const
{
    // The distance from the current clock's low bits, taken modulo 2^32 into
    // -2^31 .. 2^31 - 1.
    const auto distance = static_cast<int32_t>(static_cast<uint32_t>(clock32) - static_cast<uint32_t>(m_clock));
    // For example, with m_clock at 2^32 + 5 and a stamp of -3, the distance is -8 and the answer
    // 2^32 - 3.
    return m_clock + distance;
}

void ModuleInstance::SetClock(int64_t clock)
{
    m_clock = clock;
    m_block_clock = clock;
}

void ModuleInstance::BindVariables()
{
    // Each block rewrites the described sample pins' variables, so a buffer lent since the last
    // block takes effect.
    const size_t described = std::min(m_pins.size(), m_buffers.size());
    for (size_t i = 0; i < described; ++i) {
        const PinDescription& pin = m_pins[i];
        if (pin.datatype == DT_FSAMPLE && pin.variable != nullptr) *static_cast<float**>(pin.variable) = Samples(i);
    }
}

void ModuleInstance::RunBlock(int32_t count)
{
    if (!m_open) throw HostError("module of '" + m_library.Path() + "' is not open");
    if (count < 0 || count > m_options.block_size)
        throw HostError("block of " + std::to_string(count) + " samples does not fit the buffers of " +
                        std::to_string(m_options.block_size));
    m_block_clock = m_clock;
    BindVariables();
    int32_t position = 0;
    // For example, with the clock at 1000, a block of 64 and an event due at 1020, samples 0 to 19
    // run, the event is delivered, then samples 20 to 63 run. A count of 0 runs nothing and
    // delivers nothing.
    while (position < count) {
        DeliverDueEvents();
        int32_t end = count;
        if (!m_events.empty()) {
            const int64_t next = m_events.front().due - m_block_clock;
            // An event due at or before the current position is delivered by the next
            // DeliverDueEvents call; one due at or past the block's end waits for a later block.
            if (next > position && next < end) end = static_cast<int32_t>(next);
        }
        RunPiece(position, end - position);
        position = end;
        m_clock = m_block_clock + position;
    }
}

void ModuleInstance::DeliverDueEvents()
{
    // Panel messages queued during earlier module calls go out before the events.
    DeliverPanelMessages();
    while (!m_events.empty() && m_events.front().due <= m_clock) {
        HostEvent event = m_events.front().event;
        m_events.erase(m_events.begin());
        // A late event is stamped with the clock at which it is actually delivered.
        event.time_stamp = static_cast<int32_t>(m_clock);
        if ((event.kind & kListWriteFlag) != 0) {
            event.kind &= ~kListWriteFlag;
            const size_t pin = static_cast<size_t>(event.data);
            // The pin index was checked when SetList scheduled the event.
            m_list_values[pin] = event.short_value;
            if (pin < m_pins.size() && m_pins[pin].variable != nullptr)
                *static_cast<int16_t*>(m_pins[pin].variable) = event.short_value;
            event.short_value = 0;
        }
        DeliverEvent(event);
    }
}

void ModuleInstance::DeliverEvent(HostEvent event)
{
    if (m_record == nullptr) return;
    m_clock = WholeClock(event.time_stamp);
    if (event.kind == EV_PIN_STATUS) m_asleep = false;  // an input status change wakes the module
    // The depth tells PostPanelMessage that the module is inside a call.
    ++m_call_depth;
    m_record->event_entry(m_record->object, &event);
    --m_call_depth;
}

void ModuleInstance::RunPiece(int32_t buffer_offset, int32_t sample_count)
{
    if (m_record == nullptr) return;
    if (m_asleep) {
        // A sleeping module is not called; its outputs may repeat their last samples.
        if (m_options.hold_outputs_while_asleep) HoldOutputs(buffer_offset, sample_count);
        return;
    }
    m_clock = m_block_clock + buffer_offset;
    // HOST_PROCESS_CHANGED may also replace the entry during a call.
    if (m_process_entry == nullptr) m_process_entry = m_record->process;
    ++m_call_depth;
    m_process_entry(m_record->object, buffer_offset, sample_count);
    --m_call_depth;
    if (m_sleep_requested) {
        m_sleep_requested = false;
        // A module with a streaming input cannot know that it stays quiet: only
        // one whose inputs are all still is left out of processing.
        const bool streaming =
            std::find(m_input_status.begin(), m_input_status.end(), STATUS_STREAMING) != m_input_status.end();
        if (!streaming) m_asleep = true;
    }
    if (m_options.hold_outputs_while_asleep && sample_count > 0) {
        // The last sample of every buffer is remembered, though HoldOutputs repeats only those of
        // output pins.
        for (size_t i = 0; i < m_held.size(); ++i)
            if (!m_buffers[i].empty()) m_held[i] = Samples(i)[buffer_offset + sample_count - 1];
    }
}

void ModuleInstance::HoldOutputs(int32_t buffer_offset, int32_t sample_count)
{
    for (size_t i = 0; i < m_held.size(); ++i) {
        if (m_buffers[i].empty()) continue;
        // m_pins is not empty here, because buffers are filled only when pins were described.
        const PinDescription& pin = m_pins[std::min(i, m_pins.size() - 1)];
        if (pin.direction != DR_OUT) continue;
        std::fill_n(Samples(i) + buffer_offset, sample_count, m_held[i]);
    }
}

// Processes a piece even while the module sleeps; it sleeps again afterwards if it slept before or
// asked to during the piece.
void ModuleInstance::ProcessRaw(int32_t buffer_offset, int32_t sample_count)
{
    if (m_record == nullptr) return;
    BindVariables();
    const bool was_asleep = m_asleep;
    m_asleep = false;
    RunPiece(buffer_offset, sample_count);
    m_asleep = m_asleep || was_asleep;
    // The clock ends at the end of the piece.
    m_clock = m_block_clock + buffer_offset + sample_count;
}

intptr_t ModuleInstance::Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt)
{
    if (m_record == nullptr) return 0;
    ++m_call_depth;
    const intptr_t result = m_record->dispatcher(m_record, opcode, index, value, ptr, opt);
    --m_call_depth;
    return result;
}

void ModuleInstance::PostPanelMessage(int32_t tag, const void* data, int32_t length)
{
    // Outside any module call the message goes to the module at once. Inside one, its bytes are
    // copied and queued for DeliverDueEvents, so the dispatcher is never entered from within
    // itself.
    if (m_call_depth == 0) {
        Dispatch(MOD_PANEL_MESSAGE, length, tag, const_cast<void*>(data));
        return;
    }
    PanelMessage message{tag, {}};
    if (data != nullptr && length > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        message.bytes.assign(bytes, bytes + length);
    }
    m_panel_messages.push_back(std::move(message));
}

void ModuleInstance::DeliverPanelMessages()
{
    while (!m_panel_messages.empty()) {
        PanelMessage message = std::move(m_panel_messages.front());
        m_panel_messages.pop_front();
        Dispatch(MOD_PANEL_MESSAGE, static_cast<int32_t>(message.bytes.size()), message.tag,
                 message.bytes.empty() ? nullptr : message.bytes.data());
    }
}

intptr_t VORLA_CDECL ModuleInstance::HostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                                  float)
{
    // A null record or an unset host_value answers 0.
    if (record == nullptr) return 0;
    auto* instance = static_cast<ModuleInstance*>(static_cast<ModuleRecord*>(record)->host_value);
    if (instance == nullptr) return 0;
    return instance->OnHostCall(opcode, index, value, ptr);
}

intptr_t ModuleInstance::OnHostCall(int32_t opcode, int32_t index, int32_t value, void* ptr)
{
    // The watcher sees every call before it is handled, stamped with the 64-bit clock.
    if (m_options.on_host_call)
        m_options.on_host_call({opcode, index, value, reinterpret_cast<intptr_t>(ptr), m_clock});

    switch (opcode) {
    case HOST_PIN_STATUS:
        if (ValidPin(index)) {
            // The module passes its 32-bit clock in ptr.
            m_output_status[static_cast<size_t>(index)] = value;
            // The module reports its 32-bit clock.
            if (on_output_status)
                on_output_status(index, value, WholeClock(static_cast<int32_t>(reinterpret_cast<intptr_t>(ptr))));
        }
        return 0;
    case HOST_IS_PIN_CONNECTED:
        return ValidPin(index) ? m_connected[static_cast<size_t>(index)] : 0;
    case HOST_GET_SAMPLE_CLOCK:
        // Only the low 32 bits of the clock are answered.
        return static_cast<intptr_t>(static_cast<int32_t>(m_clock));
    case HOST_GET_PIN_BUFFER:
        if (!ValidPin(index) || m_buffers[static_cast<size_t>(index)].empty()) return 0;
        return reinterpret_cast<intptr_t>(m_buffers[static_cast<size_t>(index)].data());
    case HOST_GET_BUFFER_CLOCK: {
        // The module subtracts this from its 32-bit sample clock in address-wide
        // arithmetic to find the current sample in the buffer: answered
        // relative to that 32-bit clock, the difference is the offset into the
        // buffer on both sides of a wrap (and the answer is the buffer clock
        // itself below 2^31, or with 32-bit addresses).
        const int64_t offset = m_clock - m_block_clock;
        // For example, with m_clock at 2^32 + 3 and the block begun at 2^32 - 5, the offset is 8
        // and the answer -5; the module's clock 3 minus -5 gives 8.
        return static_cast<intptr_t>(static_cast<int64_t>(static_cast<int32_t>(m_clock)) - offset);
    }
    case HOST_SLEEP:
        m_sleep_requested = true;
        return 0;
    case HOST_GET_PIN_COUNT:
        // This is the pin count chosen at construction, which may differ from the number of
        // descriptions.
        return m_pin_count;
    case HOST_TO_PANEL:
        // The panel receives the value as its first argument and the index as its second; the
        // watcher receives the value, the pointer and then the index.
        if (m_panel != nullptr) m_panel->DeliverModuleMessage(value, index, ptr);
        else if (on_panel_message) on_panel_message(value, ptr, index);
        return 0;
    case HOST_PROCESS_CHANGED:
        if (m_record != nullptr) m_process_entry = m_record->process;
        return 0;
    default:
        // Opcodes the host does not know answer 0.
        return 0;
    }
}

}  // namespace vorla::host
