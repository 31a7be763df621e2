// vorla_patch_time: the native side of the WebAssembly benchmark rows. Reads
// each patch file given, starts it and runs it in its own blocks to its end,
// several times, and prints the best time per sample: the same work the
// engine does in node for web/bench/patch_time.js.
//
//   vorla_patch_time [--runs N] PATCH...   ->   "<patch name> <ns per sample>" lines
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "patch_file.h"

namespace {

// Nanoseconds per sample of one run of the patch at `path`, from its start to its end.
double TimeOneRun(const std::string& path, const vorla::cli::LoadOptions& options)
{
    vorla::cli::PatchFile file = vorla::cli::LoadPatchFile(path, options);
    vorla::host::Patch& patch = *file.patch;
    patch.Start();
    const int32_t block = patch.Options().block_size;
    const auto begin = std::chrono::steady_clock::now();
    while (patch.Clock() < file.total_samples)
        patch.RunBlock(static_cast<int32_t>(std::min<int64_t>(block, file.total_samples - patch.Clock())));
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - begin;
    return spent.count() / static_cast<double>(file.total_samples);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else paths.push_back(argument);
    }
    vorla::cli::LoadOptions options;
    // The plugin folder beside the program's folder: build/bin -> build/plugins.
    options.plugin_dirs = {(std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "plugins").string()};
    try {
        for (const std::string& path : paths) {
            double best = 0.0;
            for (int run = 0; run < runs; ++run) {
                const double time = TimeOneRun(path, options);
                best = run == 0 ? time : std::min(best, time);
            }
            std::printf("%s %.4f\n", std::filesystem::path(path).stem().string().c_str(), best);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorla_patch_time: %s\n", error.what());
        return 1;
    }
    return 0;
}
