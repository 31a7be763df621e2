// koptra: an XY oscilloscope.
//
// The module object cuts its two inputs into windows of 102 samples and hands
// each full window to its panel as a "data" message; it sends no further window
// until the panel has answered "ack". Every window begins at the start of a
// process call: the rest of the call in which a window completes is skipped.
// The panel (GuiModule) draws the windows.
#pragma once

#include <cstdint>

#include "scope_values.h"
#include "vorlamodule_table.h"

namespace koptra {

enum Pin : int32_t { kSignalA, kSignalB, kPinCount };

class Module : public VorlaTableModule<Module, kPinCount> {
public:
    using VorlaTableModule::VorlaTableModule;

    static const VorlaPinText kPins[kPinCount];
    VariableTable PinVariables();

    void Open() override;
    void OnPanelMessage(int32_t tag, int32_t length, const void* data) override;

private:
    // Copies samples into the current window; sends it once it is full.
    void CaptureProcess(int32_t buffer_offset, int32_t sample_count);
    // Skips the rest of a call and starts a new window with the next call.
    void RestartProcess(int32_t buffer_offset, int32_t sample_count);
    void SendCapture();
    // Whether the host reports a connection for an input pin it holds.
    bool PinConnected(int32_t index);

    float* m_in_a = nullptr;
    float* m_in_b = nullptr;
    int32_t m_capture_count = 0;
    bool m_awaiting_ack = false;
    ScopeValues m_values{};
    bool m_connected[kPinCount] = {false, false};
};

}  // namespace koptra
