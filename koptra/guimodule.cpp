// koptra's panel (GuiModule): taking in the module's windows and drawing the
// fading XY trail.
#include "guimodule.h"

#include <cstdint>
#include <cstring>

#include "device_pixel.h"
#include "vorla_assert.h"

namespace koptra {

namespace {

const char kTextQuery[] = "tty";

// Drawing area the panel asks for.
constexpr int32_t kPanelSize = 100;

// The integer part, toward zero. A value with no int32 integer part (NaN, or
// beyond the range) gives INT32_MIN, as the x86 conversion does.
int32_t Truncate(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// centre - integer part of `offset`, in wrapping 32-bit arithmetic.
float ScreenCoordinate(int32_t centre, float offset)
{
    const uint32_t difference = static_cast<uint32_t>(centre) - static_cast<uint32_t>(Truncate(offset));
    return static_cast<float>(static_cast<int32_t>(difference));
}

uint32_t PackColour(int32_t red, int32_t green, int32_t blue)
{
    return (static_cast<uint32_t>(red) & 0xFFu) | ((static_cast<uint32_t>(green) & 0xFFu) << 8) |
           ((static_cast<uint32_t>(blue) & 0xFFu) << 16);
}

// A trail trace's colour: its level (69 for the oldest to 249) times its colour.
uint32_t TrailColour(int32_t level, const ColourBgr& colour)
{
    return PackColour(static_cast<int32_t>(static_cast<float>(level) * colour.red),
                      static_cast<int32_t>(static_cast<float>(level) * colour.green),
                      static_cast<int32_t>(static_cast<float>(level) * colour.blue));
}

uint32_t NewestColour(const ColourBgr& colour)
{
    return PackColour(static_cast<int32_t>(colour.red * 255.0f), static_cast<int32_t>(colour.green * 255.0f),
                      static_cast<int32_t>(colour.blue * 255.0f));
}

void DrawPoint(void* dc, float x, float y, uint32_t colour) { DrawPixel(dc, Truncate(x), Truncate(y), colour); }

// Point 0, then each point followed by the midpoint between it and the one before.
void DrawTrace(void* dc, const TraceFrame& trace, uint32_t colour)
{
    DrawPoint(dc, trace.x[0], trace.y[0], colour);
    for (int32_t j = 1; j < kDrawnPoints; ++j) {
        DrawPoint(dc, trace.x[j], trace.y[j], colour);
        DrawPoint(dc, (trace.x[j - 1] + trace.x[j]) * 0.5f, (trace.y[j - 1] + trace.y[j]) * 0.5f, colour);
    }
}

}  // namespace

GuiModule::GuiModule(VorlaHostCallback callback, void* host_value) : VorlaGUI_base(callback, host_value)
{
    m_colour.Init();
    CallHost(GUI_HOST_SIZE, kPanelSize, kPanelSize, nullptr, 0.0f);
    CallHost(GUI_HOST_INIT_A, 0, 0, nullptr, 0.0f);
    CallHost(GUI_HOST_INIT_B, 1, 0, nullptr, 0.0f);
}

GuiModule::~GuiModule() = default;

void GuiModule::OnModuleMessage(int32_t, int32_t length, const void* data)
{
    if (length != static_cast<int32_t>(sizeof m_values))
        VorlaAssertFail("p_length == sizeof(values)", "guimodule", 129);
    if (data != nullptr) std::memcpy(&m_values, data, sizeof m_values);
    SendToModule(kAckTag, 0, nullptr);
    RequestRepaint();
}

void GuiModule::Paint(void* dc, WindowInfo* window)
{
    if (window == nullptr) return;
    // The text's address travels in the 32-bit value argument.
    CallHost(GUI_HOST_TEXT_QUERY, window->handle, static_cast<int32_t>(reinterpret_cast<intptr_t>(kTextQuery)), m_reply,
             0.0f);
    const float scale = static_cast<float>(window->height * 0.4651162584);  // 1 / 2.15
    const int32_t cx = window->width / 2;
    const int32_t cy = window->height / 2;

    m_colour.Step();
    m_colour_history[m_trace_index] = m_colour.Current();
    m_trace_index = (m_trace_index + 1) % kTraceCount;

    // Oldest first, each one brighter than the one before.
    for (int32_t i = 1; i < kTraceCount; ++i) {
        const int32_t h = (m_trace_index + i) % kTraceCount;
        DrawTrace(dc, m_history[h], TrailColour(6 * i + 63, m_colour_history[h]));
    }

    // The newest window replaces the oldest trace.
    TraceFrame& newest = m_history[m_trace_index];
    for (int32_t j = 0; j < kDrawnPoints; ++j) {
        newest.y[j] = ScreenCoordinate(cy, m_values.a[j] * scale);
        newest.x[j] = ScreenCoordinate(cx, m_values.b[j] * scale);
    }
    DrawTrace(dc, newest, NewestColour(m_colour.Current()));
}

}  // namespace koptra
