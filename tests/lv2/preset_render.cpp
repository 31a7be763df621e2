// vorla-lv2-preset-render: plays a preset's patch file through the LV2 plug-in
// with the preset restored by lilv, as a host restores presets, and writes the
// audio file the patch asks for. `vorla render` of the same patch file must
// write the same samples.
//
//   vorla-lv2-preset-render --plugins DIR PATCH OUT.wav
//       The patch's one module is urn:vorla:lv2:<module>; the preset is
//       <plug-in>#preset-<name> for PATCH = <module>-<name>.json. lilv must find
//       it among the plug-in's related pset:Preset resources, labelled with the
//       patch's title. The controls come from the preset alone (every other
//       control stays at its default); inputs the patch automates reach the
//       plug-in as their samples in the signal ports, computed by the patch
//       itself (its automation, as the module would read it).
//   vorla-lv2-preset-render --list MODULE...
//       Prints the URI of every preset lilv finds for the modules' plug-ins.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>

#include "lilv_host.h"
#include "patch_file.h"
#include "port_map.h"

namespace {

using vorla::cli::InputSetting;
using vorla::lv2::PortKind;

// Runs the plug-in in pieces of these lengths in turn: a host's cuts, unrelated
// to the patch's blocks.
constexpr uint32_t kRunLengths[] = {1000, 333, 4096, 1};

const vorla::lv2::PortDescription& PortOf(const vorla::lv2::PluginLayout& layout, PortKind kind, int32_t pin)
{
    for (const vorla::lv2::PortDescription& port : layout.ports)
        if (port.kind == kind && port.pin == pin) return port;
    throw std::runtime_error("the plug-in has no port for pin " + std::to_string(pin));
}

void WriteWav(const std::string& path, const std::vector<std::vector<float>>& channels, int32_t sample_rate)
{
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    const size_t frames = channels.front().size();
    std::vector<float> interleaved(frames * channels.size());
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels.size(); ++c) interleaved[f * channels.size() + c] = channels[c][f];
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames)) throw std::runtime_error("cannot write " + path);
}

void Render(const std::string& plugin_dir, const std::string& patch_path, const std::string& out_path)
{
    vorla::cli::LoadOptions options;
    options.plugin_dirs = {plugin_dir};
    vorla::cli::PatchFile file = vorla::cli::LoadPatchFile(patch_path, options);
    vorla::host::Patch& patch = *file.patch;
    if (patch.ModuleCount() != 1) throw std::runtime_error("a preset's patch has one module");
    const vorla::host::ModuleInstance& instance = patch.Instance(0);
    const std::string module = std::filesystem::path(instance.Library().Path()).stem().string();
    const vorla::lv2::PluginLayout layout = vorla::lv2::LayoutOf(module, instance.Library(), instance);
    const std::string uri = layout.uri + "#preset-" + file.name.substr(module.size() + 1);

    const std::vector<vorla::test::LilvHost::Preset> presets = vorla::test::LilvHost::PresetsOf(module);
    const auto found = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.uri == uri; });
    if (found == presets.end()) throw std::runtime_error("lilv finds no preset " + uri + " for " + layout.uri);
    if (found->label != file.title)
        throw std::runtime_error("preset " + uri + " is labelled '" + found->label + "', not '" + file.title + "'");

    // The automated inputs' samples, as the module in the patch reads them.
    struct Signal {
        vorla::host::PinRef pin;
        std::string symbol;
        std::vector<float> samples;
    };
    std::vector<Signal> signals;
    for (const InputSetting& setting : file.settings)
        if (setting.kind == InputSetting::Kind::kAutomation)
            signals.push_back({setting.pin, PortOf(layout, PortKind::kSignal, setting.pin.pin).symbol, {}});
    patch.Start();
    const int32_t block = patch.Options().block_size;
    for (int64_t done = 0; done < file.total_samples;) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(block, file.total_samples - done));
        patch.RunBlock(count);
        for (Signal& signal : signals) {
            const float* samples = patch.Samples(signal.pin);
            signal.samples.insert(signal.samples.end(), samples, samples + count);
        }
        done += count;
    }

    // The outputs the patch's audio file holds, plain.
    if (file.audio.size() != 1) throw std::runtime_error("a preset's patch writes one audio file");
    std::vector<std::string> outputs;
    for (const vorla::cli::AudioChannel& channel : file.audio.front().channels) {
        if (channel.gain != 1.0f || channel.has_times || channel.signal.pin.module != 0)
            throw std::runtime_error("a preset's patch writes its module's outputs without gains: " +
                                     channel.signal.text);
        outputs.push_back(PortOf(layout, PortKind::kOutput, channel.signal.pin.pin).symbol);
    }

    const float sample_rate = patch.Options().sample_rate;
    vorla::test::LilvHost host(module, sample_rate);
    host.ApplyPreset(uri);
    host.Activate();
    std::vector<std::vector<float>> channels(outputs.size());
    size_t piece = 0;
    for (int64_t done = 0; done < file.total_samples; ++piece) {
        const auto count = static_cast<uint32_t>(
            std::min<int64_t>(kRunLengths[piece % std::size(kRunLengths)], file.total_samples - done));
        for (const Signal& signal : signals)
            std::copy_n(signal.samples.begin() + done, count, host.Signal(signal.symbol));
        host.Run(count);
        for (size_t c = 0; c < outputs.size(); ++c) {
            const float* out = host.Output(outputs[c]);
            channels[c].insert(channels[c].end(), out, out + count);
        }
        done += count;
    }
    WriteWav(out_path, channels, static_cast<int32_t>(sample_rate));
}

int Usage()
{
    std::cerr << "usage: vorla-lv2-preset-render --plugins DIR PATCH OUT.wav\n"
                 "       vorla-lv2-preset-render --list MODULE...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (!args.empty() && args[0] == "--list") {
            for (size_t i = 1; i < args.size(); ++i)
                for (const auto& preset : vorla::test::LilvHost::PresetsOf(args[i])) std::cout << preset.uri << "\n";
            return 0;
        }
        if (args.size() != 4 || args[0] != "--plugins") return Usage();
        Render(args[1], args[2], args[3]);
    } catch (const std::exception& error) {
        std::cerr << "vorla-lv2-preset-render: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
