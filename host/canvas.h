// A drawing surface behind a device context: what the host paints a panel on.
// GUI_PAINT hands the panel Dc(); the panel draws with the system's pixel call,
// and the test reads the result back pixel by pixel.
#pragma once

#include <cstdint>
#include <memory>

namespace vorla::host {

class Canvas {
public:
    // A width x height surface, all black. Throws HostError when it cannot be made.
    Canvas(int32_t width, int32_t height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // The device context, as the index of GUI_PAINT carries it.
    int32_t Dc() const;
    // The pixel at (x, y) as 0x00BBGGRR; 0 outside the surface.
    uint32_t Pixel(int32_t x, int32_t y) const;
    // Sets every pixel to `colour` (0x00BBGGRR).
    void Fill(uint32_t colour);

private:
    struct Surface;
    int32_t m_width;
    int32_t m_height;
    std::unique_ptr<Surface> m_surface;
};

}  // namespace vorla::host
