// WAV files as bytes in memory, for hosts without libsndfile (the WebAssembly
// engine): the same samples as vorla's audio files (audio_file.h) in the
// same sample formats, PCM converted and clipped as libsndfile does it.
#pragma once

#include <cstdint>
#include <vector>

#include "patch_file.h"

namespace vorla::cli {

// A whole WAV file of interleaved samples (frames x channels) at
// `sample_rate`: 32-bit float samples as they are, or 16/24-bit PCM: scaled
// by 2^31 in float arithmetic, rounded to the nearest (even on a tie), clipped
// to the full scale, and the top 16 or 24 bits of that written.
std::vector<uint8_t> WavBytes(const std::vector<float>& interleaved, int32_t channels, int32_t sample_rate,
                              SampleFormat format);

}  // namespace vorla::cli
