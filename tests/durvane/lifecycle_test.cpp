// Choosing the process function, the output status, the sleep countdown and the
// process descriptor of kit 2230.
#include <gtest/gtest.h>

#include <set>

#include "call_log.h"
#include "durvane_driver.h"

namespace durvane_test {
namespace {

using vorla::host::InstanceOptions;

InstanceOptions Quiet()
{
    InstanceOptions options;
    options.announce_inputs = false;
    return options;
}

// Until a mode pin is notified the kit's null process stays installed; each of
// the six mode pairs then has its own process function. A time mode other than
// 0 counts as milliseconds; a pitch mode outside the list changes nothing.
TEST(DurvaneProcess, ModePinsChooseOneOfSixFunctions)
{
    vorla::test::LoggedInstance module(Library(), Quiet());
    const VorlaProcessEntry null_process = module.Record()->process;
    module.Open();
    module.SetInputStatus(kTime, STATUS_STREAMING);
    module.DeliverDueEvents();
    EXPECT_EQ(module.Record()->process, null_process) << "the input alone chooses nothing";
    module.Buffer(kPitch)[0] = -5.0f;
    module.ProcessRaw(0, 1);
    EXPECT_EQ(module.Buffer(kPitch)[0], -5.0f);

    std::set<VorlaProcessEntry> seen;
    for (int16_t pitch_mode : {kOct, kKhz, kHz}) {
        for (int16_t time_mode : {kSeconds, kMilliseconds}) {
            module.SetList(kPitchMode, pitch_mode);
            module.SetList(kTimeMode, time_mode);
            module.DeliverDueEvents();
            seen.insert(module.Record()->process);
            // Notified again with the same pair, the host hears of no change.
            const int64_t changes = module.CallCount(HOST_PROCESS_CHANGED);
            module.SetList(kTimeMode, time_mode);
            module.DeliverDueEvents();
            EXPECT_EQ(module.CallCount(HOST_PROCESS_CHANGED), changes);
        }
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.count(null_process), 0u);

    const VorlaProcessEntry hz_ms = module.Record()->process;
    module.SetList(kTimeMode, 7);
    module.SetList(kPitchMode, 5);
    module.DeliverDueEvents();
    EXPECT_EQ(module.Record()->process, hz_ms);
    module.Buffer(kTime)[0] = 0.1f;
    module.ProcessRaw(0, 1);
    EXPECT_EQ(module.Buffer(kPitch)[0], 100.0f) << "still hertz from milliseconds";
}

// Every notification reports the input's status on the output, a still input
// as changed once.
TEST(DurvaneStatus, OutputCarriesTheInputStatus)
{
    const struct {
        int32_t input;
        int32_t output;
    } cases[] = {{STATUS_STILL, STATUS_CHANGED_ONCE},
                 {STATUS_CHANGED_ONCE, STATUS_CHANGED_ONCE},
                 {STATUS_STREAMING, STATUS_STREAMING}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto module = Open<vorla::test::LoggedInstance>(kOct, kSeconds, STATUS_STREAMING, Quiet());
        module->SetClock(500);
        module->ClearCalls();
        module->SetInputStatus(kTime, c.input);
        module->DeliverDueEvents();
        std::vector<vorla::host::HostCall> reports;
        for (const auto& call : module->Calls())
            if (call.opcode == HOST_PIN_STATUS) reports.push_back(call);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].index, kPitch);
        EXPECT_EQ(reports[0].value, c.output);
        EXPECT_EQ(reports[0].ptr, 500);
    }
}

// With a block size of 1024 and an input that is not streaming, the sleep
// request comes in the call that completes 1024 samples since the last
// notification, and in every call after it; a streaming input never asks.
TEST(DurvaneSleep, AsksOnceABlockHasPassedSinceTheNotification)
{
    for (int32_t status : {STATUS_CHANGED_ONCE, STATUS_STREAMING}) {
        SCOPED_TRACE(status);
        auto module = Open<vorla::test::LoggedInstance>(kHz, kMilliseconds, status, Quiet());
        const int64_t base = module->CallCount(HOST_SLEEP);
        auto sleeps_after = [&](int32_t count) {
            module->ProcessRaw(0, count);
            return module->CallCount(HOST_SLEEP) - base;
        };
        const bool still = status != STATUS_STREAMING;
        EXPECT_EQ(sleeps_after(300), 0);
        EXPECT_EQ(sleeps_after(600), 0);
        EXPECT_EQ(sleeps_after(123), 0);
        EXPECT_EQ(sleeps_after(1), still ? 1 : 0);
        EXPECT_EQ(sleeps_after(0), still ? 2 : 0);
        EXPECT_EQ(sleeps_after(50), still ? 3 : 0);

        // A notification starts the count again.
        module->SetInputStatus(kTime, status);
        module->DeliverDueEvents();
        EXPECT_EQ(sleeps_after(1000), still ? 3 : 0);
        EXPECT_EQ(sleeps_after(24), still ? 4 : 0);
    }
}

// The process descriptor points at the object's installed process value, whose
// first word is the record's process entry.
TEST(DurvaneProcess, DescriptorShowsTheInstalledFunction)
{
    auto module = Open(kOct, kSeconds);
    for (int16_t pitch_mode : {kOct, kHz}) {
        module->SetList(kPitchMode, pitch_mode);
        module->DeliverDueEvents();
        const auto* descriptor = reinterpret_cast<const ProcessDescriptor*>(module->Dispatch(MOD_DESCRIBE_PROCESS));
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(descriptor->kind, 1);
        EXPECT_EQ(descriptor->size, 12);
        EXPECT_EQ(descriptor->reserved, 0);
        ASSERT_NE(descriptor->process, nullptr);
        EXPECT_EQ(*static_cast<const VorlaProcessEntry*>(descriptor->process), module->Record()->process);
    }
}

}  // namespace
}  // namespace durvane_test
