// Canvas on Windows: a real device context for panels to draw on with the
// system's own pixel call. It offers what the native Canvas (canvas.h) offers
// apart from the hook on pixel calls, which real GDI drawing cannot offer: a
// device context id for GUI_PAINT, and the pixels read back.
//
// Include "canvas.h" natively and this header on Windows; both declare
// vorla::host::Canvas.
#pragma once

#include <cstdint>
#include <memory>

#include "colour.h"

namespace vorla::host {

class Canvas {
public:
    // A width x height surface filled with `background`. Throws HostError when
    // it cannot be made.
    Canvas(int32_t width, int32_t height, picture::Colour background = picture::Rgb(0, 0, 0));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // The device context (an HDC), as the index of GUI_PAINT carries it.
    int32_t Dc() const;
    // The pixel at (x, y) as 0x00BBGGRR; 0 outside the surface.
    picture::Colour Pixel(int32_t x, int32_t y) const;
    // Sets every pixel to `colour`.
    void Fill(picture::Colour colour);

private:
    struct Surface;
    int32_t m_width;
    int32_t m_height;
    std::unique_ptr<Surface> m_surface;
};

}  // namespace vorla::host
