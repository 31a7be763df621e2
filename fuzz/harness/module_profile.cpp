#include "module_profile.h"

#include <iterator>

#include "module_list.h"

namespace vorla::reliability {

const std::vector<std::string>& ModuleNames()
{
    static const std::vector<std::string> names(std::begin(kModuleNames), std::end(kModuleNames));
    return names;
}

ModuleProfile ProfileOf(const std::string& module)
{
    static const std::vector<ModuleProfile> profiles = {
        {"ovenda", "gate", {}},
        {"morvet", "gate", {}},
        {"vimbel", "sync", {}},
        {"ruzoduru", "gate", {}},
        // A time of 0 has no pitch (the reciprocal scales divide by it): one
        // second is ordinary.
        {"durvane", "", {{"Time", 0.1f}}},
        {"koptra", "", {}},
    };
    for (const ModuleProfile& profile : profiles)
        if (profile.name == module) return profile;
    return {module, "", {}};
}

}  // namespace vorla::reliability
