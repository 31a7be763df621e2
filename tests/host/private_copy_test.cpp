// Private copies of a module library: each load has its own code and globals,
// and gives back what it took when it is unloaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "host_error.h"
#include "module_library.h"
#include "plugin_path.h"
#include "vorla_abi.h"

using vorla::host::LibraryCopy;
using vorla::host::ModuleLibrary;
using vorla::host::SymbolBinding;

namespace {

#if !defined(_WIN32)

// The process's open file descriptors.
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Ordinary loads of one file are one library; every private copy is a library
// of its own (its own code, so its own globals), describing the same module.
TEST(PrivateCopy, EveryCopyIsALibraryOfItsOwn)
{
    const std::string path = vorla::test::PluginPath("ovenda");
    const ModuleLibrary shared_a(path);
    const ModuleLibrary shared_b(path);
    EXPECT_EQ(shared_a.Symbol(VORLA_EXPORT_MAKE_MODULE), shared_b.Symbol(VORLA_EXPORT_MAKE_MODULE));
    std::vector<std::unique_ptr<ModuleLibrary>> copies;
    for (int i = 0; i < 3; ++i)
        copies.push_back(std::make_unique<ModuleLibrary>(path, SymbolBinding::kAtLoad, LibraryCopy::kPrivate));
    for (size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i]->Description().name, "ovenda");
        EXPECT_NE(copies[i]->Symbol(VORLA_EXPORT_MAKE_MODULE), shared_a.Symbol(VORLA_EXPORT_MAKE_MODULE));
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(copies[i]->Symbol(VORLA_EXPORT_MAKE_MODULE), copies[j]->Symbol(VORLA_EXPORT_MAKE_MODULE))
                << "copies " << j << " and " << i;
    }
}

// A copy keeps one descriptor (its memory file) while it is loaded and closes
// it when unloaded; the next copy may get the same descriptor number, and so
// the same name, and loads all the same.
TEST(PrivateCopy, UnloadingGivesBackItsDescriptor)
{
    const std::string path = vorla::test::PluginPath("vimbel");
    const size_t before = OpenDescriptors();
    for (int i = 0; i < 20; ++i) {
        const ModuleLibrary copy(path, SymbolBinding::kAtLoad, LibraryCopy::kPrivate);
        EXPECT_EQ(OpenDescriptors(), before + 1);
        EXPECT_EQ(copy.Description().name, "vimbel");
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(PrivateCopy, MissingFileNamesTheFile)
{
    try {
        ModuleLibrary library(vorla::test::PluginPath("no_such_module"), SymbolBinding::kAtLoad, LibraryCopy::kPrivate);
        FAIL() << "loaded a file that is not there";
    } catch (const vorla::host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("no_such_module"), std::string::npos) << error.what();
    }
}

#else

// Windows loads one copy of a file per process: a private copy is refused.
TEST(PrivateCopy, RefusedOnWindows)
{
    EXPECT_THROW(ModuleLibrary(vorla::test::PluginPath("ovenda"), SymbolBinding::kAtLoad, LibraryCopy::kPrivate),
                 vorla::host::HostError);
}

#endif

}  // namespace
