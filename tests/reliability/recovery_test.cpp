// Hostile input through each module's binary interface: NaN, infinities, extreme
// and subnormal values on any input, alone or on all inputs at once under every
// list setting. Nothing may crash or trip a sanitizer, and once the inputs are
// ordinary again (with a gate or sync edge where the module needs one) every
// output must be finite within a bounded number of samples.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "hostile_values.h"
#include "module_fixture.h"

namespace {

using vorla::reliability::BreakingValues;
using vorla::reliability::DriverSettings;
using vorla::reliability::ModuleDriver;

constexpr int32_t kBlock = 256;

std::string Show(float value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// A few notes with ordinary input, so the hostile input meets a running module.
void WarmUp(ModuleDriver& driver)
{
    driver.FillOrdinary();
    for (int32_t note = 0; note < 2; ++note) {
        if (driver.TriggerPin() >= 0) driver.Fill(driver.TriggerPin(), note % 2 == 0 ? 1.0f : 0.0f);
        driver.RunBlock(kBlock);
    }
}

// Hostile input on `pins`, with the trigger toggling (unless it is hostile
// itself), in whole blocks and in pieces, with status changes between them.
void Assault(ModuleDriver& driver, const std::vector<int32_t>& pins, float value)
{
    for (int32_t pin : pins) driver.Fill(pin, value);
    const int32_t trigger = driver.TriggerPin();
    const bool trigger_hostile = std::find(pins.begin(), pins.end(), trigger) != pins.end();
    for (int32_t round = 0; round < 4; ++round) {
        if (trigger >= 0 && !trigger_hostile) {
            float* gate = driver.Buffer(trigger);
            for (int32_t i = 0; i < kBlock; ++i) gate[i] = (i / 50 + round) % 2 == 0 ? 1.0f : 0.0f;
        }
        for (int32_t pin : pins) driver.SendStatus(pin, round % 2 == 0 ? STATUS_STREAMING : STATUS_CHANGED_ONCE);
        driver.RunBlock(kBlock);
        driver.ProcessPiece(17, 100);
        driver.ProcessPiece(0, 1);
    }
}

using HostileInput = vorla::test::EveryModule;

TEST_P(HostileInput, EachInputAloneRecovers)
{
    DriverSettings settings;
    settings.block_size = kBlock;
    const std::vector<int32_t> inputs = ModuleDriver(Library(), settings).FloatInputs();
    for (float value : BreakingValues()) {
        for (int32_t pin : inputs) {
            ModuleDriver driver(Library(), settings);
            WarmUp(driver);
            Assault(driver, {pin}, value);
            EXPECT_EQ(driver.Recover(), "")
                << "after " << Show(value) << " on \"" << driver.Module().Pins()[static_cast<size_t>(pin)].name << "\"";
        }
    }
}

TEST_P(HostileInput, AllInputsAtOnceUnderEveryListSetting)
{
    DriverSettings settings;
    settings.block_size = kBlock;
    const std::vector<int32_t> lists = ModuleDriver(Library(), settings).ListPins();
    // Each list at each of its entries in turn, the other lists at their defaults;
    // once with every list at its default.
    std::vector<std::pair<int32_t, uint32_t>> settings_to_try = {{-1, 0}};
    for (int32_t pin : lists) {
        ModuleDriver probe(Library(), settings);
        const auto& pins = probe.Module().Pins();
        const size_t entries = vorla::host::ParseListEntries(pins[static_cast<size_t>(pin)].extra_text).size();
        for (uint32_t entry = 0; entry < entries; ++entry) settings_to_try.emplace_back(pin, entry);
    }
    for (const auto& [list, entry] : settings_to_try) {
        for (float value : BreakingValues()) {
            ModuleDriver driver(Library(), settings);
            if (list >= 0) driver.SetListEntry(list, entry);
            WarmUp(driver);
            Assault(driver, driver.FloatInputs(), value);
            EXPECT_EQ(driver.Recover(), "")
                << "after " << Show(value) << " on every input, list pin " << list << " at entry " << entry;
        }
    }
}

VORLA_INSTANTIATE_FOR_EVERY_MODULE(HostileInput);

}  // namespace
