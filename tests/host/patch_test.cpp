// The patch core through real module libraries: order along the wires, inputs
// built from settings and wires, statuses travelling with the signals, sleep,
// and cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "call_log.h"
#include "patch.h"
#include "plugin_path.h"

namespace {

using vorla::host::Breakpoint;
using vorla::host::HostCall;
using vorla::host::Patch;
using vorla::host::PatchError;
using vorla::host::PatchOptions;
using vorla::host::PinRef;
using vorla::test::PluginPath;

// ovenda pins.
constexpr int32_t kGate = 0, kAttack = 1, kAmp = 5, kOut = 6;

// Each module's host calls, by its number in the patch.
using ModuleCalls = std::map<int32_t, vorla::test::CallLog>;

// The options of the tests' patches; with `calls`, every module's host calls go
// there.
PatchOptions Options(int32_t block = 64, ModuleCalls* calls = nullptr)
{
    PatchOptions options;
    options.sample_rate = 48000.0f;
    options.block_size = block;
    if (calls != nullptr)
        options.on_host_call = [calls](int32_t module, const HostCall& call) { (*calls)[module].Add(call); };
    return options;
}

// The clocks at which a module reported its output's status, with the status.
std::vector<std::pair<int64_t, int32_t>> StatusReports(ModuleCalls& calls, int32_t module, int64_t after = 0)
{
    std::vector<std::pair<int64_t, int32_t>> reports;
    for (const HostCall& call : calls[module].Calls())
        if (call.opcode == HOST_PIN_STATUS && call.ptr >= after) reports.push_back({call.ptr, call.value});
    return reports;
}

std::vector<float> RunBlocks(Patch& patch, PinRef pin, int32_t blocks)
{
    std::vector<float> samples;
    const int32_t n = patch.Options().block_size;
    for (int32_t b = 0; b < blocks; ++b) {
        patch.RunBlock(n);
        const float* block = patch.Samples(pin);
        samples.insert(samples.end(), block, block + n);
    }
    return samples;
}

TEST(Patch, OutputStatusesReachTheInputsTheyFeedAtTheirClocks)
{
    ModuleCalls calls;
    Patch patch(Options(64, &calls));
    // Added downstream first: the order comes from the wire, not the listing.
    const int32_t follower = patch.AddModule("follower", PluginPath("ovenda"));
    const int32_t leader = patch.AddModule("leader", PluginPath("ovenda"));
    patch.Connect({leader, kOut}, {follower, kGate});
    patch.SetAutomation({leader, kGate}, {{0, 0.0f}, {1000, 1.0f}, {1500, 0.0f}});
    patch.Start();
    ASSERT_EQ(patch.Order(), (std::vector<int32_t>{leader, follower}));

    const std::vector<float> followed = RunBlocks(patch, {follower, kGate}, 200);
    // No block of delay: the follower's gate is the leader's output, sample by sample.
    patch.RunBlock(64);
    const float* out = patch.Samples({leader, kOut});
    const float* gate = patch.Samples({follower, kGate});
    for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(gate[i], out[i]);
    EXPECT_EQ(followed[999], 0.0f);
    EXPECT_GT(followed[1001], 0.0f);

    // Every status the leader reported after open woke the follower at that
    // very clock: ovenda answers an input status with its own.
    const auto leader_reports = StatusReports(calls, leader, 1);
    ASSERT_GE(leader_reports.size(), 2u);
    EXPECT_NE(
        std::find(leader_reports.begin(), leader_reports.end(), std::pair<int64_t, int32_t>{1000, STATUS_STREAMING}),
        leader_reports.end());
    EXPECT_EQ(leader_reports.back().second, STATUS_CHANGED_ONCE);
    const auto follower_reports = StatusReports(calls, follower, 1);
    for (const auto& [clock, status] : leader_reports) {
        bool answered = false;
        for (const auto& report : follower_reports) answered = answered || report.first == clock;
        EXPECT_TRUE(answered) << "no answer at clock " << clock;
    }
    // Both came to rest and sleep; the sleeping leader's output holds its value.
    EXPECT_TRUE(patch.Instance(leader).Asleep());
    EXPECT_TRUE(patch.Instance(follower).Asleep());
    for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(out[i], out[63]);
}

TEST(Patch, AutomationStepsAtItsClockAndRampsAsAStream)
{
    ModuleCalls calls;
    Patch patch(Options(256, &calls));
    const int32_t env = patch.AddModule("env", PluginPath("ovenda"));
    // A step in the middle of a block, and a ramp of the amplitude after it.
    patch.SetAutomation({env, kGate}, {{0, 0.0f}, {1000, 1.0f}});
    patch.SetAutomation({env, kAmp}, {{0, 1.0f}, {2048, 1.0f}, {3072, 0.0f, true}});
    patch.SetValue({env, kAttack}, 0.0f);
    patch.Start();

    const std::vector<float> out = RunBlocks(patch, {env, kOut}, 8);
    EXPECT_EQ(out[999], 0.0f);
    EXPECT_GT(out[1000] + out[1001], 0.0f);
    // The step reached the module at its clock: ovenda wakes and streams.
    const auto reports = StatusReports(calls, env, 1);
    EXPECT_NE(std::find(reports.begin(), reports.end(), std::pair<int64_t, int32_t>{1000, STATUS_STREAMING}),
              reports.end());

    // During the ramp the input streams and takes the straight line.
    patch.RunBlock(256);
    EXPECT_EQ(patch.Instance(env).InputStatus(kAmp), STATUS_STREAMING);
    const float* amp = patch.Samples({env, kAmp});
    for (int32_t i = 0; i < 256; ++i) EXPECT_FLOAT_EQ(amp[i], 1.0f - static_cast<float>(i) / 1024.0f);
    for (int32_t b = 0; b < 4; ++b) patch.RunBlock(256);
    EXPECT_EQ(patch.Instance(env).InputStatus(kAmp), STATUS_CHANGED_ONCE);
    EXPECT_EQ(patch.Samples({env, kAmp})[255], 0.0f);
}

TEST(Patch, AutomationKeepsTheDefaultUntilItsFirstPoint)
{
    Patch patch(Options());
    const int32_t env = patch.AddModule("env", PluginPath("ovenda"));
    patch.SetAutomation({env, 2}, {{100, 0.1f}});  // "d", default text "6.6"
    patch.Start();
    const std::vector<float> decay = RunBlocks(patch, {env, 2}, 2);
    EXPECT_FLOAT_EQ(decay[99], 0.66f);
    EXPECT_FLOAT_EQ(decay[100], 0.1f);
}

TEST(Patch, AnInputAddsItsSettingAndItsWiresTimesTheirGains)
{
    Patch patch(Options());
    const int32_t a = patch.AddModule("a", PluginPath("ovenda"));
    const int32_t b = patch.AddModule("b", PluginPath("ovenda"));
    const int32_t c = patch.AddModule("c", PluginPath("ovenda"));
    patch.SetValue({a, kGate}, 1.0f);
    patch.SetValue({b, kGate}, 1.0f);
    patch.SetValue({b, kAmp}, 0.5f);
    patch.SetValue({c, kAmp}, 0.25f);
    patch.Connect({a, kOut}, {c, kAmp}, 0.5f);
    patch.Connect({b, kOut}, {c, kAmp}, -2.0f);
    patch.Start();
    for (int32_t k = 0; k < 20; ++k) {
        patch.RunBlock(64);
        const float* from_a = patch.Samples({a, kOut});
        const float* from_b = patch.Samples({b, kOut});
        const float* sum = patch.Samples({c, kAmp});
        for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(sum[i], 0.25f + from_a[i] * 0.5f + from_b[i] * -2.0f);
    }
    // An input with no source keeps its default text's value ("6.6" tenths).
    EXPECT_FLOAT_EQ(patch.Samples({c, 2})[0], 0.66f);
}

TEST(Patch, WireCyclesAreReportedWithTheirModules)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> wires;
        std::string names;
    };
    const std::vector<Case> cases = {
        {{{"a", "b"}, {"b", "a"}}, "'a' -> 'b' -> 'a'"},
        {{{"a", "a"}}, "'a' -> 'a'"},
        {{{"x", "a"}, {"a", "b"}, {"b", "c"}, {"c", "a"}}, "'a' -> 'b' -> 'c' -> 'a'"},
    };
    for (const Case& test : cases) {
        Patch patch(Options());
        for (const char* name : {"x", "a", "b", "c"}) patch.AddModule(name, PluginPath("ovenda"));
        for (const auto& [from, to] : test.wires)
            patch.Connect({patch.FindModule(from), kOut}, {patch.FindModule(to), kGate});
        try {
            patch.Start();
            ADD_FAILURE() << "no cycle reported for " << test.names;
        } catch (const PatchError& error) {
            // The walk may start anywhere on the cycle: compare as a rotation.
            const std::string message = error.what();
            const std::string ring = test.names.substr(0, test.names.rfind(" -> "));
            const std::string doubled = ring + " -> " + ring;
            const size_t start = message.find('\'');
            const std::string reported = message.substr(start, message.rfind(" -> ") - start);
            EXPECT_NE(doubled.find(reported), std::string::npos) << message;
            EXPECT_EQ(reported.size(), ring.size()) << message;
        }
    }
}

TEST(Patch, WiresMustRunFromAnOutputToAnAudioInput)
{
    Patch patch(Options());
    const int32_t a = patch.AddModule("a", PluginPath("ovenda"));
    const int32_t b = patch.AddModule("b", PluginPath("ovenda"));
    EXPECT_THROW(patch.Connect({a, kGate}, {b, kGate}), PatchError);
    EXPECT_THROW(patch.Connect({a, kOut}, {b, kOut}), PatchError);
    EXPECT_THROW(patch.Connect({a, kOut}, {b, 99}), PatchError);
    EXPECT_THROW(patch.AddModule("a", PluginPath("ovenda")), PatchError);
    EXPECT_THROW(patch.SetList({a, kGate}, 1), PatchError);
}

}  // namespace
