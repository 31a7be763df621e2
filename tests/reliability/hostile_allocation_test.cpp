// Hostile input does not lead a module into allocating on its process path:
// every module library that is built runs blocks, pieces, list changes and
// status changes with hostile values in its buffers while the global allocator
// counts.
#include <cstdlib>

#include "allocation_counter.h"
#include "hostile_values.h"
#include "module_fixture.h"

namespace {

using vorla::reliability::DriverSettings;
using vorla::reliability::HostileValues;
using vorla::reliability::ModuleDriver;

using HostileAllocation = vorla::test::EveryModule;

TEST_P(HostileAllocation, NothingAllocatedWhateverTheInput)
{
    DriverSettings settings;
    settings.block_size = 128;
    settings.attach_panel = false;  // the host's own message queue would count
    ModuleDriver driver(Library(), settings);
    driver.RunBlock(128);

    const auto& values = HostileValues();
    vorla::test::StartCountingAllocations();
    for (size_t round = 0; round < values.size(); ++round) {
        const auto& inputs = driver.FloatInputs();
        for (size_t k = 0; k < inputs.size(); ++k) driver.Fill(inputs[k], values[(round + 7 * k) % values.size()]);
        if (driver.TriggerPin() >= 0 && round % 3 == 0) driver.Fill(driver.TriggerPin(), round % 2 == 0 ? 1.0f : 0.0f);
        for (int32_t list : driver.ListPins()) driver.SetListEntry(list, static_cast<uint32_t>(round));
        if (!inputs.empty()) driver.SendStatus(inputs[round % inputs.size()], static_cast<int32_t>(round % 3));
        driver.RunBlock(round % 2 == 0 ? 128 : 77);
        driver.ProcessPiece(static_cast<int32_t>(round % 100), 28);
    }
    EXPECT_EQ(driver.Recover(), "");
    EXPECT_EQ(vorla::test::StopCountingAllocations().allocations, 0) << GetParam();
}

VORLA_INSTANTIATE_FOR_EVERY_MODULE(HostileAllocation);

}  // namespace
