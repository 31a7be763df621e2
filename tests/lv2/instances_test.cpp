// Several instances of one plug-in in one process, as a host with several
// tracks runs them: on several threads at once, and with their runs
// interleaved in different orders, each instance's sound is exactly its sound
// alone. The test command also runs this program under ThreadSanitizer (CMake
// preset tsan), which fails it on any data race between the instances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lilv_host.h"
#include "scenarios.h"
#include "vorla_abi.h"

namespace {

using vorla::test::LilvHost;
using vorla::test::Scenario;
using vorla::test::Scenarios;

constexpr int kInstances = 4;

// One instance and what it plays: run after run, it feeds its inputs and
// keeps every output sample (and, for the scope, every panel message, which
// it answers with the panel's "ack").
class Player {
public:
    using Feed = std::function<void(LilvHost&, int64_t first, uint32_t frames)>;

    Player(const std::string& module, const std::vector<std::pair<std::string, float>>& controls, Feed feed)
        : m_host(std::make_unique<LilvHost>(module)), m_feed(std::move(feed))
    {
        for (const auto& [symbol, value] : controls) m_host->Control(symbol) = value;
        m_outputs = m_host->AudioOutputs();
        m_panel = m_host->Has("panel_out");
        m_host->Activate();
    }

    void Play(uint32_t frames)
    {
        m_feed(*m_host, m_done, frames);
        m_host->Run(frames);
        for (const std::string& output : m_outputs) {
            const float* samples = m_host->Output(output);
            m_sound.insert(m_sound.end(), samples, samples + frames);
        }
        if (m_panel) {
            for (const LilvHost::Message& message : m_host->PanelOutput()) {
                m_sound.push_back(static_cast<float>(m_done + message.frame));
                for (size_t i = 0; i + sizeof(float) <= message.bytes.size(); i += sizeof(float)) {
                    float value;
                    std::memcpy(&value, message.bytes.data() + i, sizeof value);
                    m_sound.push_back(value);
                }
                m_host->PanelMessage(0, static_cast<uint32_t>(VORLA_TAG('a', 'c', 'k', 0)), {});
            }
        }
        m_done += frames;
    }
    // Plays `total` samples in runs of `lengths` (repeated).
    void PlayAll(int64_t total, const std::vector<uint32_t>& lengths)
    {
        for (size_t k = 0; m_done < total; ++k)
            Play(static_cast<uint32_t>(std::min<int64_t>(lengths[k % lengths.size()], total - m_done)));
    }

    const std::vector<float>& Sound() const { return m_sound; }

private:
    std::unique_ptr<LilvHost> m_host;
    Feed m_feed;
    std::vector<std::string> m_outputs;
    bool m_panel = false;
    std::vector<float> m_sound;
    int64_t m_done = 0;
};

// The first place where two sounds differ bit for bit, or -1.
int64_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return static_cast<int64_t>(i);
    return -1;
}

// What instance `k` of a plug-in plays: its module's scenario, started `k`
// thousand samples later than instance 0 so that every instance sounds
// different; for the scope, two sines of the instance's own frequencies.
Player MakePlayer(const std::string& module, int k)
{
    const int64_t offset = 1000 * static_cast<int64_t>(k);
    if (module == "koptra") {
        const float rate = 0.01f * static_cast<float>(k + 1);
        return Player(module, {}, [rate](LilvHost& host, int64_t first, uint32_t frames) {
            float* a = host.Signal("signal_a_signal");
            float* b = host.Signal("signal_b_signal");
            for (uint32_t i = 0; i < frames; ++i) {
                const auto n = static_cast<float>(first + i);
                a[i] = std::sin(rate * n);
                b[i] = std::cos(1.3f * rate * n);
            }
        });
    }
    for (const Scenario& scenario : Scenarios()) {
        if (scenario.module != module) continue;
        return Player(module, scenario.controls, [scenario, offset](LilvHost& host, int64_t first, uint32_t frames) {
            float* signal = host.Signal(scenario.signal);
            for (uint32_t i = 0; i < frames; ++i) signal[i] = vorla::test::ScenarioSignal(scenario, offset + first + i);
        });
    }
    throw std::runtime_error("no scenario for " + module);
}

class EveryPlugIn : public ::testing::TestWithParam<std::string> {};

// kInstances instances of the plug-in play at once, each on a thread of its
// own, in runs of several lengths: each sounds as it does alone.
TEST_P(EveryPlugIn, InstancesOnThreadsSoundAsAlone)
{
    const std::string module = GetParam();
    constexpr int64_t kTotal = 12000;
    const std::vector<uint32_t> lengths = {256, 1, 64, 17, 512};

    std::vector<std::vector<float>> alone;
    for (int k = 0; k < kInstances; ++k) {
        Player player = MakePlayer(module, k);
        player.PlayAll(kTotal, lengths);
        alone.push_back(player.Sound());
    }

    std::vector<Player> players;
    for (int k = 0; k < kInstances; ++k) players.push_back(MakePlayer(module, k));
    std::latch start(kInstances);
    std::vector<std::thread> threads;
    for (Player& player : players)
        threads.emplace_back([&player, &start, &lengths] {
            start.arrive_and_wait();
            player.PlayAll(kTotal, lengths);
        });
    for (std::thread& thread : threads) thread.join();
    for (int k = 0; k < kInstances; ++k) {
        ASSERT_FALSE(alone[static_cast<size_t>(k)].empty());
        EXPECT_EQ(FirstDifference(players[static_cast<size_t>(k)].Sound(), alone[static_cast<size_t>(k)]), -1)
            << module << " instance " << k;
    }
}

std::string PlugInName(const ::testing::TestParamInfo<std::string>& plug_in) { return plug_in.param; }

INSTANTIATE_TEST_SUITE_P(Lv2Instances, EveryPlugIn,
                         ::testing::Values("ovenda", "morvet", "durvane", "vimbel", "ruzoduru", "koptra"), PlugInName);

// Two envelope notes that end in long releases at quiet levels, where the
// envelope's anti-denormal value (added to its level after every process
// call) reaches the output's bits. Runs of one frame: one process call each.
Player ReleasingEnvelope(float sustain_knob, int64_t gate_from, int64_t gate_to)
{
    return Player("ovenda", {{"a", -10.0f}, {"d", -10.0f}, {"s", sustain_knob}, {"r", 20.0f}},
                  [gate_from, gate_to](LilvHost& host, int64_t first, uint32_t frames) {
                      float* gate = host.Signal("gate_signal");
                      for (uint32_t i = 0; i < frames; ++i)
                          gate[i] = first + i >= gate_from && first + i < gate_to ? 1.0f : 0.0f;
                  });
}

// Each instance's sound does not depend on how the host interleaves the
// instances' runs: one after the other, in pairs, or on two threads.
TEST(Lv2Instances, InterleavedRunsGiveEachInstanceItsOwnSound)
{
    constexpr int64_t kTotal = 24000;
    const auto make_a = [] { return ReleasingEnvelope(0.002f, 10, 100); };
    const auto make_b = [] { return ReleasingEnvelope(0.003f, 30, 150); };
    std::vector<float> alone_a;
    std::vector<float> alone_b;
    {
        Player a = make_a();
        a.PlayAll(kTotal, {1});
        alone_a = a.Sound();
        Player b = make_b();
        b.PlayAll(kTotal, {1});
        alone_b = b.Sound();
    }

    struct Order {
        const char* what;
        std::function<void(Player&, Player&)> play;
    };
    const std::vector<Order> orders = {
        {"A, B, A, B",
         [](Player& a, Player& b) {
             for (int64_t n = 0; n < kTotal; ++n) {
                 a.Play(1);
                 b.Play(1);
             }
         }},
        {"A, A, B, B",
         [](Player& a, Player& b) {
             for (int64_t n = 0; n < kTotal; n += 2) {
                 a.Play(1);
                 a.Play(1);
                 b.Play(1);
                 b.Play(1);
             }
         }},
        {"on two threads",
         [](Player& a, Player& b) {
             std::latch start(2);
             std::thread other([&b, &start] {
                 start.arrive_and_wait();
                 b.PlayAll(kTotal, {1});
             });
             start.arrive_and_wait();
             a.PlayAll(kTotal, {1});
             other.join();
         }},
    };
    for (const Order& order : orders) {
        Player a = make_a();
        Player b = make_b();
        order.play(a, b);
        EXPECT_EQ(FirstDifference(a.Sound(), alone_a), -1) << "instance A, " << order.what;
        EXPECT_EQ(FirstDifference(b.Sound(), alone_b), -1) << "instance B, " << order.what;
    }
}

}  // namespace
