// The sample loop: sync edges, the six-sample reading of rate and mod, the rate
// mapping, mod clamping, amt and "off". Contour 0 with mod 0 is a falling ramp,
// y = 1 - 2p, so its output shows the phase.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "lfo_fixture.h"

namespace vimbel_test {
namespace {

float Ramp(double phase) { return static_cast<float>(1.0 - 2.0 * phase); }

class VimbelLoop : public ::testing::Test {
protected:
    VimbelLoop() { lfo.Set(kMod, 0.0f); }
    Lfo lfo;
};

TEST_F(VimbelLoop, FirstSampleReadsRateAtOnce)
{
    // The phase starts at 0 and the first sample already uses the rate input,
    // not the start increment of 1.
    const auto out = lfo.Run(3);
    EXPECT_EQ(out[0], Ramp(0.0));
    EXPECT_EQ(out[1], Ramp(kIncrement128));
    EXPECT_EQ(out[2], Ramp(2 * kIncrement128));
}

TEST_F(VimbelLoop, SyncRisesOnceAndRestartsAtThePhaseInput)
{
    lfo.Set(kSync, 1.0f);  // high from the first sample on: one edge
    lfo.Set(kPhase, 0.75f);
    auto out = lfo.Run(40);
    EXPECT_EQ(out[0], Ramp(0.75));
    EXPECT_EQ(out[1], Ramp(0.75 + kIncrement128));
    EXPECT_EQ(out[32], Ramp(1.0));  // exactly 1 is not wrapped
    EXPECT_EQ(out[33], Ramp(kIncrement128));

    // Still high across the block boundary: no edge. Exactly 0 is no edge either.
    out = lfo.Run(1);
    EXPECT_EQ(out[0], Ramp(8 * kIncrement128));
    lfo.Set(kSync, 0.0f);
    lfo.Run(10);
    lfo.Set(kSync, -1.0f);
    lfo.Run(10);
    lfo.Set(kSync, 0.0f);
    out = lfo.Run(1);
    EXPECT_EQ(out[0], Ramp(29 * kIncrement128));

    // Low at the end of one block, high at the start of the next: an edge.
    lfo.Set(kPhase, 0.25f);
    lfo.Set(kSync, 0.5f);
    out = lfo.Run(2);
    EXPECT_EQ(out[0], Ramp(0.25));
    EXPECT_EQ(out[1], Ramp(0.25 + kIncrement128));
}

TEST_F(VimbelLoop, RateIsReadOnTheEdgeThenEverySixthSample)
{
    auto& host = lfo.Host();
    for (int32_t pin = kSync; pin <= kAmt; ++pin)
        for (int32_t i = 0; i < 40; ++i) host.Buffer(pin)[i] = pin == kRate ? kRate128 : pin == kAmt ? 1.0f : 0.0f;
    host.Buffer(kSync)[10] = 1.0f;
    for (int32_t i = 11; i < 40; ++i) host.Buffer(kRate)[i] = 0.0f;  // 1/4096 per sample
    host.RunBlock(40);
    const float* out = host.Buffer(kOut);
    EXPECT_EQ(out[10], Ramp(0.0));
    for (int32_t i = 11; i <= 16; ++i) EXPECT_EQ(out[i], Ramp((i - 10) * kIncrement128)) << i;
    EXPECT_EQ(out[17], Ramp(6 * kIncrement128 + 1.0 / 4096));
    EXPECT_EQ(out[18], Ramp(6 * kIncrement128 + 2.0 / 4096));
}

TEST(VimbelRate, MapsTenthsOfTheInputToOctavesAround440Hz)
{
    // -0.5 is 440 * 2^-10 Hz: 0.4296875 / 48000 cycles per sample.
    Lfo lfo(Options(48000.0f));
    lfo.Set(kMod, 0.0f);
    lfo.Set(kRate, -0.5f);
    const auto out = lfo.RunSynced(1001);
    EXPECT_NEAR(out[1000], 1.0 - 2000.0 * 0.4296875 / 48000.0, 1e-6);
}

TEST_F(VimbelLoop, ModIsClampedToZeroToOne)
{
    const auto run = [](float mod) {
        Lfo other;
        other.Set(kMod, mod);
        return other.RunSynced(300);
    };
    EXPECT_EQ(run(-0.2f), run(0.0f));
    EXPECT_EQ(run(1.5f), run(1.0f));
    EXPECT_NE(run(0.5f), run(1.0f));
}

TEST_F(VimbelLoop, AmtScalesEverySample)
{
    const auto plain = lfo.RunSynced(64);
    Lfo scaled;
    scaled.Set(kMod, 0.0f);
    scaled.Set(kAmt, -2.0f);
    const auto out = scaled.RunSynced(64);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], -2.0f * plain[i]) << i;
}

TEST_F(VimbelLoop, OffWritesZeroAndHoldsThePhase)
{
    for (int16_t off : {int16_t{36}, int16_t{39}, int16_t{99}, int16_t{-3}}) {
        SCOPED_TRACE(off);
        Lfo ramp;
        ramp.Set(kMod, 0.0f);
        ramp.RunSynced(20);
        ramp.Select(off);
        ramp.Set(kAmt, std::numeric_limits<float>::quiet_NaN());
        for (float y : ramp.Run(50)) EXPECT_EQ(y, 0.0f);
        ramp.Select(0);
        ramp.Set(kAmt, 1.0f);
        EXPECT_EQ(ramp.Run(1)[0], Ramp(20 * kIncrement128));
    }

    // A sync edge while off still sets the phase, which then stands.
    lfo.Select(36);
    lfo.Set(kPhase, 0.25f);
    lfo.Run(5, 2);
    lfo.Select(0);
    EXPECT_EQ(lfo.Run(1)[0], Ramp(0.25));
}

// Calls of any length give the same samples: a long call takes most samples in
// runs (and the phase contours two at a time), one-sample calls take every
// sample alone. The inputs hold still for stretches, with sync pulses, changes
// of rate and mod, and a phase input that goes below 0.
TEST(VimbelCalls, EveryContourGivesTheSameSamplesWhateverTheCallLengths)
{
    constexpr int32_t kSamples = 4000;
    const auto render = [](int16_t contour, float rate, int32_t call_length) {
        vorla::host::ModuleInstance module(Library(), Options());
        module.Open();
        module.SetList(kContour, contour);
        const auto feed = [&](int32_t start, int32_t count) {
            for (int32_t i = 0; i < count; ++i) {
                const int32_t t = start + i;
                const int32_t stretch = t / 700;
                module.Buffer(kSync)[i] = t % 1900 == 300 ? 1.0f : 0.0f;
                module.Buffer(kRate)[i] = rate + 0.01f * static_cast<float>(stretch % 3);
                module.Buffer(kPhase)[i] = 0.4f * static_cast<float>(stretch % 4) - 0.5f;
                module.Buffer(kMod)[i] = 0.15f * static_cast<float>(stretch % 7);
                module.Buffer(kAmt)[i] = 1.0f - 0.0003f * static_cast<float>(t % 1000);
            }
        };
        return vorla::test::RunInBlocks(module, kSamples, kOut, feed, call_length);
    };
    for (int16_t contour = 0; contour <= 38; ++contour) {
        for (float rate : {-0.1f, 0.45f}) {
            SCOPED_TRACE(testing::Message() << "contour " << contour << ", rate " << rate);
            const auto whole = render(contour, rate, 1000);
            const auto single = render(contour, rate, 1);
            ASSERT_EQ(whole.size(), single.size());
            for (size_t i = 0; i < whole.size(); ++i) {
                // The same bits (NaN included).
                ASSERT_EQ(std::memcmp(&whole[i], &single[i], sizeof(float)), 0) << "sample " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vimbel_test
