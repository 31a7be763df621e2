// After open, the process path allocates nothing: every module library that is
// built runs a few hundred blocks with changing inputs and list settings while
// the global allocator counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "module_instance.h"
#include "module_list.h"
#include "plugin_path.h"

namespace {

using vorla::host::InstanceOptions;
using vorla::host::ModuleInstance;
using vorla::host::ModuleLibrary;

// Runs once for each name in kModuleNames; each name is handed to PluginPath to find that module's
// library file.
class Allocation : public ::testing::TestWithParam<const char*> {};

TEST_P(Allocation, NothingAllocatedAfterOpen)
{
    const std::string path = vorla::test::PluginPath(GetParam());
    // A library that cannot be opened as a file is skipped, not failed.
    if (!std::ifstream(path).good()) GTEST_SKIP() << GetParam() << " is not built";
    ModuleLibrary library(path);
    InstanceOptions options;
    options.block_size = 256;
    ModuleInstance module(library, options);
    module.Open();
    // Open and a first block run before counting starts, so allocations they make are not counted.
    module.RunBlock(256);
    std::vector<std::vector<vorla::host::ListEntry>> entries;
    // List entries are parsed before counting because parsing builds vectors; the table is filled
    // in Pins() order and read back by pin.index.
    for (const auto& pin : module.Pins()) entries.push_back(vorla::host::ParseListEntries(pin.extra_text));

    vorla::test::StartCountingAllocations();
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
                // Every 40 blocks each list pin moves to its next entry: with three entries,
                // blocks 0, 40, 80 and 120 pick entries 0, 1, 2 and 0.
                module.SetList(pin.index,
                               static_cast<int16_t>(list[static_cast<size_t>(block / 40) % list.size()].value));
            }
        }
        // Every third block is a full 256; the others run 100 samples.
        module.RunBlock(block % 3 == 0 ? 256 : 100);
    }
    EXPECT_EQ(vorla::test::StopCountingAllocations().allocations, 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Modules, Allocation, ::testing::ValuesIn(vorla::kModuleNames));

}  // namespace
