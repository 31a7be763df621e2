/*
 * Loads each module library from the plug-in directory once, on first request by name, and shares
 * it on later calls.
 */
#include "rig.h"

#include <map>

namespace vorla::bench {

const host::ModuleLibrary& Library(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<host::ModuleLibrary>> libraries;
    auto& library = libraries[name];
    if (!library)
        library =
            std::make_unique<host::ModuleLibrary>(std::string(VORLA_PLUGIN_DIR) + "/" + name + VORLA_PLUGIN_SUFFIX);
    return *library;
}

}  // namespace vorla::bench
