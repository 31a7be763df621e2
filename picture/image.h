// An RGB picture in memory that can be saved as a PNG: the picture behind the
// host's canvas, and the surface of every plot and picture the tools draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colour.h"

namespace vorla::picture {

class Image {
public:
    Image(int32_t width, int32_t height, Colour background = Rgb(0, 0, 0));

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    // Sets one pixel; points outside the picture are clipped. Returns the colour set.
    Colour SetPixel(int32_t x, int32_t y, Colour colour);
    // The pixel at (x, y); outside the picture, 0.
    Colour Pixel(int32_t x, int32_t y) const;
    void Fill(Colour colour);
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, Colour colour);
    // A straight line, both ends included.
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour colour);
    // Copies `source` with its top left corner at (x, y).
    void Blit(const Image& source, int32_t x, int32_t y);
    // Draws text with a small built-in 5x7 font (ASCII 32 to 126), one pixel per dot.
    void Text(int32_t x, int32_t y, const std::string& text, Colour colour);
    // The picture enlarged `factor` times, each pixel a factor x factor square
    // (a copy for a factor of 1 or less).
    Image Scaled(int32_t factor) const;

    // Writes the picture as an 8-bit RGB PNG; throws std::runtime_error naming
    // the file on failure. The file appears complete or not at all (written
    // beside it, then renamed).
    void SavePng(const std::string& path) const;

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<Colour> m_pixels;
};

}  // namespace vorla::picture
