// Image::SavePng: the one part of the image class that needs libpng, apart so
// that builds without it (the WebAssembly engine) still have images.
#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "image.h"

namespace vorla::picture {

void Image::SavePng(const std::string& path) const
{
    const std::string temporary = path + ".partial";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write '" + path + "'");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(m_width) * 3);
    // Volatile because libpng reports errors by longjmp back to the setjmp below, and a
    // non-volatile local changed after setjmp is indeterminate after the jump. An empty picture is
    // refused here.
    volatile bool ok = png != nullptr && info != nullptr && m_width > 0 && m_height > 0;
    // A libpng error jumps back here with a nonzero result and lands in the else branch, which
    // abandons the file.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < m_height; ++y) {
            for (int32_t x = 0; x < m_width; ++x) {
                const Colour c = Pixel(x, y);
                // Colour holds red in its low byte, so the bytes go out as red, green, blue.
                row[static_cast<size_t>(x) * 3 + 0] = static_cast<uint8_t>(c & 0xFF);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>((c >> 8) & 0xFF);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>((c >> 16) & 0xFF);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    // Passes null for any struct that was never created, so a failed creation is still cleaned up.
    png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
    const bool closed = std::fclose(file) == 0;
    // A failed close can mean buffered data never reached the file, so it fails the save too.
    ok = closed && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

}  // namespace vorla::picture
