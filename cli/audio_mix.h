// The samples of an audio output's channels as a render writes them.
#pragma once

#include <cstddef>

#include "patch_file.h"

namespace vorla::cli {

// Mixes `count` samples of one channel into `out` (every `stride`-th float):
// the channel's signal times its gain, times its "times" signal when it has
// one (`times` is then its samples, else ignored). Answers how many of the
// mixed samples are not finite numbers. Allocates nothing.
size_t MixChannel(const AudioChannel& channel, const float* signal, const float* times, size_t count, float* out,
                  size_t stride);

}  // namespace vorla::cli
