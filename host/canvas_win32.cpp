// Canvas on Windows: a memory device context with a 32-bit top-down DIB section
// selected into it, so that the real GDI pixel calls draw into memory the host
// can read back.
#include "canvas_win32.h"

#include <windows.h>

#include "host_error.h"

namespace vorla::host {

namespace {

// DIB pixels are 0x00RRGGBB; device-context colours are 0x00BBGGRR.
picture::Colour SwapRedBlue(uint32_t colour)
{
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

}  // namespace

struct Canvas::Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;

    ~Surface()
    {
        if (dc != nullptr && previous != nullptr) SelectObject(dc, previous);
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
    }
};

Canvas::Canvas(int32_t width, int32_t height, picture::Colour background)
    : m_width(width), m_height(height), m_surface(std::make_unique<Surface>())
{
    if (width <= 0 || height <= 0)
        throw HostError("canvas of " + std::to_string(width) + " x " + std::to_string(height) + " pixels has no area");
    m_surface->dc = CreateCompatibleDC(nullptr);
    if (m_surface->dc == nullptr) throw HostError("cannot create a memory device context");

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is y = 0
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_surface->bitmap = CreateDIBSection(m_surface->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_surface->bitmap == nullptr || bits == nullptr)
        throw HostError("cannot create a " + std::to_string(width) + " x " + std::to_string(height) + " DIB section");
    m_surface->bits = static_cast<uint32_t*>(bits);
    m_surface->previous = SelectObject(m_surface->dc, m_surface->bitmap);
    Fill(background);
}

Canvas::~Canvas() = default;

int32_t Canvas::Dc() const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_surface->dc)); }

picture::Colour Canvas::Pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    GdiFlush();  // drawing calls may be batched
    const uint32_t stored =
        m_surface->bits[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    return SwapRedBlue(stored & 0x00FFFFFFu);
}

void Canvas::Fill(picture::Colour colour)
{
    GdiFlush();
    const uint32_t stored = SwapRedBlue(colour & 0x00FFFFFFu);
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    for (size_t i = 0; i < count; ++i) m_surface->bits[i] = stored;
}

}  // namespace vorla::host
