// ModuleInstance: one module object driven exactly as the host application
// drives it.
//
// Construction: makeModule(0, 1), then the pin descriptions until the module
// answers 0. Open(): sample rate, block size, pin buffers bound, MOD_OPEN. Then
// RunBlock() processes blocks, splitting each around the events due inside it
// (pin status changes, list changes, panel messages), keeping the sample clock
// and honouring sleep. The destructor closes the object.
//
// The clock: the host counts samples in 64 bits; the module sees the low 32
// bits as a signed number (event time stamps, HOST_GET_SAMPLE_CLOCK, the clock
// of its status reports), as in a host whose counter is 32 bits wide. The
// module's numbers wrap past 2^31 and 2^32 samples while the host's do not:
// every time stamp the module gives or is given is read back as the 64-bit
// clock nearest to the host's current one, so events stay at their samples
// across the wrap, however long the host runs.
//
// Threading: one instance is used from one thread at a time, like the module.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "module_library.h"
#include "pin_text.h"
#include "vorla_abi.h"

namespace vorla::host {

class PanelInstance;

// One call the module made into the host callback.
struct HostCall {
    int32_t opcode;
    int32_t index;
    int32_t value;
    intptr_t ptr;
    int64_t clock;  // the host's sample clock when the call was made
};

// Sees every call a module or panel makes into the host callback, before the
// host answers it: for a host that watches what a module does (tests). Empty
// by default; then a call costs the host nothing but its answer.
using HostCallHook = std::function<void(const HostCall&)>;

struct InstanceOptions {
    float sample_rate = 44100.0f;
    int32_t block_size = 1024;
    // Pins the host holds for the object; a negative value means as many as
    // the module described (the host may hold more for a repeatable last pin).
    int32_t pin_count = -1;
    // Called for every host call from makeModule on; none by default.
    HostCallHook on_host_call;
    // Send MOD_SAMPLE_RATE and MOD_BLOCK_SIZE before MOD_OPEN.
    bool send_rate_and_size = true;
    // After MOD_OPEN, tell the module the status of every input (EV_PIN_STATUS at
    // the clock of open), as a host does when a patch starts.
    bool announce_inputs = true;
    // While the module sleeps, write the last sample of each output into the
    // output buffers (a settled output holds its value for the pins it feeds).
    // Off: the buffers keep whatever they held.
    bool hold_outputs_while_asleep = false;
};

class ModuleInstance {
public:
    ModuleInstance(const ModuleLibrary& library, InstanceOptions options = {});
    ~ModuleInstance();
    ModuleInstance(const ModuleInstance&) = delete;
    ModuleInstance& operator=(const ModuleInstance&) = delete;

    const ModuleLibrary& Library() const { return m_library; }
    const std::vector<PinDescription>& Pins() const { return m_pins; }
    // The index of the pin called `name`, or -1.
    int32_t FindPin(const std::string& name) const;
    ModuleRecord* Record() const { return m_record; }
    const InstanceOptions& Options() const { return m_options; }

    // Sends the rate and block size, makes the buffers and sends MOD_OPEN.
    void Open();
    bool IsOpen() const { return m_open; }
    // Sends MOD_CLOSE; the instance can do nothing more afterwards.
    void Close();

    // The sample buffer of an audio pin: the host-owned one (block_size
    // floats), or the one lent with LendBuffer.
    float* Buffer(int32_t pin);
    const float* Buffer(int32_t pin) const;
    // From the next RunBlock on, the pin's samples live in `samples` (owned by
    // the caller, room for as many samples as the blocks run), for a host that
    // has its own memory for them, such as a plug-in wrapper's output ports;
    // null gives the pin its own buffer back. Answers false, and changes
    // nothing, for a pin the module binds to one buffer at open (no variable)
    // or that has no sample buffer.
    bool LendBuffer(int32_t pin, float* samples);

    // Writes a list pin's value and tells the module (EV_PIN_STATUS,
    // STATUS_CHANGED_ONCE) at `clock` (the current clock when negative).
    void SetList(int32_t pin, int16_t value, int64_t clock = -1);
    // Before Open: the value a list pin holds when the module opens (instead of
    // its default text). No event; Open writes it into the module's variable.
    void PresetList(int32_t pin, int16_t value);
    // Sets an input's status as the host knows it and tells the module at `clock`
    // (the current clock when negative).
    void SetInputStatus(int32_t pin, int32_t status, int64_t clock = -1);
    int32_t InputStatus(int32_t pin) const { return m_input_status.at(static_cast<size_t>(pin)); }
    // Whether HOST_IS_PIN_CONNECTED answers true for a pin.
    void SetConnected(int32_t pin, bool connected);
    // Schedules any event; it is delivered when the clock reaches its time stamp
    // (a time stamp already past is delivered at the current clock). The 32-bit
    // time stamp stands for the clock nearest to the current one with those
    // low bits.
    void ScheduleEvent(const HostEvent& event);
    // The 64-bit clock nearest to the current one whose low 32 bits are
    // `clock32`: a clock as the module reads and writes it, made whole.
    int64_t WholeClock(int32_t clock32) const;

    // Processes `count` samples (at most block_size) as one block: buffers hold
    // the block from element 0, the block is split around its events, and a
    // sleeping module is not processed.
    void RunBlock(int32_t count);
    // Delivers the events due at the current clock, as the host does between
    // process calls.
    void DeliverDueEvents();
    // One raw process call through the record's process entry, with the host's
    // clock set to block start + buffer_offset for its duration. No events.
    void ProcessRaw(int32_t buffer_offset, int32_t sample_count);
    // Raw dispatcher call.
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // Raw event delivery with the clock at the event's time stamp (made whole
    // with WholeClock).
    void DeliverEvent(HostEvent event);

    int64_t Clock() const { return m_clock; }
    int64_t BlockClock() const { return m_block_clock; }
    // Moves the clock (and the buffers' clock) without processing.
    void SetClock(int64_t clock);

    bool Asleep() const { return m_asleep; }
    int32_t OutputStatus(int32_t pin) const { return m_output_status.at(static_cast<size_t>(pin)); }

    // Called when the module reports an output status (pin, status, clock).
    std::function<void(int32_t, int32_t, int64_t)> on_output_status;
    // Called for a message to the panel (tag, bytes, length; the bytes are valid
    // during the call only) when no panel is attached.
    std::function<void(int32_t, const void*, int32_t)> on_panel_message;

    // Room for `count` pending events, so that scheduling up to that many
    // allocates nothing (a real-time host reserves once, before it runs).
    void ReserveEvents(size_t count) { m_events.reserve(count); }

    // The panel that receives HOST_TO_PANEL messages, and whose messages come back.
    void AttachPanel(PanelInstance* panel) { m_panel = panel; }
    // A message from the panel: delivered at once when no call into the module is
    // running, else between process calls.
    void PostPanelMessage(int32_t tag, const void* data, int32_t length);

    // The host callback the instance gives to makeModule.
    static intptr_t VORLA_CDECL HostCallback(void* record, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                             float opt);

private:
    struct PanelMessage {
        int32_t tag;
        std::vector<uint8_t> bytes;
    };
    // An event waiting for its clock, kept with the whole 64-bit clock it is due at.
    struct PendingEvent {
        int64_t due;
        HostEvent event;
    };

    intptr_t OnHostCall(int32_t opcode, int32_t index, int32_t value, void* ptr);
    void BindVariables();
    void RunPiece(int32_t buffer_offset, int32_t sample_count);
    void HoldOutputs(int32_t buffer_offset, int32_t sample_count);
    void DeliverPanelMessages();
    // Schedules `event` for the whole clock `due` (its time stamp: the low 32 bits).
    void ScheduleAt(HostEvent event, int64_t due);
    bool ValidPin(int32_t pin) const { return pin >= 0 && pin < static_cast<int32_t>(m_buffers.size()); }
    // The samples pin `i` is bound to: the lent buffer, else its own.
    float* Samples(size_t i) { return m_lent[i] != nullptr ? m_lent[i] : m_buffers[i].data(); }

    const ModuleLibrary& m_library;
    InstanceOptions m_options;
    ModuleRecord* m_record = nullptr;
    std::vector<PinDescription> m_pins;
    int32_t m_pin_count = 0;
    std::vector<std::vector<float>> m_buffers;
    std::vector<float*> m_lent;  // per pin: a caller's buffer used instead of m_buffers (LendBuffer), or null
    std::vector<int16_t> m_list_values;
    std::vector<int32_t> m_input_status;
    std::vector<int32_t> m_output_status;
    std::vector<float> m_held;  // last sample of each output (hold_outputs_while_asleep)
    std::vector<uint8_t> m_connected;
    std::vector<PendingEvent> m_events;  // sorted by due clock
    std::deque<PanelMessage> m_panel_messages;
    VorlaProcessEntry m_process_entry = nullptr;
    PanelInstance* m_panel = nullptr;
    int64_t m_clock = 0;
    int64_t m_block_clock = 0;
    int32_t m_call_depth = 0;
    bool m_open = false;
    bool m_closed = false;
    bool m_asleep = false;
    bool m_sleep_requested = false;
};

}  // namespace vorla::host
