// Thousands of objects of each module (and of its panel) created, opened, run,
// painted and closed: nothing may be left behind. In the sanitizer build
// LeakSanitizer checks when the program ends and fails it for any leak, with
// the stack of the allocation that leaked.
#include "module_fixture.h"

namespace {

using vorla::reliability::DriverSettings;
using vorla::reliability::ModuleDriver;

constexpr int32_t kCycles = 2000;

using Lifecycle = vorla::test::EveryModule;

TEST_P(Lifecycle, ObjectsComeAndGoWithoutLeaks)
{
    DriverSettings settings;
    settings.block_size = 64;
    for (int32_t cycle = 0; cycle < kCycles; ++cycle) {
        ModuleDriver driver(Library(), settings);
        for (int32_t list : driver.ListPins()) driver.SetListEntry(list, static_cast<uint32_t>(cycle));
        if (driver.TriggerPin() >= 0) driver.Fill(driver.TriggerPin(), 1.0f);
        driver.RunBlock(64);
        driver.Paint(100, 100);
        driver.RunBlock(64);
    }
}

VORLA_INSTANTIATE_FOR_EVERY_MODULE(Lifecycle);

}  // namespace
