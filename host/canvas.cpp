/*
 * Keeps a process-wide map from small integer device-context ids to the living canvases. Each
 * canvas takes the smallest free id when constructed and gives it back when destroyed. The
 * exported pixel call finds its canvas through Find before setting a clipped pixel.
 */
#include "canvas.h"

#include <map>

namespace vorla::host {

namespace {

std::map<int32_t, Canvas*>& Registry()
{
    static std::map<int32_t, Canvas*> canvases;
    return canvases;
}

// The smallest id from 1 that no living canvas holds.
int32_t FreeId()
{
    // The map walks in ascending key order, so with ids 1, 2 and 4 alive the walk stops at key 4
    // and answers 3.
    int32_t id = 1;
    for (const auto& entry : Registry()) {
        if (entry.first != id) break;
        ++id;
    }
    return id;
}

}  // namespace

Canvas::Canvas(int32_t width, int32_t height, picture::Colour background)
    : m_image(width, height, background), m_dc(FreeId())
{
    Registry()[m_dc] = this;
}

Canvas::~Canvas() { Registry().erase(m_dc); }

uint32_t Canvas::SetPixel(int32_t x, int32_t y, picture::Colour colour)
{
    if (on_pixel_call) on_pixel_call({x, y, colour});
    if (x < 0 || y < 0 || x >= m_image.Width() || y >= m_image.Height()) return kPixelFailed;
    m_image.SetPixel(x, y, colour & 0xFFFFFFu);
    return colour & 0xFFFFFFu;
}

Canvas* Canvas::Find(void* dc)
{
    const intptr_t id = reinterpret_cast<intptr_t>(dc);
    const auto found = Registry().find(static_cast<int32_t>(id));
    // The id was narrowed to 32 bits for the lookup; comparing against the full value rejects a
    // pointer such as 2^32 + 1 that would otherwise match canvas 1.
    if (found == Registry().end() || found->first != id) return nullptr;
    return found->second;
}

uint32_t CanvasSetPixel(void* dc, int32_t x, int32_t y, uint32_t colour)
{
    Canvas* canvas = Canvas::Find(dc);
    return canvas != nullptr ? canvas->SetPixel(x, y, colour) : Canvas::kPixelFailed;
}

}  // namespace vorla::host
