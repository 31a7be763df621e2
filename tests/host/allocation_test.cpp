// After open, the process path allocates nothing: every module library that is
// built runs a few hundred blocks with changing inputs and list settings while
// the global allocator counts.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "module_instance.h"
#include "plugin_path.h"

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

void* operator new(std::size_t size)
{
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_counting) ++g_allocations;
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using vorla::host::InstanceOptions;
using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;

class Allocation : public ::testing::TestWithParam<const char*> {};

TEST_P(Allocation, NothingAllocatedAfterOpen)
{
    const std::string path = vorla::test::PluginPath(GetParam());
    if (!std::ifstream(path).good()) GTEST_SKIP() << GetParam() << " is not built";
    ModuleLibrary library(path);
    InstanceOptions options;
    options.block_size = 256;
    ModuleInstance module(library, options);
    module.Open();
    module.RunBlock(256);
    std::vector<std::vector<vorla::host::ListEntry>> entries;
    for (const auto& pin : module.Pins()) entries.push_back(vorla::host::ParseListEntries(pin.extra_text));

    g_allocations = 0;
    g_counting = true;
    for (int32_t block = 0; block < 400; ++block) {
        for (const auto& pin : module.Pins()) {
            if (pin.direction != DR_IN) continue;
            if (pin.datatype == DT_FSAMPLE) {
                float* buffer = module.Buffer(pin.index);
                for (int32_t i = 0; i < 256; ++i)
                    buffer[i] = static_cast<float>(std::sin(0.001 * (block * 256 + i) * (pin.index + 1)));
                if (block % 50 == 0) module.SetInputStatus(pin.index, STATUS_STREAMING);
            } else if (pin.datatype == DT_LIST && block % 40 == 0) {
                const auto& list = entries[static_cast<size_t>(pin.index)];
                module.SetList(pin.index, static_cast<int16_t>(list[static_cast<size_t>(block / 40) % list.size()].value));
            }
        }
        module.RunBlock(block % 3 == 0 ? 256 : 100);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Modules, Allocation,
                         ::testing::Values("ovenda", "morvet", "durvane", "vimbel", "ruzoduru", "koptra"));

}  // namespace
