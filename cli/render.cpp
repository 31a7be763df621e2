/*
 * Runs a patch file's patch over its whole duration and turns what it produced into files. Render
 * first asks a Recorder for every signal the audio outputs, plots and extra recordings need, so
 * each pin's samples are copied once per block however many outputs read it. It then starts the
 * patch and runs it block by block while PanelViews repaint panels on their own schedule. Finally
 * it writes audio, plots and panel pictures from the recorded samples. A Writing value carries the
 * file, output folder and quiet flag through the writers and turns their exceptions into FileError
 * with the output's place.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "audio_file.h"
#include "audio_mix.h"
#include "canvas.h"
#include "gif_writer.h"
#include "image.h"
#include "parent_folder.h"
#include "plot.h"
#include "progress.h"

namespace vorla::cli {

namespace fs = std::filesystem;

namespace {

// The signals to keep, each recorded once for the whole render.
class Recorder {
public:
    // Pins are keyed by module and pin index, so asking again for a recorded pin returns its
    // existing index instead of making a second copy; indexes stay the same for the whole render.
    size_t Want(host::PinRef pin)
    {
        const auto key = std::make_pair(pin.module, pin.pin);
        const auto found = m_index.find(key);
        if (found != m_index.end()) return found->second;
        m_pins.push_back(pin);
        m_samples.emplace_back();
        return m_index[key] = m_pins.size() - 1;
    }
    // Render calls this after its last Want, so each buffer holds the whole render without
    // regrowing.
    void Reserve(int64_t total)
    {
        for (auto& samples : m_samples) samples.reserve(static_cast<size_t>(total));
    }
    // Appends the first count samples of each recorded pin after a block has run; patch.Samples
    // must hold at least count values for every pin.
    void Take(const host::Patch& patch, int32_t count)
    {
        for (size_t i = 0; i < m_pins.size(); ++i) {
            const float* samples = patch.Samples(m_pins[i]);
            m_samples[i].insert(m_samples[i].end(), samples, samples + count);
        }
    }
    const std::vector<float>& Samples(size_t index) const { return m_samples[index]; }
    // Moves the buffer out and leaves that index empty; Render calls it only after every writer
    // has read the samples.
    std::vector<float> Release(size_t index) { return std::move(m_samples[index]); }

private:
    std::map<std::pair<int32_t, int32_t>, size_t> m_index;
    std::vector<host::PinRef> m_pins;
    std::vector<std::vector<float>> m_samples;
};

// A panel shown during the render: painted at its rate when it asked for it.
struct PanelView {
    const PanelOutput* output;                      // what the patch file asks of it (owned by the file)
    host::PanelInstance* panel;                     // the panel (owned by the patch)
    std::unique_ptr<host::Canvas> canvas;           // where it paints, keeping the last paint
    int64_t next_paint = 0;                         // the clock before which it is not painted again
    int32_t paints = 0;                             // paints so far
    std::unique_ptr<picture::GifWriter> animation;  // every paint, when the file asks for an animation
};

// Where each channel of each audio output takes its samples: the recorder's
// index of its signal and of the signal it is multiplied by (SIZE_MAX: none).
using ChannelSources = std::vector<std::vector<std::pair<size_t, size_t>>>;

// Any format other than the two PCM ones is named as float.
const char* FormatName(SampleFormat format)
{
    switch (format) {
    case SampleFormat::kPcm16:
        return "16-bit PCM";
    case SampleFormat::kPcm24:
        return "24-bit PCM";
    default:
        return "32-bit float";
    }
}

// Records every signal the audio outputs read.
ChannelSources WantAudioSignals(const PatchFile& file, Recorder& recorder)
{
    ChannelSources sources;
    for (const AudioOutput& audio : file.audio) {
        // One row per audio output, in file order, so sources[a][c] lines up with
        // file.audio[a].channels[c].
        auto& channels = sources.emplace_back();
        for (const AudioChannel& channel : audio.channels)
            channels.push_back(
                {recorder.Want(channel.signal.pin), channel.has_times ? recorder.Want(channel.times.pin) : SIZE_MAX});
    }
    return sources;
}

// Records every signal the plots show.
void WantPlotSignals(const PatchFile& file, Recorder& recorder)
{
    for (const PlotOutput& plot : file.plots)
        for (const SignalRef& signal : plot.signals) recorder.Want(signal.pin);
}

// A canvas for every panel shown, and its animation file started.
std::vector<PanelView> OpenPanelViews(PatchFile& file, const std::string& out_dir)
{
    std::vector<PanelView> views;
    for (const PanelOutput& output : file.panels) {
        PanelView view{&output,
                       file.patch->Panel(output.module),
                       std::make_unique<host::Canvas>(output.width, output.height),
                       0,
                       0,
                       nullptr};
        // An empty animation name means no GIF. The GifWriter gets 1 / rate (0.04 for rate 25),
        // and its frames are the canvas scaled by output.scale.
        if (!output.animation.empty()) {
            const std::string path = OutputPath(out_dir, output.animation);
            picture::MakeParentFolder(path);
            view.animation = std::make_unique<picture::GifWriter>(path, output.width * output.scale,
                                                                  output.height * output.scale, 1.0 / output.rate);
        }
        views.push_back(std::move(view));
    }
    return views;
}

// Paints the panels that asked for a repaint at their rate, as a screen would.
void PaintDuePanels(std::vector<PanelView>& views, const host::Patch& patch)
{
    for (PanelView& view : views) {
        // Panels are checked only after each block, so a paint falls on a block boundary at or
        // after its due clock, and only if the panel asked for a repaint.
        if (patch.Clock() < view.next_paint || !view.panel->RepaintRequested()) continue;
        // With erase set, the canvas is blackened first so the last paint does not show through.
        if (view.output->erase) view.canvas->Picture().Fill(picture::Rgb(0, 0, 0));
        view.panel->Paint(view.canvas->Dc(), view.output->width, view.output->height);
        ++view.paints;
        if (view.animation) view.animation->Add(view.canvas->Picture().Scaled(view.output->scale));
        // Example: at 48000 Hz and rate 30 the period is 1600 samples; a paint at clock 5000 sets
        // the next one to (3 + 1) x 1600 = 6400, so late paints do not push the schedule back.
        const double period = patch.Options().sample_rate / view.output->rate;
        // The next paint is due at the next multiple of the period.
        view.next_paint = static_cast<int64_t>(std::llround((std::floor(patch.Clock() / period) + 1.0) * period));
    }
}

// Runs the started patch block by block to the end of the file's duration,
// recording and painting as it goes.
void RunToTheEnd(PatchFile& file, Recorder& recorder, std::vector<PanelView>& views, bool quiet)
{
    host::Patch& patch = *file.patch;
    Progress progress(!quiet, "rendering " + file.name, file.total_samples);
    const int32_t block = patch.Options().block_size;
    while (patch.Clock() < file.total_samples) {
        // The last block is cut to what remains: 100000 samples in blocks of 512 ends with a block
        // of 160, so the clock stops exactly at total_samples.
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(block, file.total_samples - patch.Clock()));
        patch.RunBlock(count);
        recorder.Take(patch, count);
        PaintDuePanels(views, patch);
        progress.Update(patch.Clock());
    }
    progress.Finish();
}

// What the writing steps share: the file, where its outputs go, and whether
// to say what was written.
struct Writing {
    const PatchFile& file;       // the rendered patch file
    const std::string& out_dir;  // folder for relative output names
    bool quiet;                  // nothing on stdout

    // The patch's sample rate, rounded to a whole number for file headers and plot timing.
    int32_t SampleRate() const { return static_cast<int32_t>(std::lround(file.patch->Options().sample_rate)); }
    void Wrote(const std::string& path, const std::string& what) const
    {
        if (!quiet) std::printf("wrote %s (%s)\n", path.c_str(), what.c_str());
    }
    FileError Failed(const std::string& place, const std::exception& error) const
    {
        return FileError(file.path, place, error.what());
    }
};

// Every audio output, or just `audio_file` in place of the only one.
void WriteAudio(const Writing& writing, const Recorder& recorder, const ChannelSources& sources,
                const std::string& audio_file)
{
    const PatchFile& file = writing.file;
    const int32_t sample_rate = writing.SampleRate();
    for (size_t a = 0; a < file.audio.size(); ++a) {
        const AudioOutput& audio = file.audio[a];
        // With -o, the given path replaces the output's own name and the output folder is not
        // applied.
        const std::string path = audio_file.empty() ? OutputPath(writing.out_dir, audio.file) : audio_file;
        const size_t channels = audio.channels.size();
        const size_t frames = static_cast<size_t>(file.total_samples);
        // Frame-interleaved buffer: channel c of frame f sits at f * channels + c, which is why
        // MixChannel is given the start at offset c and the channel count as its step.
        std::vector<float> interleaved(frames * channels);
        size_t not_finite = 0;
        for (size_t c = 0; c < channels; ++c) {
            const auto [source, times] = sources[a][c];
            const float* times_samples = times != SIZE_MAX ? recorder.Samples(times).data() : nullptr;
            // MixChannel's results are summed as a count of non-finite samples, reported as a
            // warning after the file is written instead of stopping the render.
            not_finite += MixChannel(audio.channels[c], recorder.Samples(source).data(), times_samples, frames,
                                     interleaved.data() + c, channels);
        }
        picture::MakeParentFolder(path);
        try {
            WriteAudioFile(path, interleaved, static_cast<int32_t>(channels), sample_rate, audio.format);
        } catch (const std::exception& error) {
            // The place follows the output count: "audio" when there is one output, "audio[a]"
            // otherwise.
            throw writing.Failed(file.audio.size() > 1 ? "audio[" + std::to_string(a) + "]" : "audio", error);
        }
        char what[128];
        std::snprintf(what, sizeof what, "%zu channel%s, %.3g s, %d Hz, %s", channels, channels == 1 ? "" : "s",
                      file.duration, sample_rate, FormatName(audio.format));
        writing.Wrote(path, what);
        if (not_finite > 0)
            std::fprintf(stderr, "vorla: warning: %s: %zu samples are not finite numbers\n", path.c_str(), not_finite);
    }
}

void WritePlots(const Writing& writing, Recorder& recorder)
{
    const PatchFile& file = writing.file;
    const int32_t sample_rate = writing.SampleRate();
    for (size_t p = 0; p < file.plots.size(); ++p) {
        const PlotOutput& plot = file.plots[p];
        const std::string path = OutputPath(writing.out_dir, plot.file);
        // Seconds become sample indices: from 0.5 s at 48000 Hz is 24000; a negative to means the
        // end of the file.
        const auto from = static_cast<size_t>(std::llround(plot.from * sample_rate));
        const auto to = plot.to < 0.0 ? static_cast<size_t>(file.total_samples)
                                      : static_cast<size_t>(std::llround(plot.to * sample_rate));
        std::vector<PlotSignal> signals;
        for (const SignalRef& signal : plot.signals)
            signals.push_back({signal.text, recorder.Samples(recorder.Want(signal.pin))});
        picture::PlotOptions plot_options;
        plot_options.width = plot.width;
        plot_options.lane_height = plot.lane_height;
        plot_options.sample_rate = sample_rate;
        plot_options.start_seconds = plot.from;
        plot_options.title = plot.title.empty() ? file.name : plot.title;
        try {
            writing.Wrote(path, WritePlot(path, signals, from, to, plot_options));
        } catch (const std::exception& error) {
            throw writing.Failed("plots[" + std::to_string(p) + "]", error);
        }
    }
}

// Each panel's last paint as a picture, and its animation completed.
void WritePanels(const Writing& writing, std::vector<PanelView>& views)
{
    for (size_t v = 0; v < views.size(); ++v) {
        PanelView& view = views[v];
        const std::string place = "panels[" + std::to_string(v) + "]";
        const std::string paints = std::to_string(view.paints) + " paint" + (view.paints == 1 ? "" : "s");
        try {
            // A picture is saved only when the output has a file name; the animation, if there is
            // one, is handled separately below.
            if (!view.output->file.empty()) {
                const std::string path = OutputPath(writing.out_dir, view.output->file);
                picture::MakeParentFolder(path);
                view.canvas->Picture().Scaled(view.output->scale).SavePng(path);
                writing.Wrote(path, "panel of " + writing.file.patch->Name(view.output->module) + " after " + paints);
            }
            if (view.animation) {
                // Finish is called once, after the run, so the GIF has every paint made.
                view.animation->Finish();
                writing.Wrote(OutputPath(writing.out_dir, view.output->animation),
                              "animation of " + std::to_string(view.animation->Frames()) + " paints");
            }
        } catch (const std::exception& error) {
            throw writing.Failed(place, error);
        }
    }
}

}  // namespace

std::string OutputPath(const std::string& out_dir, const std::string& name)
{
    const fs::path path(name);
    // An absolute name or an empty out_dir leaves the name as given; otherwise out and a.wav give
    // out/a.wav.
    if (path.is_absolute() || out_dir.empty()) return path.string();
    return (fs::path(out_dir) / path).string();
}

std::string WritePlot(const std::string& path, const std::vector<PlotSignal>& signals, size_t first, size_t end,
                      const picture::PlotOptions& options)
{
    std::vector<picture::PlotSeries> series;
    for (const PlotSignal& signal : signals) {
        // Both bounds are clamped to each signal's length: with first 100 and end 50, stop and
        // start are both 50, giving an empty series instead of a bad subspan.
        const size_t stop = std::min(end, signal.samples.size());
        const size_t start = std::min(first, stop);
        const std::span<const float> shown = signal.samples.subspan(start, stop - start);
        // The visible part is copied, so the series do not depend on the caller's buffers.
        series.push_back({signal.label, std::vector<float>(shown.begin(), shown.end()), 0});
    }
    picture::MakeParentFolder(path);
    picture::PlotWaveforms(series, options).SavePng(path);
    return "plot of " + std::to_string(series.size()) + " signal" + (series.size() == 1 ? "" : "s");
}

RenderResult Render(PatchFile& file, const RenderOptions& options)
{
    // -o replaces one audio file, so any count other than exactly one is refused before the patch
    // runs.
    if (!options.audio_file.empty() && file.audio.size() != 1)
        throw FileError(
            file.path, "audio",
            "-o needs a patch with exactly one audio output; this one has " + std::to_string(file.audio.size()));
    // -o writes that audio file alone: no plots and no panel pictures.
    const bool audio = options.write_outputs;
    const bool pictures = options.write_outputs && options.audio_file.empty();

    Recorder recorder;
    // With write_outputs false, no audio or plot signals are registered and only the record list
    // is kept.
    const ChannelSources sources = audio ? WantAudioSignals(file, recorder) : ChannelSources{};
    if (pictures) WantPlotSignals(file, recorder);
    std::vector<size_t> extra;
    for (const SignalRef& signal : options.record) extra.push_back(recorder.Want(signal.pin));
    // Reserve comes after every Want, so each buffer, the extra ones included, is sized for the
    // whole render.
    recorder.Reserve(file.total_samples);

    try {
        // A patch that cannot start is reported as an error in its wires section.
        file.patch->Start();
    } catch (const host::PatchError& error) {
        throw FileError(file.path, "wires", error.what());
    }
    std::vector<PanelView> views;
    if (pictures) views = OpenPanelViews(file, options.out_dir);
    RunToTheEnd(file, recorder, views, options.quiet);

    const Writing writing{file, options.out_dir, options.quiet};
    if (audio) WriteAudio(writing, recorder, sources, options.audio_file);
    if (pictures) {
        WritePlots(writing, recorder);
        WritePanels(writing, views);
    }
    RenderResult result;
    // Released last, after the writers have read any buffer these indices share with outputs.
    for (size_t index : extra) result.recorded.push_back(recorder.Release(index));
    return result;
}

}  // namespace vorla::cli
