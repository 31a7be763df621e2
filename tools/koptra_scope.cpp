// koptra-scope: a short run of the koptra scope, drawn by the substitute host
// and saved as a PNG a person can look at.
//
//   koptra-scope [output.png]     (default: out/koptra-scope.png)
//
// Two sines feed "Signal A" and "Signal B" block by block: B makes one cycle per
// 102-sample window and A two, slightly detuned, so that the Lissajous figure (a
// figure eight) turns slowly from window to window and the trail shows it. The
// module object sends its windows to the panel through the host, and after
// every repaint request the host paints the panel on a 100 by 100 canvas,
// erasing it first as a window system does. The last paint, enlarged four
// times, is the picture. The tool provides the pixel call the panel imports
// from its host process.
#include <cmath>
#include <numbers>
#include <string>

#include "canvas.h"
#include "module_instance.h"
#include "module_library.h"
#include "panel_instance.h"
#include "picture_tool.h"

namespace {

using namespace vorla::host;
using namespace vorla::picture;
using vorla::tools::Pin;

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kBlockSize = 510;  // five windows' length: every window starts in phase
constexpr int32_t kBlocks = 48;
// About one cycle per window, a little off so that successive windows sample
// the figure at other points.
constexpr double kFrequencyB = 44100.0 / 102.0 + 1.1;
// Twice that, detuned: the shape of the figure turns slowly.
constexpr double kFrequencyA = 2.0 * kFrequencyB + 0.1;
constexpr double kAmplitude = 0.9;
constexpr int32_t kZoom = 4;
constexpr int32_t kCaptionHeight = 14;

void FillBlock(ModuleInstance& module, int32_t block)
{
    float* a = module.Buffer(Pin(module, "Signal A"));
    float* b = module.Buffer(Pin(module, "Signal B"));
    for (int32_t i = 0; i < kBlockSize; ++i) {
        const double t = static_cast<double>(block * kBlockSize + i) / kSampleRate;
        a[i] = static_cast<float>(kAmplitude * std::sin(2.0 * std::numbers::pi * kFrequencyA * t));
        b[i] = static_cast<float>(kAmplitude * std::sin(2.0 * std::numbers::pi * kFrequencyB * t));
    }
}

// The picture enlarged kZoom times over a caption.
Image Enlarge(const Image& picture, const std::string& caption)
{
    Image out(picture.Width() * kZoom, picture.Height() * kZoom + kCaptionHeight, Rgb(0, 0, 0));
    out.Blit(picture.Scaled(kZoom), 0, 0);
    out.FillRect(0, picture.Height() * kZoom, out.Width(), kCaptionHeight, Rgb(32, 32, 32));
    out.Text(4, picture.Height() * kZoom + 4, caption, Rgb(200, 200, 200));
    return out;
}

std::string Draw(const std::string& path)
{
    ModuleLibrary library(vorla::tools::LibraryPath("koptra"));
    InstanceOptions options;
    options.sample_rate = kSampleRate;
    options.block_size = kBlockSize;
    ModuleInstance module(library, options);
    module.SetConnected(Pin(module, "Signal A"), true);
    module.SetConnected(Pin(module, "Signal B"), true);
    module.Open();

    PanelInstance panel(library);
    panel.AttachModule(&module);
    const int32_t width = panel.RequestedWidth() > 0 ? panel.RequestedWidth() : 100;
    const int32_t height = panel.RequestedHeight() > 0 ? panel.RequestedHeight() : 100;
    Canvas canvas(width, height);

    int32_t paints = 0;
    for (int32_t block = 0; block < kBlocks; ++block) {
        FillBlock(module, block);
        module.RunBlock(kBlockSize);
        if (!panel.RepaintRequested()) continue;
        canvas.Picture().Fill(Rgb(0, 0, 0));
        panel.Paint(canvas.Dc(), width, height);
        ++paints;
    }

    vorla::tools::SavePicture(Enlarge(canvas.Picture(), "A 2:1 B, drifting, " + std::to_string(paints) + " paints"),
                              path);
    return path + ": " + std::to_string(paints) + " paints of " + std::to_string(width) + "x" + std::to_string(height) +
           ", enlarged " + std::to_string(kZoom) + " times";
}

}  // namespace

int main(int argc, char** argv) { return vorla::tools::PictureToolMain(argc, argv, "koptra-scope", Draw); }
