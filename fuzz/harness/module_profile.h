// What "ordinary input" means for each module: the value each input returns to
// after hostile input, and the input whose rising edge restarts the module.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorla::reliability {

struct ModuleProfile {
    std::string name;
    // The gate or sync input whose rising edge restarts the module, or empty
    // where the module needs none.
    std::string trigger;
    // Inputs whose ordinary value is not their default (sample values).
    std::vector<std::pair<std::string, float>> ordinary;
};

// Every module library of the project, in build order.
const std::vector<std::string>& ModuleNames();

// The profile of a module; an unknown name gets one with no trigger and the
// pins' defaults as ordinary values.
ModuleProfile ProfileOf(const std::string& module);

}  // namespace vorla::reliability
