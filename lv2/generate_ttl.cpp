// vorla_lv2_ttl: writes the bundle's Turtle files from the built module
// libraries' own pin descriptions. Run by the build; nothing about a module's
// pins is written anywhere else.
//
//   vorla_lv2_ttl --bundle DIR --binary FILE [--ui MODULE URI]... [--manifest-tail FILE]
//                 LIBRARY...
//
// Writes DIR/manifest.ttl and DIR/<module>.ttl for each LIBRARY (module name =
// file name without suffix). --ui names a plug-in UI for a module (ui:ui);
// --manifest-tail appends a file's Turtle to the manifest (e.g. the UI's entry).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lv2_error.h"
#include "module_instance.h"
#include "module_library.h"
#include "port_map.h"
#include "ttl_writer.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw vorla::lv2::Lv2Error("cannot write '" + path.string() + "'");
}

int Usage()
{
    std::cerr << "usage: vorla_lv2_ttl --bundle DIR --binary FILE [--ui MODULE URI]... "
                 "[--manifest-tail FILE] LIBRARY...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path bundle;
    vorla::lv2::TtlOptions options;
    std::map<std::string, std::string> ui_of;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bundle" && i + 1 < argc) {
            bundle = argv[++i];
        } else if (arg == "--binary" && i + 1 < argc) {
            options.binary = argv[++i];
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
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            libraries.push_back(arg);
        }
    }
    if (bundle.empty() || options.binary.empty() || libraries.empty()) return Usage();

    try {
        std::filesystem::create_directories(bundle);
        std::vector<vorla::lv2::PluginLayout> layouts;
        for (const std::string& path : libraries) {
            const std::string module = std::filesystem::path(path).stem().string();
            vorla::host::ModuleLibrary library(path, vorla::host::SymbolBinding::kAtFirstCall);
            const vorla::host::ModuleInstance described(library);  // described, never opened
            layouts.push_back(vorla::lv2::LayoutOf(module, library, described));
            const auto ui = ui_of.find(module);
            WriteFile(bundle / (module + ".ttl"),
                      vorla::lv2::PluginTtl(layouts.back(), ui != ui_of.end() ? ui->second : std::string()));
        }
        WriteFile(bundle / "manifest.ttl", vorla::lv2::ManifestTtl(layouts, options));
    } catch (const std::exception& error) {
        std::cerr << "vorla_lv2_ttl: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
