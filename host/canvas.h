// Canvas: a device context for hosts without a windowing system.
//
// Each canvas registers itself under a small integer, its device-context id:
// the value a host passes as the GUI_PAINT index. A panel draws on it through
// the process-wide pixel call
//     extern "C" uint32_t SetPixel(void* dc, int32_t x, int32_t y, uint32_t colour)
// (dc: the id widened to a pointer; colour: 0x00BBGGRR), which an executable
// provides by linking the vorla_set_pixel object library and exporting its
// symbols (see host/CMakeLists.txt). The picture behind the canvas can be saved
// as a PNG.
//
// Threading: canvases are created, drawn on and destroyed from one thread.
#pragma once

#include <cstdint>
#include <functional>

#include "image.h"

namespace vorla::host {

// One pixel call as a panel made it.
struct PixelCall {
    int32_t x;
    int32_t y;
    picture::Colour colour;

    friend bool operator==(const PixelCall&, const PixelCall&) = default;
};

class Canvas {
public:
    // Answer of the pixel call for a point outside the picture or an unknown
    // device context.
    static constexpr uint32_t kPixelFailed = 0xFFFFFFFFu;

    Canvas(int32_t width, int32_t height, picture::Colour background = picture::Rgb(0, 0, 0));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The device-context id to paint with (1 or more, unique while the canvas lives).
    int32_t Dc() const { return m_dc; }
    picture::Image& Picture() { return m_image; }
    const picture::Image& Picture() const { return m_image; }
    // The same reading as the Windows canvas offers (canvas_win32.h).
    int32_t Width() const { return m_image.Width(); }
    int32_t Height() const { return m_image.Height(); }
    // The pixel at (x, y) as 0x00BBGGRR; 0 outside the picture.
    picture::Colour Pixel(int32_t x, int32_t y) const { return m_image.Pixel(x, y); }
    void Fill(picture::Colour colour) { m_image.Fill(colour); }

    // Sees every pixel call on the canvas before it is answered, for a host
    // that watches what a panel draws (tests); none by default.
    std::function<void(const PixelCall&)> on_pixel_call;

    // The pixel call on this canvas: sets the pixel (clipped) and answers the
    // colour set, or kPixelFailed outside the picture.
    uint32_t SetPixel(int32_t x, int32_t y, picture::Colour colour);

    // The canvas registered under a device context, or null.
    static Canvas* Find(void* dc);

private:
    picture::Image m_image;
    int32_t m_dc;
};

// What the exported SetPixel does: the pixel call on the canvas registered
// under `dc`; kPixelFailed for an unknown device context.
uint32_t CanvasSetPixel(void* dc, int32_t x, int32_t y, uint32_t colour);

}  // namespace vorla::host
