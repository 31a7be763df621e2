// vimbel-contours: every contour of the vimbel library, each at five mod
// values, in one PNG picture.
//
//   vimbel-contours [output.png]     (default: out/vimbel-contours.png)
//
// Each panel shows the output after a sync edge with phase input 0 (a few
// samples after the contour was selected, so that mod has been read): two
// cycles of the rate for the shapes, sixteen for the random contours. The
// decaying envelope (35), whose decay is set in seconds, is drawn at a low
// sample rate so that the panel spans about 136 ms.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "image.h"
#include "module_instance.h"
#include "module_library.h"
#include "picture_tool.h"

namespace {

using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;
using vorla::picture::Colour;
using vorla::picture::Image;
using vorla::picture::Rgb;
using vorla::tools::Pin;

constexpr int32_t kPanelWidth = 240;
constexpr int32_t kPanelHeight = 120;
constexpr int32_t kLabelHeight = 12;
constexpr int32_t kColumns = 8;
constexpr int32_t kMargin = 8;
constexpr int32_t kLegendHeight = 20;
// Two samples per pixel column, 480 per panel; it is also the block size, so one RunBlock renders
// a whole trace.
constexpr int32_t kSamples = 2 * kPanelWidth;
constexpr double kRange = 1.75;  // the panel spans -kRange to +kRange

// kMods and kModColours are indexed together by the panels and the legend, so they must keep the
// same length.
constexpr float kMods[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
const Colour kModColours[] = {Rgb(80, 140, 255), Rgb(60, 220, 220), Rgb(120, 230, 90), Rgb(255, 200, 60),
                              Rgb(255, 90, 90)};

// Contours 13 to 16 and 29 to 35 get sixteen cycles per panel instead of two.
bool IsRandom(int contour) { return (contour >= 13 && contour <= 16) || (contour >= 29 && contour <= 35); }

std::vector<float> Render(const ModuleLibrary& library, int contour, float mod)
{
    vorla::host::InstanceOptions options;
    // Contour 35 runs at 3520 Hz so that 480 samples span about 136 ms; every other contour runs
    // at 105600 Hz.
    options.sample_rate = contour == 35 ? 3520.0f : 105600.0f;
    options.block_size = kSamples;
    ModuleInstance module(library, options);
    module.Open();
    module.SetList(Pin(module, "contour"), static_cast<int16_t>(contour));
    const double cycles = contour == 35 ? 12.0 : IsRandom(contour) ? 16.0 : 2.0;
    // The rate input whose frequency, 440 * 2^(10 * rate - 5) Hz, fits `cycles` into the panel.
    const double hertz = cycles / kSamples * options.sample_rate;
    // Example: a shape contour wants 2 cycles, so hertz = 2 / 480 * 105600 = 440 and rate = (5 +
    // log2(1)) / 10 = 0.5; contour 35 gets 12 / 480 * 3520 = 88 Hz, a rate of about 0.27.
    const auto rate = static_cast<float>((5.0 + std::log2(hertz / 440.0)) / 10.0);
    const std::pair<const char*, float> inputs[] = {
        {"sync", 0.0f}, {"rate", rate}, {"phase", 0.0f}, {"mod", mod}, {"amt", 1.0f}};
    // Every input is held at a constant for the whole block, with sync low.
    for (const auto& [name, value] : inputs) {
        float* buffer = module.Buffer(Pin(module, name));
        for (int i = 0; i < kSamples; ++i) buffer[i] = value;
    }
    // A short run with sync low lets the module read the new contour and mod before the traced
    // block.
    module.RunBlock(8);
    float* sync = module.Buffer(Pin(module, "sync"));
    // Sync goes high for the whole block, so its first sample is the one rising edge, which sets
    // the phase to the phase input, 0.
    for (int i = 0; i < kSamples; ++i) sync[i] = 1.0f;
    module.RunBlock(kSamples);
    const float* out = module.Buffer(Pin(module, "out"));
    return std::vector<float>(out, out + kSamples);
}

int32_t ToRow(double value)
{
    double v = value;
    // Only NaN fails v == v; it is drawn on the centre line.
    if (!(v == v)) v = 0.0;
    if (v > kRange) v = kRange;
    if (v < -kRange) v = -kRange;
    // Example: +1.75 gives row 0, 0 gives lround(59.5) = 60, and -1.75 gives row 119.
    return static_cast<int32_t>(std::lround((kRange - v) / (2.0 * kRange) * (kPanelHeight - 1)));
}

void DrawPanel(Image& image, const ModuleLibrary& library, int contour, int32_t left, int32_t top)
{
    const int32_t plot_top = top + kLabelHeight;
    image.FillRect(left, plot_top, kPanelWidth, kPanelHeight, Rgb(18, 18, 24));
    for (double level : {-1.0, 1.0}) {
        const int32_t row = plot_top + ToRow(level);
        // Dotted guides at +1 and -1, one pixel in four.
        for (int32_t x = 0; x < kPanelWidth; x += 4) image.SetPixel(left + x, row, Rgb(70, 70, 80));
    }
    image.Line(left, plot_top + ToRow(0.0), left + kPanelWidth - 1, plot_top + ToRow(0.0), Rgb(55, 55, 65));
    const std::string label = contour == 36 ? "36 off" : std::to_string(contour);
    image.Text(left, top + 2, label, Rgb(230, 230, 230));
    for (size_t k = 0; k < std::size(kMods); ++k) {
        // Each mod value gets a fresh module instance from Render, so the picture makes 39 * 5 =
        // 195 instances.
        const std::vector<float> samples = Render(library, contour, kMods[k]);
        int32_t last_x = left;
        int32_t last_y = plot_top + ToRow(samples[0]);
        for (int32_t i = 1; i < kSamples; ++i) {
            // x = left + i / 2: two samples share each pixel column, and Line joins each sample to
            // the previous one.
            const int32_t x = left + i * kPanelWidth / kSamples;
            const int32_t y = plot_top + ToRow(samples[static_cast<size_t>(i)]);
            image.Line(last_x, last_y, x, y, kModColours[k]);
            last_x = x;
            last_y = y;
        }
    }
}

std::string Draw(const std::string& output)
{
    const ModuleLibrary library(vorla::tools::LibraryPath("vimbel"));
    // Contours 0 to 38, each in its own panel.
    constexpr int kContours = 39;
    // Rounded up: (39 + 7) / 8 = 5 rows, the last holding seven panels.
    constexpr int32_t kRows = (kContours + kColumns - 1) / kColumns;
    const int32_t cell_width = kPanelWidth + kMargin;
    const int32_t cell_height = kPanelHeight + kLabelHeight + kMargin;
    Image image(kMargin + kColumns * cell_width, kLegendHeight + kMargin + kRows * cell_height, Rgb(0, 0, 0));
    int32_t x = kMargin;
    image.Text(x, 6, "vimbel contours   mod:", Rgb(230, 230, 230));
    // The legend swatches start 144 pixels past the title.
    x += 24 * 6;
    for (size_t k = 0; k < std::size(kMods); ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(kMods[k]));
        image.FillRect(x, 6, 10, 7, kModColours[k]);
        image.Text(x + 14, 6, text, kModColours[k]);
        // Each legend entry takes 64 pixels: a swatch, then the value as text such as "0.25".
        x += 64;
    }
    for (int contour = 0; contour < kContours; ++contour) {
        const int32_t left = kMargin + (contour % kColumns) * cell_width;
        const int32_t top = kLegendHeight + kMargin + (contour / kColumns) * cell_height;
        DrawPanel(image, library, contour, left, top);
    }
    vorla::tools::SavePicture(image, output);
    // PictureToolMain prints this line after a successful save.
    return output + ": " + std::to_string(kContours) + " contours at " + std::to_string(std::size(kMods)) +
           " mod values";
}

}  // namespace

int main(int argc, char** argv) { return vorla::tools::PictureToolMain(argc, argv, "vimbel-contours", Draw); }
