// Audio files through libsndfile: written whole to a file beside the target and
// renamed into place, so a failed write leaves no half-written file; and read
// back for plots of existing recordings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch_file.h"

namespace vorla::cli {

// Writes interleaved samples (frames x channels) at `sample_rate`. The format
// follows the file's extension (.wav, .aif/.aiff, .flac; FLAC takes PCM only);
// PCM formats clip to the full scale. Throws std::runtime_error naming the file.
void WriteAudioFile(const std::string& path, const std::vector<float>& interleaved, int32_t channels,
                    int32_t sample_rate, SampleFormat format);

struct AudioData {
    int32_t channels = 0;
    int32_t sample_rate = 0;
    std::vector<std::vector<float>> samples;  // one vector per channel
};

// Reads any file libsndfile knows; throws std::runtime_error naming the file.
AudioData ReadAudioFile(const std::string& path);

}  // namespace vorla::cli
