// The koptra module object: its description, the 102-sample windows it cuts
// from its inputs for calls of any size, the "data"/"ack" handshake and the
// treatment of unconnected inputs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "call_log.h"
#include "module_instance.h"
#include "module_library.h"
#include "pin_table.h"
#include "plugin_path.h"
#include "scope_fixture.h"

namespace {

using namespace vorla::host;
using namespace koptra_test;

class Capture : public ::testing::Test {
protected:
    void Open(bool a_connected = true, bool b_connected = true, int32_t pin_count = -1)
    {
        InstanceOptions options;
        options.pin_count = pin_count;
        options.announce_inputs = pin_count < 0;  // nothing to announce for pins the host lacks
        module = std::make_unique<vorla::test::LoggedInstance>(library, options);
        module->SetConnected(0, a_connected);
        if (pin_count != 1) module->SetConnected(1, b_connected);
        module->Open();
        module->ClearCalls();
    }

    // Sample i of call `call` is 1000 * call + i on A and its negative on B.
    void FillCall(int32_t call)
    {
        for (int32_t i = 0; i < 1024; ++i) {
            const float value = static_cast<float>(1000 * call + i);
            module->Buffer(0)[i] = value;
            if (module->Options().pin_count != 1) module->Buffer(1)[i] = -value;
        }
    }

    // One process call of `count` samples; the windows sent during it. The
    // message bytes are read at once, before the module's next process call.
    std::vector<Values> Run(int32_t count)
    {
        module->ClearCalls();
        module->RunBlock(count);
        std::vector<Values> sent;
        for (const HostCall& call : module->Calls()) {
            if (call.opcode != HOST_TO_PANEL) continue;
            EXPECT_EQ(call.index, 832);
            EXPECT_EQ(call.value, kData);
            Values values;
            std::memcpy(&values, reinterpret_cast<const void*>(call.ptr), sizeof values);
            sent.push_back(values);
        }
        return sent;
    }

    void Answer(int32_t tag, int32_t length = 0, void* data = nullptr)
    {
        module->Dispatch(MOD_PANEL_MESSAGE, length, tag, data);
    }

    ModuleLibrary library{vorla::test::PluginPath("koptra")};
    std::unique_ptr<vorla::test::LoggedInstance> module;
};

TEST_F(Capture, DescribesItselfAndItsTwoInputs)
{
    const ModuleDescription& description = library.Description();
    EXPECT_EQ(description.name, "koptra");
    EXPECT_EQ(description.id, "zn koptra");
    EXPECT_EQ(description.about, "by ");
    EXPECT_EQ(description.module_flags, 0x42);
    EXPECT_EQ(description.panel_flags, 0x180);
    EXPECT_EQ(description.kit_version, 2120);

    // Module objects (type 1) and panels (type 2) only, for index 0 only.
    EXPECT_EQ(library.MakeModule(0, 3, &ModuleInstance::HostCallback, nullptr), nullptr);
    EXPECT_EQ(library.MakeModule(1, 2, &ModuleInstance::HostCallback, nullptr), nullptr);

    Open();
    EXPECT_EQ(static_cast<uint32_t>(module->Record()->magic), 0x758B1045u);
    const vorla::test::ExpectedPin expected[] = {
        {"Signal A", DR_IN, DT_FSAMPLE, "0", nullptr},
        {"Signal B", DR_IN, DT_FSAMPLE, "0", nullptr},
    };
    vorla::test::ExpectPins(module->Pins(), expected);
}

// Where a window's samples come from: `length` samples of call `call`, from
// its first one.
struct Segment {
    int32_t call;
    int32_t length;
};

struct CallSizeCase {
    int32_t count;
    // The first two windows.
    std::vector<Segment> first;
    std::vector<Segment> second;
};

TEST_F(Capture, WindowsBeginAtACallAndSkipTheRestOfTheCallThatCompletesThem)
{
    const CallSizeCase cases[] = {
        {102, {{0, 102}}, {{1, 102}}},
        {1024, {{0, 102}}, {{1, 102}}},
        {64, {{0, 64}, {1, 38}}, {{2, 64}, {3, 38}}},
        {40, {{0, 40}, {1, 40}, {2, 22}}, {{3, 40}, {4, 40}, {5, 22}}},
        {101, {{0, 101}, {1, 1}}, {{2, 101}, {3, 1}}},
        {1, {}, {}},
    };
    for (const CallSizeCase& c : cases) {
        SCOPED_TRACE("calls of " + std::to_string(c.count));
        Open();
        std::vector<Values> windows;
        std::vector<int32_t> sending_calls;
        for (int32_t call = 0; windows.size() < 2 && call < 300; ++call) {
            FillCall(call);
            for (const Values& values : Run(c.count)) {
                windows.push_back(values);
                sending_calls.push_back(call);
            }
            Answer(kAck);
        }
        ASSERT_EQ(windows.size(), 2u);
        std::vector<Segment> first = c.first;
        std::vector<Segment> second = c.second;
        if (c.count == 1) {
            // One sample per call: 102 calls per window, nothing skipped.
            for (int32_t call = 0; call < kWindow; ++call) {
                first.push_back({call, 1});
                second.push_back({kWindow + call, 1});
            }
        }
        EXPECT_EQ(sending_calls[0], first.back().call);
        EXPECT_EQ(sending_calls[1], second.back().call);
        for (int w = 0; w < 2; ++w) {
            const Values& window = windows[static_cast<size_t>(w)];
            int32_t entry = 0;
            for (const Segment& segment : w == 0 ? first : second) {
                for (int32_t i = 0; i < segment.length; ++i, ++entry) {
                    const float expected = static_cast<float>(1000 * segment.call + i);
                    ASSERT_EQ(window.a[entry], expected) << "window " << w << " entry " << entry;
                    ASSERT_EQ(window.b[entry], -expected) << "window " << w << " entry " << entry;
                }
            }
            EXPECT_EQ(entry, kWindow);
        }
    }
    // The scope never sleeps and reports no pin status.
    EXPECT_EQ(module->CallCount(HOST_SLEEP), 0);
    EXPECT_EQ(module->CallCount(HOST_PIN_STATUS), 0);
}

TEST_F(Capture, SendsNoWindowUntilTheLastOneIsAcknowledged)
{
    Open();
    FillCall(0);
    ASSERT_EQ(Run(102).size(), 1u);
    // Windows that complete before the answer are dropped; other tags, and tags
    // that only resemble "ack", are no answer.
    const int32_t not_answers[] = {kData, 0, VORLA_TAG('a', 'c', 'k', ' '), VORLA_TAG('A', 'C', 'K', 0),
                                   VORLA_TAG('a', 'c', 'k', 'x')};
    for (int32_t tag : not_answers) {
        Answer(tag);
        FillCall(1);
        EXPECT_TRUE(Run(102).empty()) << "tag " << tag;
    }
    // Length and data of the answer are not looked at.
    char bytes[4] = {1, 2, 3, 4};
    Answer(kAck, 4, bytes);
    Answer(kAck);  // a second answer changes nothing
    FillCall(7);
    const std::vector<Values> sent = Run(102);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a[0], 7000.0f);
    EXPECT_EQ(sent[0].a[101], 7101.0f);
    FillCall(8);
    EXPECT_TRUE(Run(102).empty());
}

TEST_F(Capture, UnconnectedChannelsHoldZerosAndConnectionsAreReadAtOpen)
{
    struct Case {
        bool a;
        bool b;
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string("A ") + (c.a ? "connected" : "open") + ", B " + (c.b ? "connected" : "open"));
        Open(c.a, c.b);
        // Connections made after open count from the next open only.
        module->SetConnected(0, true);
        module->SetConnected(1, true);
        for (int32_t call = 1; call <= 2; ++call) {
            FillCall(call);
            const std::vector<Values> sent = Run(102);
            ASSERT_EQ(sent.size(), 1u);
            for (int32_t i = 0; i < kPoints; ++i) {
                ASSERT_EQ(sent[0].a[i], c.a ? static_cast<float>(1000 * call + i) : 0.0f) << i;
                ASSERT_EQ(sent[0].b[i], c.b ? -static_cast<float>(1000 * call + i) : 0.0f) << i;
            }
            Answer(kAck);
        }
    }
}

TEST_F(Capture, AHostHoldingOnlyOnePinLeavesChannelBUnconnected)
{
    Open(true, true, 1);
    FillCall(3);
    const std::vector<Values> sent = Run(102);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a[5], 3005.0f);
    EXPECT_EQ(sent[0].b[5], 0.0f);
    EXPECT_EQ(module->CallCount(HOST_IS_PIN_CONNECTED), 1);  // pin B is not asked about
}

}  // namespace
