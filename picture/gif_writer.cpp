/*
 * Writes an animated GIF through giflib into a .partial file beside the target, and renames it
 * into place only when Finish succeeds. The constructor writes the screen descriptor, a 256-entry
 * table holding the colour cube, and a looping extension. Each Add then appends one frame with the
 * fixed delay, mapping every pixel to its cube index. Any failure, or destruction before Finish,
 * goes through Abandon, which closes the handle and deletes the partial file; a null m_gif then
 * refuses further frames.
 */
#include "gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace vorla::picture {

namespace {

// A fixed colour cube: 6 levels of red, 7 of green, 6 of blue.
constexpr int kRed = 6, kGreen = 7, kBlue = 6;

// Rounds a 0 to 255 component to the nearest of `levels` steps: 200 with 6 levels gives (1000 +
// 127) / 255 = 4.
int Level(uint32_t component, int levels) { return static_cast<int>((component * (levels - 1) + 127) / 255); }

GifByteType PaletteIndex(Colour colour)
{
    const int r = Level(colour & 0xFF, kRed), g = Level((colour >> 8) & 0xFF, kGreen),
              b = Level((colour >> 16) & 0xFF, kBlue);
    // The index (r * 7 + g) * 6 + b is at most (5 * 7 + 6) * 6 + 5 = 251, so only 252 of the 256
    // entries are used.
    return static_cast<GifByteType>((r * kGreen + g) * kBlue + b);
}

}  // namespace

GifWriter::GifWriter(const std::string& path, int32_t width, int32_t height, double delay_seconds)
    : m_path(path),
      m_temporary(path + ".partial"),
      m_width(width),
      m_height(height),
      m_delay(std::max(2, static_cast<int32_t>(std::lround(delay_seconds * 100.0))))
{
    int error = 0;
    m_gif = EGifOpenFileName(m_temporary.c_str(), false, &error);
    if (m_gif == nullptr) throw std::runtime_error("cannot write '" + path + "': " + GifErrorString(error));
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    for (int r = 0; r < kRed; ++r)
        for (int g = 0; g < kGreen; ++g)
            for (int b = 0; b < kBlue; ++b)
                colours[static_cast<size_t>((r * kGreen + g) * kBlue + b)] = {
                    static_cast<GifByteType>(r * 255 / (kRed - 1)), static_cast<GifByteType>(g * 255 / (kGreen - 1)),
                    static_cast<GifByteType>(b * 255 / (kBlue - 1))};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifSetGifVersion(m_gif, true);
    bool ok = map != nullptr && EGifPutScreenDesc(m_gif, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Loop for ever.
    static GifByteType kLoop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block id 1, then a little-endian repeat count of 0, which means repeat for ever.
    GifByteType forever[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(m_gif, sizeof kLoop, kLoop) == GIF_OK &&
         EGifPutExtensionBlock(m_gif, sizeof forever, forever) == GIF_OK && EGifPutExtensionTrailer(m_gif) == GIF_OK;
    if (!ok) {
        Abandon();
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

GifWriter::~GifWriter() { Abandon(); }

void GifWriter::Abandon()
{
    if (m_gif == nullptr) return;
    int error = 0;
    EGifCloseFile(m_gif, &error);
    m_gif = nullptr;
    std::remove(m_temporary.c_str());
}

void GifWriter::Add(const Image& frame)
{
    if (m_gif == nullptr) throw std::runtime_error("'" + m_path + "' is already finished");
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = m_delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(m_gif, 0, 0, m_width, m_height, false, nullptr) == GIF_OK;
    std::vector<GifByteType> row(static_cast<size_t>(m_width));
    for (int32_t y = 0; ok && y < m_height; ++y) {
        // Pixel answers 0 outside the frame, so a frame smaller than the writer is padded with
        // black.
        for (int32_t x = 0; x < m_width; ++x) row[static_cast<size_t>(x)] = PaletteIndex(frame.Pixel(x, y));
        ok = EGifPutLine(m_gif, row.data(), m_width) == GIF_OK;
    }
    if (!ok) {
        Abandon();
        throw std::runtime_error("cannot write '" + m_path + "'");
    }
    ++m_frames;
}

void GifWriter::Finish()
{
    if (m_gif == nullptr) throw std::runtime_error("'" + m_path + "' is already finished");
    int error = 0;
    const bool closed = EGifCloseFile(m_gif, &error) == GIF_OK;
    // Cleared before the checks, so the destructor's Abandon does nothing and later calls throw.
    m_gif = nullptr;
    if (!closed || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        std::remove(m_temporary.c_str());
        throw std::runtime_error("cannot write '" + m_path + "'");
    }
}

}  // namespace vorla::picture
