// vorla_lv2_ttl: writes the bundle's Turtle files from the built module
// libraries' own pin descriptions. Run by the build; nothing about a module's
// pins is written anywhere else.
//
//   vorla_lv2_ttl --bundle DIR --binary FILE --version X.Y.Z [--ui MODULE URI]...
//                 [--manifest-tail FILE] [--preset PATCH]... LIBRARY...
//
// Writes DIR/manifest.ttl and DIR/<module>.ttl for each LIBRARY (module name =
// file name without suffix), and DIR/<voice>.ttl for each ready-made voice
// whose modules are all among the libraries, every plug-in with the LV2
// version of the project version X.Y.Z (Lv2VersionOf). --ui names a plug-in UI
// for a module (ui:ui); --manifest-tail appends a file's Turtle to the manifest
// (e.g. the UI's entry); --preset makes a preset of a patch file
// (preset_writer.h), written with the module's other presets to
// DIR/<module>-presets.ttl.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "display_texts.h"
#include "lv2_error.h"
#include "module_instance.h"
#include "module_library.h"
#include "port_map.h"
#include "ttl_writer.h"
#include "voice_layout.h"
#ifdef VORLA_LV2_PRESETS
#include "preset_writer.h"
#endif

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw vorla::lv2::Lv2Error("cannot write '" + path.string() + "'");
}

// The display texts and the module's pins must match one for one: a pin the
// table misses would reach users under its terse name, a text naming no pin
// (a renamed pin, a typo) would be lost without a word.
void CheckDisplayTexts(const vorla::lv2::PluginLayout& layout, const vorla::host::ModuleInstance& described)
{
    const std::string& module = layout.module;
    std::set<std::string> pins;
    for (const vorla::host::PinDescription& pin : described.Pins()) {
        const bool has_port =
            std::any_of(layout.ports.begin(), layout.ports.end(),
                        [&](const vorla::lv2::PortDescription& port) { return port.pin == pin.index; });
        if (!has_port) continue;
        pins.insert(pin.name);
        if (vorla::lv2::FindPinText(module, pin.name) == nullptr)
            throw vorla::lv2::Lv2Error("no display texts for pin '" + pin.name + "' of " + module);
    }
    for (const vorla::lv2::PinText& text : vorla::lv2::PinTexts())
        if (module == text.module && pins.count(text.pin) == 0)
            throw vorla::lv2::Lv2Error(std::string("display texts for pin '") + text.pin + "', which " + module +
                                       " does not have");
    if (vorla::lv2::FindPluginText(module) == nullptr)
        throw vorla::lv2::Lv2Error("no display texts for the plug-in " + module);
}

// The presets of the patch files, one file per module, and their manifest entries.
void WritePresets(const std::filesystem::path& bundle, const std::vector<std::string>& patches,
                  const std::vector<vorla::lv2::PluginLayout>& layouts, const std::vector<std::string>& libraries,
                  vorla::lv2::TtlOptions& options)
{
#ifndef VORLA_LV2_PRESETS
    if (!patches.empty()) throw vorla::lv2::Lv2Error("built without the patch file reader: no presets");
    (void)bundle, (void)layouts, (void)libraries, (void)options;
#else
    std::vector<std::string> plugin_dirs;
    for (const std::string& library : libraries)
        plugin_dirs.push_back(std::filesystem::path(library).parent_path().string());
    std::map<std::string, std::vector<vorla::lv2::PresetDescription>> by_module;
    std::vector<vorla::lv2::PresetDescription> all;
    for (const std::string& patch : patches) {
        all.push_back(vorla::lv2::PresetOf(patch, layouts, plugin_dirs));
        by_module[all.back().module].push_back(all.back());
    }
    for (const auto& [module, presets] : by_module)
        WriteFile(bundle / vorla::lv2::PresetFileOf(module), vorla::lv2::PresetsTtl(presets));
    options.manifest_tail += vorla::lv2::PresetManifestTtl(all);
#endif
}

int Usage()
{
    std::cerr << "usage: vorla_lv2_ttl --bundle DIR --binary FILE --version X.Y.Z [--ui MODULE URI]... "
                 "[--manifest-tail FILE] [--preset PATCH]... LIBRARY...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path bundle;
    vorla::lv2::TtlOptions options;
    std::map<std::string, std::string> ui_of;
    std::vector<std::string> libraries;
    std::string version;
    std::vector<std::string> preset_patches;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bundle" && i + 1 < argc) {
            bundle = argv[++i];
        } else if (arg == "--binary" && i + 1 < argc) {
            options.binary = argv[++i];
        } else if (arg == "--version" && i + 1 < argc) {
            version = argv[++i];
        } else if (arg == "--ui" && i + 2 < argc) {
            ui_of[argv[i + 1]] = argv[i + 2];
            i += 2;
        } else if (arg == "--manifest-tail" && i + 1 < argc) {
            std::ifstream tail(argv[++i], std::ios::binary);
            if (!tail) {
                std::cerr << "vorla_lv2_ttl: cannot read '" << argv[i] << "'\n";
                return 1;
            }
            std::ostringstream text;
            text << tail.rdbuf();
            options.manifest_tail = text.str();
        } else if (arg == "--preset" && i + 1 < argc) {
            preset_patches.push_back(argv[++i]);
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            libraries.push_back(arg);
        }
    }
    if (bundle.empty() || options.binary.empty() || version.empty() || libraries.empty()) return Usage();

    try {
        options.version = vorla::lv2::Lv2VersionOf(version);
        std::filesystem::create_directories(bundle);
        std::vector<vorla::lv2::PluginLayout> layouts;
        for (const std::string& path : libraries) {
            const std::string module = std::filesystem::path(path).stem().string();
            vorla::host::ModuleLibrary library(path, vorla::host::SymbolBinding::kAtFirstCall);
            const vorla::host::ModuleInstance described(library);  // described, never opened
            layouts.push_back(vorla::lv2::LayoutOf(module, library, described));
            CheckDisplayTexts(layouts.back(), described);
            const auto ui = ui_of.find(module);
            WriteFile(bundle / (module + ".ttl"),
                      vorla::lv2::PluginTtl(layouts.back(), ui != ui_of.end() ? ui->second : std::string(), options));
        }
        // The ready-made voices whose modules are all here (voice_layout.h).
        for (const vorla::lv2::VoiceDesign& design : vorla::lv2::VoiceDesigns()) {
            std::vector<vorla::lv2::PluginLayout> stages;
            for (const vorla::lv2::VoiceStage& stage : design.stages)
                for (const vorla::lv2::PluginLayout& layout : layouts)
                    if (layout.module == stage.module) stages.push_back(layout);
            if (stages.size() != design.stages.size()) continue;
            layouts.push_back(vorla::lv2::VoiceLayoutOf(design, std::move(stages)).plugin);
            WriteFile(bundle / (design.id + ".ttl"), vorla::lv2::PluginTtl(layouts.back(), std::string(), options));
        }
        WritePresets(bundle, preset_patches, layouts, libraries, options);
        WriteFile(bundle / "manifest.ttl", vorla::lv2::ManifestTtl(layouts, options));
    } catch (const std::exception& error) {
        std::cerr << "vorla_lv2_ttl: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
