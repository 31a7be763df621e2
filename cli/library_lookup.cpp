/*
 * Turns a module name into a library file. A path is tried as one candidate; a bare name gives one
 * candidate per plugin folder, and the first candidate that is a regular file wins. When none is
 * found, the tried candidates are reported.
 */
#include "library_lookup.h"

#include <filesystem>

#ifdef __EMSCRIPTEN__
#include "static_modules.h"
#endif

namespace vorla::cli {

namespace fs = std::filesystem;

const char* LibrarySuffix()
{
#ifdef _WIN32
    return ".dll";
#else
    return ".so";
#endif
}

std::string FindLibrary(const std::string& name, const std::string& base_dir, const LoadOptions& options,
                        std::string* looked_at)
{
    std::vector<fs::path> candidates;
    const std::string suffix = LibrarySuffix();
    // The name must be longer than the suffix, so ".so" alone is bare, while "lib/osc.so" and
    // "osc.so" are paths.
    const bool is_path =
        name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
#ifdef __EMSCRIPTEN__
    // The modules are linked into the program: a bare name finds its module.
    if (!is_path && host::FindStaticModule(name) != nullptr) return name;
#endif
    if (is_path) {
        fs::path path(name);
        candidates.push_back(path.is_absolute() ? path : fs::path(base_dir.empty() ? "." : base_dir) / path);
    } else {
        // For "osc" on Linux with folders /a and /b, the candidates are /a/osc.so, then /b/osc.so.
        for (const std::string& dir : options.plugin_dirs) candidates.push_back(fs::path(dir) / (name + suffix));
    }
    std::string looked;
    for (const fs::path& candidate : candidates) {
        looked += (looked.empty() ? "" : ", ") + candidate.string();
        std::error_code error;
        // With the error_code form, a candidate that can't be inspected counts as no match instead
        // of throwing.
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    if (looked_at != nullptr) *looked_at = looked.empty() ? "no plugin folder" : looked;
    return {};
}

}  // namespace vorla::cli
