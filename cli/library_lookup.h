// Finding module libraries: a path, or a bare name looked up in the plugin
// folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorla::cli {

struct LoadOptions {
    // Folders searched for a library named without a path (name + suffix).
    std::vector<std::string> plugin_dirs;
    // When positive, the patch runs in blocks of this many samples whatever
    // its file says (a host whose audio comes in blocks of its own size).
    int32_t block_size = 0;
};

// Finds a module library: a path (containing a '/' or ending in the library
// suffix) is taken relative to `base_dir`; a bare name is looked up in the
// plugin folders. Answers an empty text when nothing is found, and then puts
// what was looked for in `looked_at` (when given).
std::string FindLibrary(const std::string& name, const std::string& base_dir, const LoadOptions& options,
                        std::string* looked_at = nullptr);

// The library file suffix of this platform (".so", ".dll").
const char* LibrarySuffix();

}  // namespace vorla::cli
