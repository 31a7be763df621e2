// Feeds the command-line host's patch loader untrusted patch files: any bytes,
// read as a patch file, must either load or be refused with a FileError; a patch
// that loads is started and run for a few blocks, its panels painted.
//
// A patch may name a module library by path, and loading a library runs its
// code by design: inputs that name one are skipped, so that only the module
// libraries of the plug-in folder are ever loaded. So are patches longer than a
// minute: their automation costs time in proportion to their length, by design.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include "canvas.h"
#include "module_driver.h"
#include "module_profile.h"
#include "patch_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kBlocks = 4;
constexpr double kLongestDuration = 60.0;  // seconds

fs::path g_folder;
std::string g_patch_path;
vorla::cli::LoadOptions g_options;

// Whether any "library" value of the document is a path rather than a name.
bool NamesLibraryPath(const nlohmann::json& value)
{
    if (value.is_object()) {
        for (const auto& item : value.items()) {
            if (item.key() == "library" && item.value().is_string()) {
                const std::string name = item.value().get<std::string>();
                const std::string suffix = vorla::cli::LibrarySuffix();
                if (name.find_first_of("/\\") != std::string::npos || name.find(suffix) != std::string::npos)
                    return true;
            }
            if (NamesLibraryPath(item.value())) return true;
        }
    } else if (value.is_array()) {
        for (const auto& item : value)
            if (NamesLibraryPath(item)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = fs::temp_directory_path() / ("vorla-patch-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(g_folder);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(g_folder, ignored);
    });
    g_patch_path = (g_folder / "patch.json").string();
    g_options.plugin_dirs = {VORLA_FUZZ_PLUGIN_DIR};
    // Every module library stays loaded for the whole run: a patch unloads the
    // libraries it loaded, and the fuzzer's coverage counters live in them.
    for (const std::string& name : vorla::reliability::ModuleNames())
        vorla::reliability::LoadOnce(VORLA_FUZZ_PLUGIN_DIR, name, VORLA_PLUGIN_SUFFIX);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_discarded()) {
        if (NamesLibraryPath(document)) return 0;
        if (document.is_object() && document.contains("duration") && document["duration"].is_number() &&
            document["duration"].get<double>() > kLongestDuration)
            return 0;
    }
    {
        std::ofstream file(g_patch_path, std::ios::binary | std::ios::trunc);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    vorla::cli::PatchFile patch_file;
    try {
        patch_file = vorla::cli::LoadPatchFile(g_patch_path, g_options);
    } catch (const vorla::cli::FileError&) {
        return 0;  // refused with a message: what an untrusted file deserves
    }

    vorla::host::Patch& patch = *patch_file.patch;
    try {
        patch.Start();
    } catch (const vorla::host::PatchError&) {
        return 0;  // a cycle of wires
    }
    // Panels paint on a small canvas that clips, whatever size the file gives them.
    vorla::host::Canvas canvas(128, 128);
    const int32_t block = patch.Options().block_size;
    const int64_t total = std::min<int64_t>(patch_file.total_samples, int64_t{kBlocks} * block);
    for (int64_t done = 0; done < total; done += block) {
        patch.RunBlock(static_cast<int32_t>(std::min<int64_t>(block, total - done)));
        for (const vorla::cli::PanelOutput& output : patch_file.panels)
            patch.Panel(output.module)->Paint(canvas.Dc(), output.width, output.height);
    }
    return 0;
}
