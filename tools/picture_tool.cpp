/*
 * Shared helpers for the picture tools: a module library path built from compile-time plugin
 * folder and suffix macros, pin lookup by name that throws, PNG saving that first makes the
 * folder, and a main() wrapper that turns any exception into a named error line and exit code 1.
 */
#include "picture_tool.h"

#include <cstdio>
#include <exception>

#include "host_error.h"
#include "parent_folder.h"

namespace vorla::tools {

std::string LibraryPath(const std::string& module)
{
    return std::string(VORLA_PLUGIN_DIR) + "/" + module + VORLA_PLUGIN_SUFFIX;
}

int32_t Pin(const host::ModuleInstance& module, const std::string& name)
{
    const int32_t pin = module.FindPin(name);
    if (pin < 0) throw host::HostError(module.Library().Description().name + " has no pin '" + name + "'");
    return pin;
}

void SavePicture(const picture::Image& picture, const std::string& path)
{
    picture::MakeParentFolder(path);
    picture.SavePng(path);
}

int PictureToolMain(int argc, char** argv, const std::string& name,
                    const std::function<std::string(const std::string& output)>& draw)
{
    try {
        // With no command-line argument the picture goes to "out/<name>.png", relative to the
        // current folder.
        const std::string line = draw(argc > 1 ? argv[1] : "out/" + name + ".png");
        std::printf("%s\n", line.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return 1;
    }
}

}  // namespace vorla::tools
