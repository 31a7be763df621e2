// Thousands of objects of each module (and of its panel) created, opened, run,
// painted and closed: nothing may be left behind (LeakSanitizer in the sanitizer
// build checks at the end of each module's run).
#include "module_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VORLA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VORLA_LEAK_CHECK 1
#endif
#endif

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
#ifdef VORLA_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks after " << kCycles << " objects of " << GetParam();
#endif
}

VORLA_INSTANTIATE_FOR_EVERY_MODULE(Lifecycle);

}  // namespace
