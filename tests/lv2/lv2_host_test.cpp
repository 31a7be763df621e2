// The plug-ins through lilv, as LV2 hosts run them: any run length, fresh
// starts, restored controls, statuses that follow the data, MIDI notes, the
// scope's panel messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lilv_host.h"
#include "scenarios.h"
#include "vorla_abi.h"

namespace {

using vorla::test::LilvHost;
using vorla::test::Render;
using vorla::test::Scenario;
using vorla::test::Scenarios;
using vorla::test::SetControls;

constexpr int64_t kTotal = 24000;

// The first sample where two renders differ bit for bit, or -1.
int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
    return -1;
}

// The scenario's sound from a host with a buffer for every port, in runs of 256.
std::vector<float> ReferenceSound(const Scenario& scenario)
{
    LilvHost host(scenario.module);
    SetControls(host, scenario);
    host.Activate();
    return Render(host, scenario, kTotal, {256});
}

class EveryScenario : public ::testing::TestWithParam<Scenario> {};

std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info) { return info.param.module; }

// Whatever lengths the host runs, and whatever block it announces, the sound
// is the same: runs longer than the module's block are cut, runs of 0 frames
// change nothing.
TEST_P(EveryScenario, AnyRunLengthGivesTheSameSound)
{
    const Scenario& scenario = GetParam();
    const std::vector<float> reference = ReferenceSound(scenario);
    ASSERT_TRUE(std::any_of(reference.begin(), reference.end(), [&](float v) { return v != reference.front(); }))
        << "the scenario makes no sound";

    struct Case {
        const char* what;
        int32_t nominal_block;  // 0: the host names none
        std::vector<uint32_t> lengths;
    };
    const std::vector<Case> cases = {
        {"one frame at a time", 0, {1}},
        {"longer than the module's block", 0, {4096, 3000}},
        {"mixed, with empty runs", 0, {1500, 0, 7, 3000, 0, 64, 1}},
        {"host block 64, runs of 1000", 64, {1000}},
        {"host block 8192, runs of 8192", 8192, {8192}},
    };
    for (const Case& c : cases) {
        LilvHost host(scenario.module, 44100.0, c.nominal_block);
        SetControls(host, scenario);
        host.Activate();
        EXPECT_EQ(FirstDifference(Render(host, scenario, kTotal, c.lengths), reference), -1) << c.what;
    }
}

// Hosts share buffers: an input and an output may be one buffer (running in
// place), and idle inputs may all read one silent buffer. The sound is the
// same as with a buffer for every port.
TEST_P(EveryScenario, SharedPortBuffersGiveTheSameSound)
{
    const Scenario& scenario = GetParam();
    const std::vector<float> reference = ReferenceSound(scenario);
    for (const std::vector<uint32_t>& lengths : {std::vector<uint32_t>{256}, std::vector<uint32_t>{1500, 7, 3000}}) {
        LilvHost in_place(scenario.module);
        SetControls(in_place, scenario);
        in_place.ShareBuffer(scenario.signal, in_place.AudioOutputs().front());
        in_place.Activate();
        EXPECT_EQ(FirstDifference(Render(in_place, scenario, kTotal, lengths), reference), -1)
            << "in place, runs of " << lengths.front();

        LilvHost one_silence(scenario.module);
        SetControls(one_silence, scenario);
        std::string silent;
        for (const std::string& symbol : one_silence.SignalInputs()) {
            if (symbol == scenario.signal) continue;
            if (silent.empty()) silent = symbol;
            else one_silence.ShareBuffer(symbol, silent);
        }
        one_silence.Activate();
        EXPECT_EQ(FirstDifference(Render(one_silence, scenario, kTotal, lengths), reference), -1)
            << "one silent buffer, runs of " << lengths.front();
    }
}

// Activate, deactivate and activate again start afresh, like a new instance;
// control values a host restores before activating or before the first run
// give the sound of a session that had them from the start.
TEST_P(EveryScenario, FreshStartsAndRestoredControls)
{
    const Scenario& scenario = GetParam();
    LilvHost host(scenario.module);
    SetControls(host, scenario);
    host.Activate();
    const std::vector<float> first = Render(host, scenario, 14000, {512});
    host.Deactivate();
    host.Activate();
    EXPECT_EQ(FirstDifference(Render(host, scenario, 14000, {512}), first), -1) << "after activating again";

    LilvHost restored(scenario.module);
    restored.Activate();  // defaults at activation, the session's values before the first run
    SetControls(restored, scenario);
    EXPECT_EQ(FirstDifference(Render(restored, scenario, 14000, {512}), first), -1) << "restored after activating";
}

INSTANTIATE_TEST_SUITE_P(Lv2, EveryScenario, ::testing::ValuesIn(Scenarios()), ScenarioName);

// A streaming input reaches the module sample by sample: durvane converts
// every sample of a moving time (in Hz from seconds: 0.01 / x), not the first
// sample of each piece, however the signal moves.
TEST(Lv2Statuses, AMovingInputIsFollowedSampleBySample)
{
    struct Case {
        const char* what;
        float (*time)(int64_t n);
    };
    const Case cases[] = {
        {"ramp", [](int64_t n) { return 0.05f + static_cast<float>(n) * 1e-5f; }},
        {"steps every 10 samples", [](int64_t n) { return 0.05f + static_cast<float>(n / 10 % 7) * 0.01f; }},
        {"a step, then still", [](int64_t n) { return n < 777 ? 0.05f : 0.2f; }},
        {"ramp, rest, ramp",
         [](int64_t n) { return n > 1000 && n < 2000 ? 0.3f : 0.05f + static_cast<float>(n % 997) * 1e-4f; }},
        {"alternating", [](int64_t n) { return n % 2 == 0 ? 0.05f : 0.07f; }},
    };
    for (const Case& c : cases) {
        LilvHost host("durvane");
        host.Control("pitch_mode") = 2;  // Hz
        host.Control("time_mode") = 0;   // seconds
        host.Activate();
        int64_t n = 0;
        int64_t wrong = 0;
        for (uint32_t length : {300u, 1u, 2048u, 77u, 1024u, 333u}) {
            float* time = host.Signal("time_signal");
            for (uint32_t i = 0; i < length; ++i) time[i] = c.time(n + i);
            host.Run(length);
            for (uint32_t i = 0; i < length; ++i)
                if (host.Output("osc_pitch")[i] != 0.01f / time[i]) ++wrong;
            n += length;
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

// MIDI notes play an envelope: the gate opens at the note's frame, velocity
// scales the amplitude, the note off starts the release.
TEST(Lv2Midi, NotesPlayAnEnvelope)
{
    const auto play = [](uint8_t velocity) {
        LilvHost host("ovenda");
        host.Control("a") = 3;
        host.Control("s") = 5;
        host.Activate();
        host.Note(100, {0x90, 60, velocity});
        host.Note(3000, {0x80, 60, 0});
        host.Run(4096);
        return std::vector<float>(host.Output("out"), host.Output("out") + 4096);
    };
    const std::vector<float> loud = play(127);
    const std::vector<float> soft = play(64);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(loud[static_cast<size_t>(i)], 0.0f) << "before the note, sample " << i;
    EXPECT_GT(loud[101], 0.0f);
    EXPECT_LT(loud[4095], loud[2999]) << "released after the note off";
    for (size_t i = 0; i < loud.size(); ++i) ASSERT_NEAR(soft[i], loud[i] * 64.0f / 127.0f, 1e-6f) << "sample " << i;
}

// The scope's window goes out as a panel message; the next one only after the
// panel's "ack" has come in.
TEST(Lv2Panel, ScopeWindowsWaitForTheAck)
{
    LilvHost host("koptra");
    host.Activate();
    const auto run = [&host] {
        float* a = host.Signal("signal_a_signal");
        float* b = host.Signal("signal_b_signal");
        for (int i = 0; i < 512; ++i) {
            a[i] = std::sin(0.05f * static_cast<float>(i));
            b[i] = std::cos(0.07f * static_cast<float>(i));
        }
        host.Run(512);
        return host.PanelOutput();
    };
    const auto first = run();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].tag, static_cast<uint32_t>(VORLA_TAG('d', 'a', 't', 'a')));
    EXPECT_EQ(first[0].bytes.size(), 832u);
    EXPECT_LT(first[0].frame, 512);
    EXPECT_TRUE(run().empty()) << "no window before the ack";
    host.PanelMessage(0, static_cast<uint32_t>(VORLA_TAG('a', 'c', 'k', 0)), {});
    const auto after_ack = run();
    ASSERT_EQ(after_ack.size(), 1u);
    EXPECT_EQ(after_ack[0].tag, static_cast<uint32_t>(VORLA_TAG('d', 'a', 't', 'a')));
}

// The scope's windows, run after run (512 samples of two sines each), with the
// panel's "ack" for every window that came out, in the next run.
class ScopeSession {
public:
    ScopeSession() : m_host("koptra") { m_host.Activate(); }

    // One run with `room` bytes of panel output: the windows that came out.
    size_t Run(uint32_t room)
    {
        float* a = m_host.Signal("signal_a_signal");
        float* b = m_host.Signal("signal_b_signal");
        for (int i = 0; i < 512; ++i) {
            a[i] = A(m_done + i);
            b[i] = B(m_done + i);
        }
        for (size_t k = 0; k < m_acks; ++k)
            m_host.PanelMessage(0, static_cast<uint32_t>(VORLA_TAG('a', 'c', 'k', 0)), {});
        m_host.PanelOutputRoom(room);
        m_host.Run(512);
        m_done += 512;
        const auto messages = m_host.PanelOutput();
        for (const auto& message : messages) {
            EXPECT_EQ(message.tag, static_cast<uint32_t>(VORLA_TAG('d', 'a', 't', 'a')));
            EXPECT_EQ(message.bytes.size(), 832u);
            windows.push_back(message.bytes);
        }
        m_acks = messages.size();
        return messages.size();
    }

    int64_t Done() const { return m_done; }
    // The signals at sample n.
    static float A(int64_t n) { return std::sin(0.05f * static_cast<float>(n)); }
    static float B(int64_t n) { return std::cos(0.07f * static_cast<float>(n)); }
    // The room of a host that always has room for the scope's windows.
    static constexpr uint32_t kRoom = 65536 - 8;

    std::vector<std::vector<uint8_t>> windows;  // every window that came out, in order

private:
    LilvHost m_host;
    int64_t m_done = 0;
    size_t m_acks = 0;
};

// The sample at which a window of the session's signals starts: where its
// first two samples of both channels are the signals' (-1: nowhere).
int64_t WindowStart(const std::vector<uint8_t>& window, int64_t until)
{
    std::vector<float> values(window.size() / sizeof(float));
    std::memcpy(values.data(), window.data(), values.size() * sizeof(float));
    const size_t b = values.size() / 2;  // channel B's entries follow channel A's
    for (int64_t n = 0; n + 1 < until; ++n)
        if (values[0] == ScopeSession::A(n) && values[1] == ScopeSession::A(n + 1) && values[b] == ScopeSession::B(n) &&
            values[b + 1] == ScopeSession::B(n + 1))
            return n;
    return -1;
}

// A window that does not fit the host's panel output goes out in the next run
// with room, and the scope goes on: the panel is never left without a window
// to answer. Every window comes out once, in the order the scope took them.
TEST(Lv2Panel, AWindowThatDoesNotFitComesInALaterRun)
{
    constexpr uint32_t kSmall = 200;  // room for no window (a window's event takes 856 bytes)
    ScopeSession cramped;
    // Runs with a short buffer now and then, some of them in a row.
    const std::vector<bool> short_runs = {false, true, false, true,  true,  true, false, false, true,  false,
                                          true,  true, false, false, false, true, false, false, false, false};
    bool waiting = false;  // a short run came after the last window
    for (const bool short_run : short_runs) {
        const size_t out = cramped.Run(short_run ? kSmall : ScopeSession::kRoom);
        if (short_run) {
            EXPECT_EQ(out, 0u) << "no window fits";
        } else if (waiting) {
            EXPECT_EQ(out, 1u) << "the window that waited, in the first run with room";
        }
        waiting = short_run || (waiting && out == 0);
    }
    ASSERT_GT(cramped.windows.size(), 8u) << "the scope resumed after every short run";
    int64_t previous = -1;
    for (const auto& window : cramped.windows) {
        const int64_t start = WindowStart(window, cramped.Done());
        EXPECT_GT(start, previous) << "windows in the order taken, each once";
        previous = start;
    }
}

// A host whose panel output never has room for a window: the plug-in runs on,
// keeps what it holds bounded, and once the host gives room the scope resumes.
TEST(Lv2Panel, AHostThatNeverHasRoomCostsABoundedQueue)
{
    ScopeSession cramped;
    for (int run = 0; run < 2000; ++run) ASSERT_EQ(cramped.Run(100), 0u);
    size_t came = 0;
    for (int run = 0; run < 10; ++run) came += cramped.Run(ScopeSession::kRoom);
    EXPECT_GE(came, 5u) << "the scope resumed";
}

// Without the host's URID map the plug-ins still run; MIDI and panel ports are
// ignored.
TEST(Lv2Features, RunsWithoutTheUridMap)
{
    for (const Scenario& scenario : Scenarios()) {
        LilvHost with_map(scenario.module);
        LilvHost without_map(scenario.module, 44100.0, 0, false);
        for (LilvHost* host : {&with_map, &without_map}) {
            SetControls(*host, scenario);
            host->Activate();
        }
        EXPECT_EQ(FirstDifference(Render(without_map, scenario, 8000, {512}), Render(with_map, scenario, 8000, {512})),
                  -1)
            << scenario.module;
    }
}

// koptra's through outputs give back its two signal ports' samples, whatever
// buffers the host shares between them: in place, crossed (each output the
// other signal's buffer: every source must be read before an output is
// written), and an unconnected signal, which passes on silence. Runs longer
// than the module's block are passed on piece by piece.
TEST(Lv2Through, KoptraOutputsAreItsInputsUnchanged)
{
    struct Arrangement {
        const char* name;
        std::vector<std::pair<std::string, std::string>> shared;  // port, the port whose buffer it uses
        bool b_connected;
    };
    const Arrangement arrangements[] = {
        {"own buffers", {}, true},
        {"in place", {{"signal_a_out", "signal_a_signal"}, {"signal_b_out", "signal_b_signal"}}, true},
        {"crossed", {{"signal_a_out", "signal_b_signal"}, {"signal_b_out", "signal_a_signal"}}, true},
        {"signal B unconnected", {}, false},
    };
    for (const Arrangement& arrangement : arrangements) {
        LilvHost host("koptra");
        for (const auto& [port, with] : arrangement.shared) host.ShareBuffer(port, with);
        if (!arrangement.b_connected) host.Disconnect("signal_b_signal");
        host.Activate();
        int64_t clock = 0;
        for (const uint32_t frames : {256u, 1500u, 7u, 3000u}) {
            std::vector<float> a(frames), b(frames, 0.0f);
            for (uint32_t i = 0; i < frames; ++i) {
                a[i] = std::sin(0.01f * static_cast<float>(clock + i));
                if (arrangement.b_connected) b[i] = 0.5f * std::cos(0.03f * static_cast<float>(clock + i));
            }
            std::copy(a.begin(), a.end(), host.Signal("signal_a_signal"));
            if (arrangement.b_connected) std::copy(b.begin(), b.end(), host.Signal("signal_b_signal"));
            host.Run(frames);
            EXPECT_TRUE(std::equal(a.begin(), a.end(), host.Output("signal_a_out")))
                << arrangement.name << ", run of " << frames << " at " << clock;
            EXPECT_TRUE(std::equal(b.begin(), b.end(), host.Output("signal_b_out")))
                << arrangement.name << ", run of " << frames << " at " << clock;
            clock += frames;
        }
    }
}

}  // namespace
