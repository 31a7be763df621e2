// Waveform plots: each lane scaled to its signal, values at the right height,
// and non-finite samples marked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot.h"

namespace {

using vorla::picture::Colour;
using vorla::picture::Image;
using vorla::picture::PlotOptions;
using vorla::picture::PlotSeries;
using vorla::picture::Rgb;

constexpr Colour kTrace = Rgb(0, 0, 255);

// The rows of column x where the trace colour is.
std::pair<int32_t, int32_t> TraceRows(const Image& image, int32_t x, Colour colour)
{
    int32_t top = -1, bottom = -1;
    for (int32_t y = 0; y < image.Height(); ++y)
        if (image.Pixel(x, y) == colour) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {top, bottom};
}

TEST(Plot, ValuesLandAtTheirHeightsWithinTheLane)
{
    // A step from 0 to 1 halfway: the first half on the zero line at the
    // bottom, the second at the top of the lane.
    PlotSeries step{"step", std::vector<float>(1000, 0.0f), kTrace};
    std::fill(step.samples.begin() + 500, step.samples.end(), 1.0f);
    PlotOptions options;
    options.width = 600;
    options.lane_height = 100;
    options.sample_rate = 1000.0;
    const Image image = vorla::picture::PlotWaveforms({step}, options);
    EXPECT_EQ(image.Width(), 600);

    const auto low = TraceRows(image, 100, kTrace);
    const auto high = TraceRows(image, 500, kTrace);
    ASSERT_GE(low.first, 0);
    ASSERT_GE(high.first, 0);
    EXPECT_EQ(low.first, low.second);  // a flat line is one pixel high
    EXPECT_EQ(high.first, high.second);
    EXPECT_NEAR(low.first - high.first, 90, 2);  // 1.0 spans the lane less its margins
}

TEST(Plot, SamplesSharingAColumnShowTheirSpanAndNonFiniteOnesAreMarked)
{
    // Many cycles of a square wave per column: each column spans -1 to 1.
    PlotSeries square{"square", {}, kTrace};
    for (int32_t i = 0; i < 48000; ++i) square.samples.push_back(i % 8 < 4 ? 1.0f : -1.0f);
    square.samples[24000] = std::numeric_limits<float>::quiet_NaN();
    PlotOptions options;
    options.width = 400;
    options.lane_height = 120;
    const Image image = vorla::picture::PlotWaveforms({square}, options);
    const auto span = TraceRows(image, 100, kTrace);
    EXPECT_NEAR(span.second - span.first, 108, 2);

    bool marked = false;
    for (int32_t x = 0; x < image.Width(); ++x) marked = marked || image.Pixel(x, 6 + 1) == Rgb(230, 0, 0);
    EXPECT_TRUE(marked);
}

}  // namespace
