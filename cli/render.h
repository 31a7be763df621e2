// Rendering a patch file: runs its patch for the whole duration block by block,
// records the signals its outputs need, paints its panels, and writes its audio
// files and pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "patch_file.h"
#include "plot.h"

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

// A signal to plot: its label and its samples from the start of the render
// (or of the file).
struct PlotSignal {
    std::string label;
    std::span<const float> samples;
};

// Draws samples `first` to `end` (excluded; both cut to each signal's length)
// of every signal into one plot and writes it as a PNG at `path`, making its
// folder first. Answers what was written, "plot of N signals". Throws
// std::runtime_error naming the file when it cannot be written.
std::string WritePlot(const std::string& path, const std::vector<PlotSignal>& signals, size_t first, size_t end,
                      const picture::PlotOptions& options);

}  // namespace vorla::cli
