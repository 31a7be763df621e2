// Animated GIF output for successive panel paints: frames are appended as they
// come, to a file beside the target that is renamed into place when finished.
#pragma once

#include <cstdint>
#include <string>

#include "image.h"

struct GifFileType;

namespace vorla::picture {

class GifWriter {
public:
    // Starts `path`, frames of width x height shown for `delay_seconds` each,
    // looping. Throws std::runtime_error naming the file.
    GifWriter(const std::string& path, int32_t width, int32_t height, double delay_seconds);
    ~GifWriter();  // an unfinished file is removed
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Appends a frame (the image must be width x height); colours are reduced to
    // a fixed 252-colour palette.
    void Add(const Image& frame);
    // Completes the file and renames it into place.
    void Finish();
    int32_t Frames() const { return m_frames; }

private:
    void Abandon();

    std::string m_path;
    std::string m_temporary;
    GifFileType* m_gif = nullptr;
    int32_t m_width;
    int32_t m_height;
    int32_t m_delay;  // hundredths of a second
    int32_t m_frames = 0;
};

}  // namespace vorla::picture
