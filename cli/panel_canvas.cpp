#include "panel_canvas.h"

#include <map>

#include "vorla_abi.h"

namespace vorla::cli {

namespace {

std::map<int32_t, host::Image*>& Canvases()
{
    static std::map<int32_t, host::Image*> canvases;
    return canvases;
}

int32_t g_next_handle = 1;

}  // namespace

CanvasBinding::CanvasBinding(host::Image& image) : m_handle(g_next_handle++) { Canvases()[m_handle] = &image; }

CanvasBinding::~CanvasBinding() { Canvases().erase(m_handle); }

}  // namespace vorla::cli

// The pixel call of a panel's paint, resolved from the program by the module
// libraries: sets one pixel of the canvas the device context stands for (colour
// 0x00BBGGRR) and answers the colour set; an unknown device context draws
// nothing and answers -1.
extern "C" uint32_t SetPixel(void* dc, int32_t x, int32_t y, uint32_t colour)
{
    const auto handle = static_cast<int32_t>(reinterpret_cast<intptr_t>(dc));
    const auto found = vorla::cli::Canvases().find(handle);
    if (found == vorla::cli::Canvases().end()) return 0xFFFFFFFFu;
    return found->second->SetPixel(x, y, colour);
}
