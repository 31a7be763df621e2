// Thousands of objects of each module (and of its panel) created, opened, run,
// painted and closed: nothing may be left behind. Every build checks that the
// program's operator new and delete balance over the cycles (the module
// libraries allocate through them natively); in the sanitizer build
// LeakSanitizer also checks every allocation when the program ends and fails it
// for any leak, with the stack of the allocation that leaked.
#include "allocation_counter.h"
#include "module_fixture.h"

namespace {

using vorla::reliability::DriverSettings;
using vorla::reliability::ModuleDriver;

constexpr int32_t kCycles = 2000;

using Lifecycle = vorla::test::EveryModule;

// One object of the module (and its panel) from creation to close.
void Cycle(const vorla::host::ModuleLibrary& library, int32_t cycle)
{
    DriverSettings settings;
    settings.block_size = 64;
    ModuleDriver driver(library, settings);
    for (int32_t list : driver.ListPins()) driver.SetListEntry(list, static_cast<uint32_t>(cycle));
    if (driver.TriggerPin() >= 0) driver.Fill(driver.TriggerPin(), 1.0f);
    driver.RunBlock(64);
    driver.Paint(100, 100);
    driver.RunBlock(64);
}

TEST_P(Lifecycle, ObjectsComeAndGoWithoutLeaks)
{
    Cycle(Library(), 0);  // whatever is made once for the whole program
    const long live = vorla::test::LiveAllocations();
    for (int32_t cycle = 1; cycle < kCycles; ++cycle) Cycle(Library(), cycle);
    EXPECT_EQ(vorla::test::LiveAllocations(), live) << GetParam();
}

VORLA_INSTANTIATE_FOR_EVERY_MODULE(Lifecycle);

}  // namespace
