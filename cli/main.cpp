// vorla: plays patches of module libraries into audio files and pictures.
//
//   vorla render PATCH [-o FILE]     run a patch file and write its outputs (or just FILE)
//   vorla info LIBRARY [--markdown]  what a module library declares
//   vorla plot PATCH|AUDIO [SIGNAL]  waveforms of a patch's signals or a file
//   vorla --version                  the release, e.g. "vorla 1.0.0"
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio_file.h"
#include "host_error.h"
#include "info.h"
#include "library_lookup.h"
#include "patch_file.h"
#include "render.h"

namespace fs = std::filesystem;
using namespace vorla::cli;

namespace {

// The plugin folder beside the program: build/bin/vorla finds build/plugins.
std::vector<std::string> DefaultPluginDirs(const char* argv0)
{
    // /proc/self/exe gives the running program with links resolved; where it can't be read, argv0
    // made absolute against the current folder stands in.
    std::error_code error;
    fs::path program = fs::canonical("/proc/self/exe", error);
    if (error) program = fs::absolute(argv0, error);
    const fs::path dir = program.parent_path();
    // Goes one folder up from the program's folder, then into plugins: /opt/v/bin/vorla gives
    // /opt/v/plugins.
    return {(dir.parent_path() / "plugins").string()};
}

// Options every command takes. One instance is bound to all three commands, which works because
// exactly one of them is parsed.
struct Common {
    std::vector<std::string> plugin_dirs;
    bool quiet = false;
};

void AddCommon(CLI::App* command, Common& common)
{
    // allow_extra_args(false) makes each --plugins take a single folder, so more folders need the
    // option repeated.
    command
        ->add_option("--plugins", common.plugin_dirs,
                     "folder of module libraries (repeatable; default: the plugins folder beside the program)")
        ->allow_extra_args(false);
    command->add_flag("-q,--quiet", common.quiet, "print nothing but errors");
}

LoadOptions Load(const Common& common, const char* argv0)
{
    LoadOptions options;
    // Folders given with --plugins replace the default folder rather than adding to it.
    options.plugin_dirs = common.plugin_dirs.empty() ? DefaultPluginDirs(argv0) : common.plugin_dirs;
    return options;
}

bool LooksLikePatch(const std::string& path)
{
    // Only an exact ".json" extension counts as a patch; every other input, ".JSON" included, is
    // read as an audio file.
    const std::string extension = fs::path(path).extension().string();
    return extension == ".json";
}

int RunPlot(const std::string& input, const std::vector<std::string>& signal_texts, std::string output,
            const std::string& out_dir, double from, double to, int width, int lane_height, const Common& common,
            const char* argv0)
{
    std::vector<std::vector<float>> recorded;
    std::vector<PlotSignal> signals;
    // Both branches replace this rate before it is used.
    double rate = 44100.0;
    if (LooksLikePatch(input)) {
        PatchFile file = LoadPatchFile(input, Load(common, argv0));
        RenderOptions options;
        // With write_outputs off, the patch is rendered only to record signals, and none of its
        // files are written.
        options.write_outputs = false;
        options.quiet = common.quiet;
        std::vector<std::string> texts = signal_texts;
        // Without named signals, the signal of every audio channel in the patch is plotted, in
        // file order; a patch with no audio outputs and no names fails.
        if (texts.empty())
            for (const AudioOutput& audio : file.audio)
                for (const AudioChannel& channel : audio.channels) texts.push_back(channel.signal.text);
        if (texts.empty()) throw FileError(input, "", "name the signals to plot (\"module.pin\")");
        // Signal resolves and checks each name before rendering; the pairing below takes
        // recorded[i] as the recording of texts[i].
        for (const std::string& text : texts) options.record.push_back(file.Signal(text, "signal " + text));
        rate = file.patch->Options().sample_rate;
        recorded = Render(file, options).recorded;
        for (size_t i = 0; i < texts.size(); ++i) signals.push_back({texts[i], recorded[i]});
    } else {
        if (!signal_texts.empty()) throw std::runtime_error("signals can be named only for a patch file");
        AudioData audio = ReadAudioFile(input);
        rate = audio.sample_rate;
        recorded = std::move(audio.samples);
        // An audio file's channels are plotted whole, one lane each, named "channel 1", "channel
        // 2" and so on.
        for (int32_t c = 0; c < audio.channels; ++c)
            signals.push_back({"channel " + std::to_string(c + 1), recorded[static_cast<size_t>(c)]});
    }
    // The stretch of time asked for.
    const auto first = static_cast<size_t>(std::max(0.0, from) * rate);
    // A non-positive --to, the default -1, means up to the end. With --from 0.5 and --to 2 at
    // 48000 Hz, samples 24000 up to 96000 are plotted.
    const size_t end = to > 0.0 ? static_cast<size_t>(to * rate) : SIZE_MAX;
    vorla::picture::PlotOptions options;
    options.width = width;
    options.lane_height = lane_height;
    options.sample_rate = rate;
    options.start_seconds = std::max(0.0, from);
    options.title = fs::path(input).filename().string();
    // The default name comes from the input's stem, so song.json gives song-plot.png, placed by
    // OutputPath under --out-dir.
    if (output.empty()) output = OutputPath(out_dir, fs::path(input).stem().string() + "-plot.png");
    const std::string what = WritePlot(output, signals, first, end, options);
    if (!common.quiet) std::printf("wrote %s (%s)\n", output.c_str(), what.c_str());
    return kExitOk;
}

}  // namespace

// Declares the three commands, parses the arguments, then runs the one that was chosen. Every
// failure after parsing is printed as "vorla: ..." on stderr and turned into an exit code.
int main(int argc, char** argv)
{
    CLI::App app{
        "vorla: plays patches of Vorla module libraries into audio files and pictures.\n"
        "Patch files are described in docs/patch-format.md."};
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "help for every command");
    app.set_version_flag("--version", "vorla " VORLA_VERSION, "print the version and exit");

    Common common;
    // out_dir is bound to both render and plot; only the chosen command fills it.
    std::string patch_path, audio_file, out_dir;
    CLI::App* render = app.add_subcommand("render", "run a patch file and write its audio files and pictures");
    render->add_option("patch", patch_path, "patch file (JSON)")->required();
    render->add_option("-o,--output", audio_file,
                       "write just this audio file, for a patch with one audio output (no plots or pictures)");
    render->add_option("--out-dir", out_dir, "folder for the patch's output files (default: the current folder)");
    AddCommon(render, common);

    std::string library;
    bool markdown = false;
    CLI::App* info = app.add_subcommand("info", "describe a module library: description, pins, defaults, list entries");
    info->add_option("library", library, "module name (looked up in the plugin folders) or library file")->required();
    info->add_flag("--markdown", markdown, "print the pins as a Markdown table");
    AddCommon(info, common);

    std::string plot_input, plot_output;
    std::vector<std::string> signals;
    // to starts at -1, the value RunPlot reads as "to the end".
    double from = 0.0, to = -1.0;
    int width = 1200, lane_height = 160;
    CLI::App* plot = app.add_subcommand(
        "plot", "plot signals of a patch (rendered, nothing written) or the channels of an audio file");
    plot->add_option("input", plot_input, "patch file (.json) or audio file")->required();
    plot->add_option("signals", signals, "signals of the patch as \"module.pin\" (default: its audio channels)");
    plot->add_option("-o,--output", plot_output, "picture to write (default: INPUT-plot.png)");
    plot->add_option("--out-dir", out_dir, "folder for the default picture name");
    plot->add_option("--from", from, "start, seconds")->check(CLI::NonNegativeNumber);
    plot->add_option("--to", to, "end, seconds (default: the end)");
    plot->add_option("--width", width, "picture width in pixels")->check(CLI::Range(200, 8000));
    plot->add_option("--lane-height", lane_height, "height of each signal's lane in pixels")
        ->check(CLI::Range(40, 2000));
    AddCommon(plot, common);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help, version or error message. It answers 0 for --help and
        // --version, which end here with kExitOk; any real parse error gives kExitUsage.
        const int code = app.exit(error);
        return code == 0 ? kExitOk : kExitUsage;
    }

    try {
        if (render->parsed()) {
            // Render writes the patch's outputs itself; -o narrows them to one audio file.
            PatchFile file = LoadPatchFile(patch_path, Load(common, argv[0]));
            RenderOptions options;
            options.out_dir = out_dir;
            options.audio_file = audio_file;
            options.quiet = common.quiet;
            Render(file, options);
            return kExitOk;
        }
        if (info->parsed()) {
            LoadOptions options = Load(common, argv[0]);
            std::string looked_at;
            // A library path given here is taken relative to the current folder.
            const std::string path = FindLibrary(library, ".", options, &looked_at);
            if (path.empty())
                throw FileError(library, "", "module library not found (looked for " + looked_at + ")",
                                kExitMissingLibrary);
            std::cout << DescribeLibrary(path, markdown);
            return kExitOk;
        }
        if (plot->parsed())
            return RunPlot(plot_input, signals, plot_output, out_dir, from, to, width, lane_height, common, argv[0]);
    } catch (const FileError& error) {
        std::fprintf(stderr, "vorla: %s\n", error.what());
        return error.ExitCodeValue();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorla: %s\n", error.what());
        return kExitError;
    }
    // Reached only if none of the three commands was parsed; answers the usage code.
    return kExitUsage;
}
