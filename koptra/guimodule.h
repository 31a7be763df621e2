// GuiModule: the panel of koptra.
//
// It takes in the windows the module object sends ("data"), answers each with
// "ack" and a repaint request, and on every paint plots channel A (vertical,
// positive up) against channel B (horizontal, positive to the left) as single
// pixels: the newest window at full brightness over a trail of the 31 traces
// before it, redrawn dimmer the older they are. The panel never erases; the
// fading comes only from the redrawing.
#pragma once

#include <cstdint>

#include "scope_values.h"
#include "trace_colour.h"
#include "vorlagui_base.h"

namespace koptra {

// Traces in the ring: the newest and its trail of 31.
constexpr int32_t kTraceCount = 32;

// One plotted window in screen coordinates, whole pixels held as floats.
struct TraceFrame {
    float y[kChannelLength];
    float x[kChannelLength];
};

class GuiModule : public VorlaGUI_base {
public:
    GuiModule(VorlaHostCallback callback, void* host_value);
    ~GuiModule() override;

    void Paint(void* dc, WindowInfo* window) override;
    void OnModuleMessage(int32_t tag, int32_t length, const void* data) override;

private:
    ScopeValues m_values{};
    TraceFrame m_history[kTraceCount]{};
    int32_t m_trace_index = 0;
    TraceColour m_colour{};
    ColourBgr m_colour_history[kTraceCount]{};
    // Filled by the host during the text query; never read.
    char m_reply[120]{};
};

}  // namespace koptra
