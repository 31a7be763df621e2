// What vimbel declares to the host, and its status traffic.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "call_log.h"
#include "lfo_fixture.h"
#include "pin_table.h"

namespace vimbel_test {
namespace {

using vorla::host::InstanceOptions;
using vorla::host::ModuleInstance;

TEST(VimbelInterface, DescribesTheModule)
{
    const auto& library = Library();
    EXPECT_EQ(library.Description().name, "vimbel");
    EXPECT_EQ(library.Description().id, "zn vimbel");
    const std::string about = library.Description().about;
    // rfind from position 0 finds the text only as a prefix.
    EXPECT_EQ(about.rfind("vimbel by ", 0), 0u);
    // Checked first so substr cannot throw on a shorter text.
    ASSERT_GE(about.size(), 2u);
    EXPECT_EQ(about.substr(about.size() - 2), "\n\n");
    EXPECT_EQ(library.Description().kit_version, 2120);

    ModuleProperties properties{};
    // Preset to 7 so the failing call below can be seen to leave the struct alone.
    properties.module_flags = 7;
    // Index 1 is answered 0 yet still gets the kit version, with the name left null; index 0 is
    // answered 1.
    EXPECT_EQ(library.GetModuleProperties(1, &properties), 0);
    EXPECT_EQ(properties.kit_version, 2120);
    EXPECT_EQ(properties.name, nullptr);
    EXPECT_EQ(library.GetModuleProperties(0, &properties), 1);
    EXPECT_EQ(properties.module_flags, 7);  // untouched

    // Neither of these argument pairs may make an instance.
    EXPECT_EQ(library.MakeModule(0, 2, &ModuleInstance::HostCallback, nullptr), nullptr);
    EXPECT_EQ(library.MakeModule(1, 1, &ModuleInstance::HostCallback, nullptr), nullptr);
    Lfo lfo;
    // Compared as an unsigned 32-bit value so the constant matches whatever integer type the field
    // has.
    EXPECT_EQ(static_cast<uint32_t>(lfo.Host().Record()->magic), 0xDDA05DDDu);
}

TEST(VimbelInterface, DescribesItsPins)
{
    ModuleInstance module(Library());
    const auto& pins = module.Pins();
    // Index 7 is answered false: seven pins.
    const vorla::test::ExpectedPin expected[] = {
        {"sync", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"rate", DR_IN, DT_FSAMPLE, "-5", "3,-12,3,-12"},
        {"phase", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"mod", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"amt", DR_IN, DT_FSAMPLE, "10", nullptr},
        {"contour", DR_IN, DT_LIST, "0",
         "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,"
         "off,37,38"},
        {"out", DR_OUT, DT_FSAMPLE, nullptr, nullptr},
    };
    vorla::test::ExpectPins(pins, expected);
    // Asserted again here because an ASSERT inside ExpectPins only leaves the helper, and
    // pins[kContour] must not be read past the end.
    ASSERT_EQ(pins.size(), 7u);
    // 39 entries, values 0 to 38; entry 36 is the text "off", and entry 38 keeps the value 38
    // after it.
    const auto entries = vorla::host::ParseListEntries(pins[kContour].extra_text);
    ASSERT_EQ(entries.size(), 39u);
    EXPECT_EQ(entries[36].text, "off");
    EXPECT_EQ(entries[38].value, 38);
}

TEST(VimbelInterface, ReportsStreamingAndNeverSleeps)
{
    InstanceOptions options = Options();
    options.announce_inputs = false;
    vorla::test::LoggedInstance module(Library(), options);
    module.Open();
    // Open installs the process function, then reports the output streaming.
    ASSERT_GE(module.Calls().size(), 2u);
    // After Open, the last host call is the output's streaming status.
    const auto& last = module.Calls().back();
    EXPECT_EQ(last.opcode, HOST_PIN_STATUS);
    EXPECT_EQ(last.index, kOut);
    EXPECT_EQ(last.value, STATUS_STREAMING);
    // Open changes the process function exactly once.
    EXPECT_EQ(module.CallCount(HOST_PROCESS_CHANGED), 1);

    // Every status change is answered with the output status again; the process
    // function stays, so the host hears nothing about it.
    module.ClearCalls();
    // The still status takes effect during the next block.
    module.SetInputStatus(kRate, STATUS_STILL);
    module.RunBlock(16);
    ASSERT_FALSE(module.Calls().empty());
    EXPECT_EQ(module.Calls().back().opcode, HOST_PIN_STATUS);
    EXPECT_EQ(module.Calls().back().value, STATUS_STREAMING);
    // Inside that block the module only reads the sample clock and reports pin status.
    for (const auto& call : module.Calls())
        EXPECT_TRUE(call.opcode == HOST_GET_SAMPLE_CLOCK || call.opcode == HOST_PIN_STATUS) << call.opcode;
    EXPECT_EQ(module.CallCount(HOST_PROCESS_CHANGED), 1);

    // 20 blocks of 1024 samples, 20480 in all, with unchanging inputs; even so the module never
    // asks to sleep.
    for (int block = 0; block < 20; ++block) module.RunBlock(1024);
    EXPECT_EQ(module.CallCount(HOST_SLEEP), 0);
    EXPECT_FALSE(module.Asleep());
}

}  // namespace
}  // namespace vimbel_test
