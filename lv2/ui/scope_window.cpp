/*
 * Shows a picture in an X11 child window at an integer zoom. It keeps a client-side XImage of the
 * zoomed size. Show converts each picture pixel to the visual's format and writes it as a zoom x
 * zoom block, and Put copies the image to the window and waits for the server. HandleEvents drains
 * pending events, redraws the kept image on exposure, and notes when the window is destroyed,
 * after which nothing is drawn.
 */
#include "scope_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <stdexcept>

namespace vorla::lv2 {

namespace {

// An 8-bit component placed under `mask` (its top bits where the mask is narrower).
unsigned long Component(uint32_t value, unsigned long mask)
{
    // A zero mask would give a shift as wide as the type, hence the early return. Otherwise the
    // value is scaled to the mask's width and moved to its lowest set bit. Example: mask 0xF800
    // has 5 bits at shift 11, so 0xFF >> 3 = 0x1F lands as 0xF800; a 10-bit mask moves the value
    // up by 2, leaving the low bits zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long scaled =
        bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : static_cast<unsigned long>(value) >> (8 - bits);
    return (scaled << shift) & mask;
}

}  // namespace

ScopeWindow::ScopeWindow(unsigned long parent, int32_t width, int32_t height, int32_t zoom)
    : m_width(width), m_height(height), m_zoom(zoom)
{
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr) throw std::runtime_error("cannot open the X display");

    XWindowAttributes parent_attributes;
    if (XGetWindowAttributes(m_display, parent, &parent_attributes) == 0) {
        XCloseDisplay(m_display);
        throw std::runtime_error("the parent window is not there");
    }
    Visual* visual = parent_attributes.visual;
    m_red_mask = visual->red_mask;
    m_green_mask = visual->green_mask;
    m_blue_mask = visual->blue_mask;
    if (m_red_mask == 0 || m_green_mask == 0 || m_blue_mask == 0) {
        XCloseDisplay(m_display);
        throw std::runtime_error("the parent window's visual has no colour masks (true colour needed)");
    }

    const auto pixel_width = static_cast<unsigned int>(Width());
    const auto pixel_height = static_cast<unsigned int>(Height());
    // Zero colour maps to pixel 0 under any mask; it serves as both border and background.
    const unsigned long black = PixelValue(0);
    m_window = XCreateSimpleWindow(m_display, parent, 0, 0, pixel_width, pixel_height, 0, black, black);
    XSelectInput(m_display, m_window, ExposureMask | StructureNotifyMask);
    m_gc = XCreateGC(m_display, m_window, 0, nullptr);

    // The image takes the parent's visual and depth, which the simple window inherits, so
    // XPutImage needs no conversion. calloc zeroes bytes_per_line x height bytes, which
    // XDestroyImage frees later.
    m_image = XCreateImage(m_display, visual, static_cast<unsigned int>(parent_attributes.depth), ZPixmap, 0, nullptr,
                           pixel_width, pixel_height, 32, 0);
    if (m_image != nullptr)
        m_image->data = static_cast<char*>(std::calloc(static_cast<size_t>(m_image->bytes_per_line), pixel_height));
    // Each failure frees what was already made, in reverse order, before throwing, because the
    // destructor does not run when a constructor throws.
    if (m_image == nullptr || m_image->data == nullptr) {
        if (m_image != nullptr) XDestroyImage(m_image);
        XFreeGC(m_display, m_gc);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
        throw std::runtime_error("cannot make the window's image");
    }
    for (int32_t y = 0; y < Height(); ++y)
        for (int32_t x = 0; x < Width(); ++x) XPutPixel(m_image, x, y, black);

    XMapRaised(m_display, m_window);
    // Waits until the server has created and mapped the window before the constructor returns.
    XSync(m_display, False);
}

ScopeWindow::~ScopeWindow()
{
    XDestroyImage(m_image);    // frees the pixel data too
    XFreeGC(m_display, m_gc);  // outlives the window, whatever became of it
    // Closing the connection destroys the window on the server, and is safe
    // even when the host has destroyed the parent (and with it the window)
    // already, where a destroy request would fail.
    XCloseDisplay(m_display);
}

// Red is taken from the low byte, green from the next byte and blue from the third; the top byte
// is ignored.
unsigned long ScopeWindow::PixelValue(uint32_t colour) const
{
    return Component(colour & 0xFFu, m_red_mask) | Component((colour >> 8) & 0xFFu, m_green_mask) |
           Component((colour >> 16) & 0xFFu, m_blue_mask);
}

void ScopeWindow::Show(const vorla::picture::Image& picture)
{
    // Each picture pixel is written m_zoom squared times, so a 100 x 100 picture at zoom 3 fills
    // 300 x 300 image pixels.
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            const unsigned long pixel = PixelValue(picture.Pixel(x, y));
            for (int32_t dy = 0; dy < m_zoom; ++dy)
                for (int32_t dx = 0; dx < m_zoom; ++dx) XPutPixel(m_image, x * m_zoom + dx, y * m_zoom + dy, pixel);
        }
    }
    Put();
}

bool ScopeWindow::HandleEvents()
{
    bool exposed = false;
    // Stops once the window is gone, and several exposures in one call lead to a single Put.
    while (!m_destroyed && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == Expose) exposed = true;
        else if (event.type == DestroyNotify && event.xdestroywindow.window == m_window) m_destroyed = true;
    }
    if (exposed && !m_destroyed) Put();
    return !m_destroyed;
}

void ScopeWindow::Put()
{
    // A destroyed window is never drawn into.
    if (m_destroyed) return;
    XPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, static_cast<unsigned int>(Width()),
              static_cast<unsigned int>(Height()));
    // Waits until the server has drawn it: whoever looks next, over any
    // connection, sees the picture.
    XSync(m_display, False);
}

}  // namespace vorla::lv2
