// ScopeWindow: an X11 window, child of a window the host gives, that shows a
// picture enlarged by a whole factor.
//
// The window keeps the last picture it was given as an X image and puts it
// again whenever the X server exposes the window, so a redraw needs no new
// picture. It talks to the server over a display connection of its own.
//
// Threading: made, used and destroyed on one thread (the UI thread).
#pragma once

#include <cstdint>

#include "image.h"

// Xlib's own types, declared here so that users need not include Xlib.
struct _XDisplay;
struct _XImage;
struct _XGC;

namespace vorla::lv2 {

class ScopeWindow {
public:
    // Creates and maps a (width × zoom) by (height × zoom) child of `parent`, in
    // the parent's visual, black until the first Show. Throws std::runtime_error
    // when the display cannot be opened or its visual has no red, green and blue masks.
    ScopeWindow(unsigned long parent, int32_t width, int32_t height, int32_t zoom);
    ~ScopeWindow();
    ScopeWindow(const ScopeWindow&) = delete;
    ScopeWindow& operator=(const ScopeWindow&) = delete;

    // The X window id (what the host gets as the UI's widget).
    unsigned long Id() const { return m_window; }
    int32_t Width() const { return m_width * m_zoom; }
    int32_t Height() const { return m_height * m_zoom; }

    // Takes `picture` (its top left width × height pixels; outside it, black)
    // into the window, each pixel a zoom × zoom square.
    void Show(const vorla::picture::Image& picture);
    // Handles the window's pending events: an exposure puts the last picture
    // again. False once the window has been destroyed.
    bool HandleEvents();

private:
    // The X pixel value of a 0x00BBGGRR colour in the window's visual.
    unsigned long PixelValue(uint32_t colour) const;
    void Put();

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    _XGC* m_gc = nullptr;
    _XImage* m_image = nullptr;
    int32_t m_width;
    int32_t m_height;
    int32_t m_zoom;
    // The visual's colour masks: where red, green and blue go in a pixel value.
    unsigned long m_red_mask = 0;
    unsigned long m_green_mask = 0;
    unsigned long m_blue_mask = 0;
    bool m_destroyed = false;
};

}  // namespace vorla::lv2
