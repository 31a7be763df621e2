// Where the tests find the built module libraries.
#pragma once

#include <string>

namespace vorla::test {

// build/plugins/<name>.so (or .dll): a deliverable.
inline std::string PluginPath(const std::string& name)
{
    return std::string(VORLA_PLUGIN_DIR) + "/" + name + VORLA_PLUGIN_SUFFIX;
}

// A library built for the tests only (e.g. the kit probe).
inline std::string TestPluginPath(const std::string& name)
{
    return std::string(VORLA_TEST_PLUGIN_DIR) + "/" + name + VORLA_PLUGIN_SUFFIX;
}

}  // namespace vorla::test
