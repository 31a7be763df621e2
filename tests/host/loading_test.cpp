// The host library's answers to files that are not module libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host_error.h"
#include "module_library.h"
#include "plugin_path.h"

using vorla::host::HostError;
using vorla::host::ModuleLibrary;

namespace {

// The message of the HostError that loading `path` throws, or "" when it loads.
std::string LoadError(const std::string& path)
{
    // Only HostError is caught; any other exception escapes and fails the test.
    try {
        ModuleLibrary library(path);
    } catch (const HostError& error) {
        // The message is copied out before the caught error goes out of scope.
        return error.what();
    }
    return "";
}

TEST(Loading, MissingFileNamesTheFile)
{
    const std::string message = LoadError(vorla::test::PluginPath("no_such_module"));
    EXPECT_NE(message.find("cannot load module library"), std::string::npos) << message;
    EXPECT_NE(message.find("no_such_module"), std::string::npos) << message;
}

TEST(Loading, FileThatIsNotALibrary)
{
    // The file goes in the plugin directory with the platform's library suffix.
    const std::string path = std::string(VORLA_TEST_PLUGIN_DIR) + "/not_a_library" + VORLA_PLUGIN_SUFFIX;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("this is text, not a module library\n", file);
    std::fclose(file);
    const std::string message = LoadError(path);
    // The file is removed before the check, so a failed expectation does not leave it behind.
    std::remove(path.c_str());
    EXPECT_NE(message.find("not_a_library"), std::string::npos) << message;
}

TEST(Loading, MissingExportNamesTheSymbol)
{
    // The helper library exports getModuleProperties only, so the message must name both the file
    // and the quoted missing symbol.
    const std::string message = LoadError(vorla::test::TestPluginPath("no_make_module"));
    EXPECT_NE(message.find("no_make_module"), std::string::npos) << message;
    EXPECT_NE(message.find("'makeModule'"), std::string::npos) << message;
}

TEST(Loading, DeliverablesLoad)
{
    // A real module library loads and reports its own name.
    const ModuleLibrary library(vorla::test::PluginPath("ovenda"));
    EXPECT_EQ(library.Description().name, "ovenda");
}

}  // namespace
