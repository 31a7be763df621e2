// Reporting rest and asking to sleep (modes 1 and 3), and waking on any input
// status change.
#include <gtest/gtest.h>

#include "call_log.h"
#include "morvet_driver.h"

namespace morvet_test {
namespace {

using vorla::host::HostCall;
using vorla::host::InstanceOptions;

constexpr int32_t kBlock = 64;

InstanceOptions Logged()
{
    InstanceOptions options;
    options.block_size = kBlock;
    return options;
}

// The host calls of one block, apart from sample-clock reads.
std::vector<HostCall> BlockCalls(vorla::test::LoggedInstance& module, int32_t count)
{
    module.ClearCalls();
    module.RunBlock(count);
    std::vector<HostCall> calls;
    for (const HostCall& call : module.Calls())
        if (call.opcode != HOST_GET_SAMPLE_CLOCK) calls.push_back(call);
    return calls;
}

TEST(MorvetSleep, AtRestOnlyModesOneAndThreeReportAndSleep)
{
    for (int16_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        Settings settings;
        settings.mode = mode;
        auto module = Open<vorla::test::LoggedInstance>(settings, Logged());
        module->DeliverDueEvents();
        const bool sleeps = mode % 2 == 1;

        const auto first = BlockCalls(*module, kBlock);
        for (float sample : vorla::test::Take(*module, kOut, kBlock))
            ASSERT_EQ(std::signbit(sample) ? 1.0f : sample, 0.0f);
        if (sleeps) {
            ASSERT_EQ(first.size(), 2u);
            EXPECT_EQ(first[0].opcode, HOST_PIN_STATUS);
            EXPECT_EQ(first[0].index, kOut);
            EXPECT_EQ(first[0].value, STATUS_CHANGED_ONCE);
            EXPECT_EQ(first[1].opcode, HOST_PROCESS_CHANGED);
        } else {
            EXPECT_TRUE(first.empty());
        }

        // A short call resets the countdown without reaching it; the next full
        // one asks to sleep.
        EXPECT_EQ(module->CallCount(HOST_SLEEP), 0);
        BlockCalls(*module, kBlock / 2);
        EXPECT_EQ(module->CallCount(HOST_SLEEP), 0);
        const auto full = BlockCalls(*module, kBlock);
        EXPECT_EQ(module->CallCount(HOST_SLEEP), sleeps ? 1 : 0);
        if (sleeps) {
            EXPECT_EQ(full.back().opcode, HOST_SLEEP);
        }
        EXPECT_EQ(module->Asleep(), sleeps);
    }
}

TEST(MorvetSleep, AnyInputStatusChangeWakesItForTheNextNote)
{
    Settings settings;
    settings.mode = 1;
    auto module = Open<vorla::test::LoggedInstance>(settings, Logged());
    const VorlaProcessEntry envelope = module->Record()->process;
    vorla::test::Render(*module, kOut, 2);
    ASSERT_TRUE(module->Asleep());
    EXPECT_NE(module->Record()->process, envelope);

    module->ClearCalls();
    vorla::test::Fill(*module, kGate, 1.0f);
    module->SetInputStatus(kGate, STATUS_CHANGED_ONCE);
    module->RunBlock(kBlock);
    EXPECT_FALSE(module->Asleep());
    EXPECT_EQ(module->OutputStatus(kOut), STATUS_STREAMING);
    EXPECT_EQ(module->Record()->process, envelope);
    EXPECT_GT(module->Buffer(kOut)[kBlock - 1], 0.0f) << "the attack runs";
}

// Decay ends in sustain also at level 0: the output is 0 but the envelope is not
// at rest, so it neither reports rest nor sleeps until the gate falls.
TEST(MorvetSleep, ZeroSustainWithTheGateHeldIsNotRest)
{
    Settings settings;
    settings.mode = 3;
    settings.d = 0.0f;
    auto module = Open<vorla::test::LoggedInstance>(settings, Logged());
    vorla::test::Fill(*module, kGate, 1.0f);
    module->RunBlock(kBlock);  // the attack starts on the first sample
    vorla::test::Render(*module, kOut, 30);
    EXPECT_EQ(module->Buffer(kOut)[kBlock - 1], 0.0f);
    EXPECT_EQ(module->CallCount(HOST_SLEEP), 0);
    EXPECT_EQ(module->OutputStatus(kOut), STATUS_STREAMING);

    vorla::test::Fill(*module, kGate, 0.0f);
    vorla::test::Render(*module, kOut, 3);
    EXPECT_EQ(module->OutputStatus(kOut), STATUS_CHANGED_ONCE);
    EXPECT_EQ(module->CallCount(HOST_SLEEP), 1);
    EXPECT_TRUE(module->Asleep());
}

}  // namespace
}  // namespace morvet_test
