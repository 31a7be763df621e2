// Rendering a patch file: runs its patch for the whole duration block by block,
// records the signals its outputs need, paints its panels, and writes its audio
// files and pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patch_file.h"

namespace vorla::cli {

struct RenderOptions {
    std::string out_dir;            // folder for relative output names ("" = current folder)
    std::string audio_file;         // the one file to write, in place of the patch's only audio
                                    // output; no plots or panel pictures then (render -o)
    bool write_outputs = true;      // false: run and record only (plots of the command line)
    bool quiet = false;             // nothing on stdout, no progress bar
    std::vector<SignalRef> record;  // further signals to keep whole
};

struct RenderResult {
    std::vector<std::vector<float>> recorded;  // RenderOptions::record, whole
};

// Throws FileError for a patch that cannot run (a wire cycle, an output that
// cannot be written) and std::runtime_error for other failures.
RenderResult Render(PatchFile& file, const RenderOptions& options);

// `name` placed in `out_dir` unless it is absolute.
std::string OutputPath(const std::string& out_dir, const std::string& name);

}  // namespace vorla::cli
