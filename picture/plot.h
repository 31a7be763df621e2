// Waveform plots: signals over time drawn into an Image, one lane per signal,
// with a time axis and value labels. For tools that show what a patch or a
// module produced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"

namespace vorla::picture {

// One signal to plot: its samples, a label, and a colour (0 picks one).
struct PlotSeries {
    std::string label;
    std::vector<float> samples;
    Colour colour = 0;
};

struct PlotOptions {
    int32_t width = 1200;       // the whole picture
    int32_t lane_height = 180;  // each signal's lane
    double sample_rate = 44100.0;
    double start_seconds = 0.0;  // the time of each series' first sample
    std::string title;
};

// Draws every series in its own lane, scaled to its own range (always including
// 0), samples that share a pixel column drawn as their minimum-to-maximum span.
// Values that are not finite are marked in red at the lane's edge.
Image PlotWaveforms(const std::vector<PlotSeries>& series, const PlotOptions& options = {});

// A round step for axis ticks: 1, 2 or 5 times a power of ten, near `span` / `count`.
double TickStep(double span, int32_t count);

}  // namespace vorla::picture
