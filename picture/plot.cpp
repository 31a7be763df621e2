/*
 * Draws waveforms into an Image. PlotWaveforms sizes the picture from the lane count, draws a
 * shared time grid with labels, then hands each series to DrawLane and frames its lane. Every lane
 * maps a pixel column to the same span of samples, taken from the longest series, so shorter
 * series stop early. DrawLane scales each series to its own finite range, widened to include 0,
 * and draws each column as a vertical line from minimum to maximum.
 */
#include "plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorla::picture {

namespace {

constexpr int32_t kLeft = 64;  // room for value labels
constexpr int32_t kRight = 12;
constexpr int32_t kGap = 10;     // between lanes
constexpr int32_t kBottom = 30;  // time labels
constexpr int32_t kTitle = 20;

constexpr Colour kBackground = Rgb(255, 255, 255);
constexpr Colour kFrame = Rgb(150, 150, 150);
constexpr Colour kGrid = Rgb(232, 232, 232);
constexpr Colour kZero = Rgb(190, 190, 190);
constexpr Colour kText = Rgb(40, 40, 40);
constexpr Colour kBad = Rgb(230, 0, 0);

constexpr Colour kPalette[] = {Rgb(20, 90, 200),  Rgb(210, 100, 0), Rgb(20, 150, 60),
                               Rgb(160, 40, 160), Rgb(0, 140, 150), Rgb(120, 90, 40)};

std::string Number(double value)
{
    char text[32];
    // Values within 1e-12 of zero print as 0 rather than as a tiny exponent.
    std::snprintf(text, sizeof text, "%.4g", std::fabs(value) < 1e-12 ? 0.0 : value);
    return text;
}

std::string Seconds(double seconds, double step)
{
    char text[32];
    // Ticks closer than 0.1 s switch to milliseconds: with a step of 0.05, the time 0.35 s prints
    // as 350 ms.
    if (step < 0.1) std::snprintf(text, sizeof text, "%.4g ms", seconds * 1000.0);
    else std::snprintf(text, sizeof text, "%.4g s", seconds);
    return text;
}

struct Range {
    float low = 0.0f;
    float high = 0.0f;
    bool bad = false;  // NaN or infinity somewhere
    bool any = false;  // a finite value somewhere
};

Range Extent(const float* samples, size_t count)
{
    Range range;
    bool& any = range.any;
    for (size_t i = 0; i < count; ++i) {
        const float v = samples[i];
        if (!std::isfinite(v)) {
            range.bad = true;
            continue;
        }
        // The first finite value seeds both ends, so a range with no finite value stays 0 to 0
        // with any false.
        if (!any) range.low = range.high = v;
        range.low = std::min(range.low, v);
        range.high = std::max(range.high, v);
        any = true;
    }
    return range;
}

void DrawLane(Image& image, const PlotSeries& series, Colour colour, int32_t top, int32_t height, int32_t plot_width,
              size_t longest)
{
    const size_t count = series.samples.size();
    const Range whole = Extent(series.samples.data(), count);
    double low = std::min(whole.low, 0.0f), high = std::max(whole.high, 0.0f);
    // A flat or empty series would divide by zero in y_of; if every sample is 0, the scale becomes
    // 0 to 1.
    if (high - low < 1e-9) {
        high = low + 1.0;
    }
    // Pads 5% on each side, and the labels subtract the pad again so they show the data range:
    // samples from 0 to 0.5 get a pad of 0.025 and are labelled 0.5 and 0.
    const double pad = (high - low) * 0.05;
    low -= pad;
    high += pad;
    const auto y_of = [&](double v) {
        return top + static_cast<int32_t>(std::lround((high - v) / (high - low) * (height - 1)));
    };

    const int32_t zero = y_of(0.0);
    image.Line(kLeft, zero, kLeft + plot_width - 1, zero, kZero);
    image.Text(2, top, Number(high - pad), kText);
    image.Text(2, top + height - 8, Number(low + pad), kText);
    // The 0 label is drawn only where it cannot overlap the top and bottom labels.
    if (zero > top + 10 && zero < top + height - 16) image.Text(2, zero - 3, "0", kText);

    // Columns: each pixel column spans the same stretch of time in every lane.
    int32_t last_y = -1;
    for (int32_t x = 0; x < plot_width; ++x) {
        // With 44100 samples over 1124 columns, each column covers about 39 samples; with fewer
        // samples than columns, one sample repeats over several columns.
        const size_t from = static_cast<size_t>(static_cast<double>(x) * longest / plot_width);
        size_t to = static_cast<size_t>(static_cast<double>(x + 1) * longest / plot_width);
        if (to <= from) to = from + 1;
        if (from >= count) break;
        to = std::min(to, count);
        const Range column = Extent(series.samples.data() + from, to - from);
        if (column.bad) {
            image.Line(kLeft + x, top, kLeft + x, top + 4, kBad);
            image.Line(kLeft + x, top + height - 5, kLeft + x, top + height - 1, kBad);
        }
        if (!column.any) {
            last_y = -1;
            continue;
        }
        int32_t y_low = y_of(column.low), y_high = y_of(column.high);
        // Reach back to the previous column so that steep edges stay connected.
        if (last_y >= 0) {
            y_high = std::min(y_high, last_y);
            y_low = std::max(y_low, last_y);
        }
        image.Line(kLeft + x, y_high, kLeft + x, y_low, colour);
        const float end = series.samples[to - 1];
        // Links use the column's last sample, not its extremes, so the next column starts where
        // this one ended; a non-finite last sample breaks the link.
        last_y = std::isfinite(end) ? y_of(end) : -1;
    }
    image.Text(kLeft + 6, top + 4, series.label, colour);
}

}  // namespace

double TickStep(double span, int32_t count)
{
    // Rejects spans that are zero, negative or NaN. For example, a span of 2.5 in 10 ticks gives
    // rough 0.25 and power 0.1, and 5 times 0.1 = 0.5 is the first factor to reach it.
    if (!(span > 0.0) || count < 1) return 1.0;
    const double rough = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough) return factor * power;
    return 10.0 * power;
}

Image PlotWaveforms(const std::vector<PlotSeries>& series, const PlotOptions& options)
{
    const int32_t lanes = std::max<int32_t>(1, static_cast<int32_t>(series.size()));
    const int32_t title = options.title.empty() ? 0 : kTitle;
    const int32_t width = std::max(options.width, kLeft + kRight + 16);
    const int32_t lane_height = std::max(options.lane_height, 24);
    // Two lanes of 180 with a title give 20 + 6 + 360 + 10 + 30 = 426 pixels.
    const int32_t height = title + 6 + lanes * lane_height + (lanes - 1) * kGap + kBottom;
    const int32_t plot_width = width - kLeft - kRight;
    Image image(width, height, kBackground);
    if (title > 0) image.Text(kLeft, 6, options.title, kText);

    size_t longest = 1;
    for (const PlotSeries& s : series) longest = std::max(longest, s.samples.size());
    const double rate = options.sample_rate > 0.0 ? options.sample_rate : 1.0;
    const double duration = static_cast<double>(longest) / rate;

    // Time grid, shared by every lane.
    const int32_t lanes_top = title + 6;
    const int32_t lanes_bottom = height - kBottom;
    const double step = TickStep(duration, std::max(2, plot_width / 110));
    // The tolerance keeps the tick at the very end despite rounding in the repeated additions. The
    // duration is always above zero, since longest is at least 1 and rate is positive.
    for (double t = 0.0; t <= duration * (1.0 + 1e-9); t += step) {
        const int32_t x = kLeft + static_cast<int32_t>(std::lround(t / duration * (plot_width - 1)));
        image.Line(x, lanes_top, x, lanes_bottom, kGrid);
        image.Line(x, lanes_bottom, x, lanes_bottom + 3, kFrame);
        const std::string label = Seconds(options.start_seconds + t, step);
        // Centres the label on its tick at 6 pixels per character and keeps it inside the picture.
        const int32_t text_x =
            std::clamp(x - static_cast<int32_t>(label.size()) * 3, 0, width - static_cast<int32_t>(label.size()) * 6);
        image.Text(text_x, lanes_bottom + 8, label, kText);
    }

    for (size_t i = 0; i < series.size(); ++i) {
        const int32_t top = lanes_top + static_cast<int32_t>(i) * (lane_height + kGap);
        // A colour of 0 means unset, and the series then takes one of the six palette colours in
        // turn by its index.
        const Colour colour = series[i].colour != 0 ? series[i].colour : kPalette[i % std::size(kPalette)];
        DrawLane(image, series[i], colour, top, lane_height, plot_width, longest);
        // Frame last, so the trace never hides the lane's edge.
        image.Line(kLeft - 1, top - 1, kLeft + plot_width, top - 1, kFrame);
        image.Line(kLeft - 1, top + lane_height, kLeft + plot_width, top + lane_height, kFrame);
        image.Line(kLeft - 1, top - 1, kLeft - 1, top + lane_height, kFrame);
        image.Line(kLeft + plot_width, top - 1, kLeft + plot_width, top + lane_height, kFrame);
    }
    return image;
}

}  // namespace vorla::picture
