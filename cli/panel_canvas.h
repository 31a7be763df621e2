// The device contexts that panels paint on. While a CanvasBinding lives, its
// handle stands for an Image, and the pixel call the panels make (exported by
// the program as SetPixel) draws on that image.
#pragma once

#include <cstdint>

#include "image.h"

namespace vorla::cli {

class CanvasBinding {
public:
    explicit CanvasBinding(host::Image& image);
    ~CanvasBinding();
    CanvasBinding(const CanvasBinding&) = delete;
    CanvasBinding& operator=(const CanvasBinding&) = delete;

    // The device context to hand to GUI_PAINT.
    int32_t Handle() const { return m_handle; }

private:
    int32_t m_handle;
};

}  // namespace vorla::cli
