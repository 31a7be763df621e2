// ruzoduru-spectrum: the spectra of a few ruzoduru settings, and a spectrogram
// of drifting voices under a rising pitch, drawn into one PNG so that a person
// can see at a glance what each setting does to the voice.
//
//   ruzoduru-spectrum [output.png]     (default: out/ruzoduru-spectrum.png)
//
// Each spectrum panel averages Hann-windowed transforms of "out 1" after the
// voice has settled, on a logarithmic frequency axis from 20 Hz to 22 kHz and
// 0 to -90 dB (a unit sine is 0 dB). The first panel, a voice with every input
// at its default, also draws short red marks at n x 440 Hz and 20 log10(1/n)
// dB for n = 1, 2, ...: a sawtooth's harmonics, for comparing the trace by eye.
// The spectrogram runs three seconds of four voices with a pitch rising by an
// octave.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "image.h"
#include "module_instance.h"
#include "module_library.h"
#include "picture_tool.h"
#include "transform.h"

namespace {

using namespace vorla::host;
using namespace vorla::picture;
using vorla::tools::Pin;

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kBlock = 512;
constexpr int32_t kExponent = 13;  // analysis frames of 8192 samples
constexpr int32_t kSize = 1 << kExponent;

constexpr int32_t kPanelWidth = 420;
constexpr int32_t kPanelHeight = 250;
constexpr int32_t kLeft = 34, kTop = 16, kRight = 8, kBottom = 22;
constexpr double kLowHz = 20.0, kHighHz = 22050.0, kFloorDb = -90.0;

const Colour kBackground = Rgb(16, 16, 24);
const Colour kGrid = Rgb(48, 48, 64);
const Colour kLabel = Rgb(170, 170, 190);
const Colour kTrace = Rgb(120, 220, 140);
const Colour kMark = Rgb(240, 80, 60);

// A spectrum analyser on 8192-sample frames. ruzoduru::Transform goes up to
// kMaxTransformSize (4096) points, so a frame is transformed as its even and
// odd halves and one combining pass.
class Analyser {
public:
    Analyser()
    {
        m_transform->Init();
        for (int32_t n = 0; n < kSize; ++n) m_window[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kSize);
    }

    // Magnitudes (a unit sine reads 1) of bins 0 to kSize / 2 of samples x[0..kSize).
    std::vector<double> Magnitudes(const float* x)
    {
        // Even and odd samples as two transforms of half the size.
        const int32_t half = kSize / 2;
        std::vector<float> even_re(half), even_im(half, 0.0f), odd_re(half), odd_im(half, 0.0f);
        double weight = 0.0;
        for (int32_t n = 0; n < half; ++n) {
            even_re[n] = static_cast<float>(x[2 * n] * m_window[2 * n]);
            odd_re[n] = static_cast<float>(x[2 * n + 1] * m_window[2 * n + 1]);
            weight += m_window[2 * n] + m_window[2 * n + 1];
        }
        m_transform->Forward(kExponent - 1, even_re.data(), even_im.data());
        m_transform->Forward(kExponent - 1, odd_re.data(), odd_im.data());
        std::vector<double> out(static_cast<size_t>(half) + 1);
        for (int32_t k = 0; k <= half; ++k) {
            const int32_t kk = k % half;
            const double angle = -2.0 * std::numbers::pi * k / kSize;
            const double odd_r = odd_re[kk] * std::cos(angle) - odd_im[kk] * std::sin(angle);
            const double odd_i = odd_re[kk] * std::sin(angle) + odd_im[kk] * std::cos(angle);
            out[static_cast<size_t>(k)] = 2.0 * std::hypot(even_re[kk] + odd_r, even_im[kk] + odd_i) / weight;
        }
        return out;
    }

private:
    std::unique_ptr<ruzoduru::Transform> m_transform = std::make_unique<ruzoduru::Transform>();
    std::vector<double> m_window = std::vector<double>(kSize);
};

// A title and the inputs of one voice.
struct Setting {
    std::string title;
    std::function<void(ModuleInstance&)> prepare;
};

// Holds an audio input at one value for the next block.
void Hold(ModuleInstance& module, const std::string& pin, float value)
{
    float* buffer = module.Buffer(Pin(module, pin));
    std::fill(buffer, buffer + kBlock, value);
}

// "out 1" of a voice set up by `setting`, for at least `samples` samples.
std::vector<float> Render(const ModuleLibrary& library, const Setting& setting, int32_t samples,
                          const std::function<void(ModuleInstance&, int32_t)>& per_block = nullptr)
{
    InstanceOptions options;
    options.sample_rate = kSampleRate;
    options.block_size = kBlock;
    ModuleInstance module(library, options);
    setting.prepare(module);
    module.Open();
    const float* out1 = module.Buffer(Pin(module, "out 1"));
    std::vector<float> out;
    for (int32_t block = 0; block * kBlock < samples; ++block) {
        if (per_block) per_block(module, block);
        module.RunBlock(kBlock);
        out.insert(out.end(), out1, out1 + kBlock);
    }
    return out;
}

int32_t XOfFrequency(double hz, int32_t width)
{
    const double t = std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
    return kLeft + static_cast<int32_t>(std::lround(t * (width - kLeft - kRight)));
}

int32_t YOfDb(double db, int32_t height)
{
    const double t = std::clamp(db / kFloorDb, 0.0, 1.0);
    return kTop + static_cast<int32_t>(std::lround(t * (height - kTop - kBottom)));
}

void DrawFrequencyGrid(Image& panel)
{
    for (const double hz : {100.0, 1000.0, 10000.0}) {
        const int32_t x = XOfFrequency(hz, panel.Width());
        panel.Line(x, kTop, x, panel.Height() - kBottom, kGrid);
        panel.Text(x - 6, panel.Height() - kBottom + 4, hz == 100.0 ? "100" : hz == 1000.0 ? "1k" : "10k", kLabel);
    }
}

Image SpectrumPanel(Analyser& analyser, const std::vector<float>& signal, const Setting& setting, bool marks)
{
    Image panel(kPanelWidth, kPanelHeight, kBackground);
    for (double db = 0.0; db >= kFloorDb; db -= 30.0) {
        const int32_t y = YOfDb(db, kPanelHeight);
        panel.Line(kLeft, y, kPanelWidth - kRight, y, kGrid);
        panel.Text(2, y - 3, std::to_string(static_cast<int>(db)), kLabel);
    }
    DrawFrequencyGrid(panel);

    // Average magnitude over frames taken after the first 16384 samples.
    std::vector<double> average(kSize / 2 + 1, 0.0);
    int32_t frames = 0;
    for (size_t start = 16384; start + kSize <= signal.size(); start += kSize / 2, ++frames) {
        const auto m = analyser.Magnitudes(signal.data() + start);
        for (size_t k = 0; k < m.size(); ++k) average[k] += m[k];
    }
    for (double& v : average) v /= std::max(frames, 1);

    // Per pixel column, the largest bin it covers.
    int32_t last_y = -1;
    for (int32_t x = kLeft; x < kPanelWidth - kRight; ++x) {
        const double span = std::log(kHighHz / kLowHz) / (kPanelWidth - kLeft - kRight);
        const double low = kLowHz * std::exp((x - kLeft) * span), high = low * std::exp(span);
        const size_t first = static_cast<size_t>(low * kSize / kSampleRate);
        const size_t last = std::max(first, static_cast<size_t>(high * kSize / kSampleRate));
        double peak = 0.0;
        for (size_t k = first; k <= last && k < average.size(); ++k) peak = std::max(peak, average[k]);
        const int32_t y = YOfDb(20.0 * std::log10(std::max(peak, 1e-9)), kPanelHeight);
        if (last_y >= 0) panel.Line(x - 1, last_y, x, y, kTrace);
        last_y = y;
    }
    if (marks) {
        for (int32_t n = 1; 440.0 * n < kHighHz; ++n) {
            const int32_t x = XOfFrequency(440.0 * n, kPanelWidth);
            const int32_t y = YOfDb(20.0 * std::log10(1.0 / n), kPanelHeight);
            panel.Line(x - 2, y, x + 2, y, kMark);
        }
    }
    panel.Text(kLeft + 4, 4, setting.title, Rgb(230, 230, 240));
    return panel;
}

Colour Heat(double db)
{
    const double t = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
    const auto channel = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return Rgb(channel(3.0 * t - 1.0), channel(3.0 * t - 2.0), channel(t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t));
}

// Time across, frequency (logarithmic) upwards.
Image Spectrogram(Analyser& analyser, const std::vector<float>& signal, const std::string& title)
{
    Image panel(kPanelWidth, kPanelHeight, kBackground);
    const int32_t plot_width = kPanelWidth - kLeft - kRight;
    const int32_t plot_height = kPanelHeight - kTop - kBottom;
    const size_t last_start = signal.size() - kSize;
    for (int32_t column = 0; column < plot_width; ++column) {
        const auto m = analyser.Magnitudes(signal.data() + last_start * column / (plot_width - 1));
        for (int32_t row = 0; row < plot_height; ++row) {
            const double span = std::log(kHighHz / kLowHz) / plot_height;
            const double low = kLowHz * std::exp(row * span), high = low * std::exp(span);
            const size_t first = static_cast<size_t>(low * kSize / kSampleRate);
            const size_t last = std::max(first, static_cast<size_t>(high * kSize / kSampleRate));
            double peak = 0.0;
            for (size_t k = first; k <= last && k < m.size(); ++k) peak = std::max(peak, m[k]);
            panel.SetPixel(kLeft + column, kTop + plot_height - 1 - row, Heat(20.0 * std::log10(std::max(peak, 1e-9))));
        }
    }
    for (const double hz : {100.0, 1000.0, 10000.0}) {
        const double t = std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
        const int32_t y = kTop + plot_height - 1 - static_cast<int32_t>(std::lround(t * plot_height));
        panel.Text(2, y - 3, hz == 100.0 ? "100" : hz == 1000.0 ? "1k" : "10k", kLabel);
    }
    panel.Text(kLeft + 4, 4, title, Rgb(230, 230, 240));
    panel.Text(kLeft, kPanelHeight - kBottom + 4, "0 s", kLabel);
    panel.Text(kPanelWidth - kRight - 24, kPanelHeight - kBottom + 4, "3 s", kLabel);
    return panel;
}

std::string Draw(const std::string& path)
{
    const ModuleLibrary library(vorla::tools::LibraryPath("ruzoduru"));
    Analyser analyser;
    using Values = std::vector<std::pair<std::string, float>>;
    using Lists = std::vector<std::pair<std::string, int16_t>>;
    const auto inputs = [](Values values, Lists lists = {}) {
        return [values, lists](ModuleInstance& module) {
            for (const auto& [pin, value] : values) Hold(module, pin, value);
            for (const auto& [pin, value] : lists) module.SetList(Pin(module, pin), value);
        };
    };
    const Setting spectra[] = {
        {"defaults: 440 Hz, marks at 1/n", inputs({})},
        {"series 2: odd partials only", inputs({}, {{"series", 2}})},
        {"m amt 0.4, m scale 0.3: magnitude contour", inputs({{"m amt", 0.4f}, {"m scale", 0.3f}})},
        {"f amt 0.03, f scale 0.5: partials moved", inputs({{"f amt", 0.03f}, {"f scale", 0.5f}})},
        {"c amt 1, c scale 0.6: gain per bin", inputs({{"c amt", 1.0f}, {"c scale", 0.6f}})},
        {"filter 0 low-pass, f 0.6, q 0.8", inputs({{"f", 0.6f}, {"q", 0.8f}}, {{"filter", 0}})},
        {"filter 4 ladder, f 0.6, q 0.9", inputs({{"f", 0.6f}, {"q", 0.9f}}, {{"filter", 4}})},
        {"filter 9 high-pass, f 0.7, q 0.3", inputs({{"f", 0.7f}, {"q", 0.3f}}, {{"filter", 9}})},
    };

    constexpr int32_t kColumns = 3;
    Image picture(kColumns * kPanelWidth, 3 * kPanelHeight, Rgb(0, 0, 0));
    int32_t index = 0;
    for (const Setting& setting : spectra) {
        const auto signal = Render(library, setting, 16384 + 6 * kSize);
        picture.Blit(SpectrumPanel(analyser, signal, setting, index == 0), (index % kColumns) * kPanelWidth,
                     (index / kColumns) * kPanelHeight);
        ++index;
    }

    const Setting drifting{"4 voices drifting, pitch 0.45 to 0.55",
                           inputs({{"gate", 1.0f}, {"ph amt", 0.005f}, {"ph rate", 0.3f}}, {{"voices", 4}})};
    constexpr int32_t samples = static_cast<int32_t>(3 * kSampleRate);
    const auto signal = Render(library, drifting, samples, [](ModuleInstance& module, int32_t block) {
        Hold(module, "pitch", 0.45f + 0.1f * static_cast<float>(block * kBlock) / static_cast<float>(samples));
    });
    picture.Blit(Spectrogram(analyser, signal, drifting.title), (index % kColumns) * kPanelWidth,
                 (index / kColumns) * kPanelHeight);

    vorla::tools::SavePicture(picture, path);
    return path + ": " + std::to_string(index) + " spectra and a spectrogram";
}

}  // namespace

int main(int argc, char** argv) { return vorla::tools::PictureToolMain(argc, argv, "ruzoduru-spectrum", Draw); }
