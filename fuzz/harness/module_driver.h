// ModuleDriver: one module object (and its panel, where the library has one)
// driven only with calls a host may legitimately make, whatever the values in
// its input buffers. The fuzzers and the hostile-input tests share it.
//
// What it never sends: dispatcher opcodes 7 and 10, a second MOD_OPEN, anything
// after MOD_CLOSE, an event whose time stamp is not the current clock, a pin
// status for a pin the module does not have, an EV_CALL, a list value that is
// not one of the list's entries, a process call outside the buffers, or a module
// message of the wrong size to a panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "module_instance.h"
#include "module_library.h"
#include "module_profile.h"
#include "panel_instance.h"

namespace vorla::host {
class Canvas;
}

namespace vorla::reliability {

struct DriverSettings {
    float sample_rate = 44100.0f;
    int32_t block_size = 1024;
    // Whether HOST_IS_PIN_CONNECTED answers true, per input pin (bit n for pin n).
    uint32_t connected = 0xFFFFFFFFu;
    // Create the library's panel, if it has one, and link it to the module.
    bool attach_panel = true;
};

class ModuleDriver {
public:
    // Samples of ordinary input after which every output must be finite: three
    // of the longest frames any module keeps, and a block.
    static constexpr int32_t kRecoveryFrames = 3 * 4096;

    // Creates and opens the module.
    ModuleDriver(const host::ModuleLibrary& library, const DriverSettings& settings = {});
    ~ModuleDriver();
    ModuleDriver(const ModuleDriver&) = delete;
    ModuleDriver& operator=(const ModuleDriver&) = delete;

    host::ModuleInstance& Module() { return *m_module; }
    host::PanelInstance* Panel() { return m_panel.get(); }
    const ModuleProfile& Profile() const { return m_profile; }
    int32_t BlockSize() const { return m_settings.block_size; }

    const std::vector<int32_t>& FloatInputs() const { return m_float_inputs; }
    const std::vector<int32_t>& ListPins() const { return m_list_pins; }
    const std::vector<int32_t>& Outputs() const { return m_outputs; }
    // The trigger input of the profile, or -1.
    int32_t TriggerPin() const { return m_trigger; }
    // The value an input returns to after hostile input.
    float OrdinaryValue(int32_t pin) const;

    // Writes the whole buffer of a float input.
    void Fill(int32_t pin, float value);
    float* Buffer(int32_t pin) { return m_module->Buffer(pin); }
    // Every float input at its ordinary value.
    void FillOrdinary();

    // Chooses entry `entry` (modulo the entry count) of a list pin and tells the
    // module at the current clock.
    void SetListEntry(int32_t pin, uint32_t entry);
    // An input's status change at the current clock, delivered at once.
    void SendStatus(int32_t pin, int32_t status);
    // An input's status change `delay` samples into the next block.
    void ScheduleStatus(int32_t pin, int32_t status, int32_t delay);
    // An event of a kind that the module ignores or treats as a message.
    void SendOtherEvent(int32_t kind, int32_t value, int16_t short_value, intptr_t data);
    // A dispatcher opcode other than open, close, 7 and 10 (those are skipped).
    intptr_t Dispatch(int32_t opcode, int32_t index, int32_t value, float opt);
    // A message from the panel side to the module (MOD_PANEL_MESSAGE).
    void PanelMessageToModule(int32_t tag, int32_t length);

    // A full host block of `count` samples (clamped to the buffers).
    void RunBlock(int32_t count);
    // One process call at a buffer offset (both clamped to the buffers), as the
    // first piece of a new host block.
    void ProcessPiece(int32_t offset, int32_t count);

    // Panel calls; nothing without a panel. GUI_CLOSE and module messages are
    // not sent here. A paint tells the panel any drawing-area size; the device
    // context behind it is a small canvas that clips.
    void Paint(int32_t width, int32_t height);
    void PanelOpcode(int32_t opcode, int32_t index, int32_t value);

    // Ordinary input on every float input, a status change on each (which wakes
    // a sleeping module), a rising edge on the trigger, then kRecoveryFrames
    // samples and a block: every sample of that last block of every output must
    // be finite. Answers what went wrong, or an empty text.
    std::string Recover();

private:
    void StartBlockIfFull();
    const host::PinDescription& Pin(int32_t pin) const;

    DriverSettings m_settings;
    ModuleProfile m_profile;
    std::unique_ptr<host::ModuleInstance> m_module;
    std::unique_ptr<host::PanelInstance> m_panel;
    std::unique_ptr<host::Canvas> m_canvas;  // what the panel paints on, where there are canvases
    std::vector<int32_t> m_float_inputs;
    std::vector<int32_t> m_list_pins;
    std::vector<std::vector<host::ListEntry>> m_list_entries;  // per pin (empty for others)
    std::vector<int32_t> m_outputs;
    std::vector<float> m_ordinary;   // per pin
    std::vector<uint8_t> m_message;  // bytes of panel-to-module messages
    int32_t m_trigger = -1;
};

// The library of a module by name in a plug-in folder, loaded once per process
// (null when the file does not exist).
const host::ModuleLibrary* LoadOnce(const std::string& directory, const std::string& name, const std::string& suffix);

}  // namespace vorla::reliability
