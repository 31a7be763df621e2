// The sound of the voice: the harmonic series it makes at default settings,
// and what the partial controls, the series, keep f0 and the unison voices do
// to it.
#include <gtest/gtest.h>

#include <cmath>

#include "rig.h"

namespace ruzoduru_test {
namespace {

// At this rate 440 Hz is exactly 20 bins of a 2048-sample frame and 5 cycles
// per hop: every partial sits on a bin, no phase moves, and the output is an
// exact sum of harmonics.
constexpr float kOnBinRate = 45056.0f;

TEST(RuzoduruTone, DefaultToneIs440HzWithPartialsFallingAsOneOverN)
{
    Rig rig;  // 44100 Hz, every input at its default
    rig.Open();
    const auto out = rig.Run(8192 + 32768);
    for (const auto* channel : {&out.out1, &out.out2}) {
        const double fundamental = std::abs(Component(*channel, 8192, 32768, 440.0, 44100.0, true));
        EXPECT_GT(fundamental, 0.8);
        EXPECT_LT(fundamental, 1.05);
        for (int32_t n = 1; n <= 12; ++n) {
            SCOPED_TRACE(n);
            const double f = 440.0 * n;
            const double level = std::abs(Component(*channel, 8192, 32768, f, 44100.0, true));
            // Partials between bins lose a little to hop-rate sidebands; the
            // series itself falls as 1/n.
            EXPECT_NEAR(level * n / fundamental, 1.0, 0.2);
            // Sharp lines at n f0, not spread energy.
            EXPECT_LT(std::abs(Component(*channel, 8192, 32768, f + 220.0, 44100.0, true)), 0.05 * level);
        }
    }
}

TEST(RuzoduruTone, OnBinPartialsHaveExactlyOneOverNAndOut2LeadsByAQuarterCycle)
{
    Rig rig(kOnBinRate);
    rig.Open();
    const auto out = rig.Run(4096 + 2048);
    // 2048 samples hold exactly 20 periods of 440 Hz.
    for (int32_t n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        const auto a = Component(out.out1, 4096, 2048, 440.0 * n, kOnBinRate);
        const auto b = Component(out.out2, 4096, 2048, 440.0 * n, kOnBinRate);
        // Partial 51 is the last below half the frame (bin 1020 of 1024).
        const double expected = n <= 51 ? 1.0 / n : 0.0;
        EXPECT_NEAR(std::abs(a), expected, 2e-5);
        EXPECT_NEAR(std::abs(b), expected, 2e-5);
        if (n <= 51) {
            const double lead = std::arg(b) - std::arg(a);
            EXPECT_NEAR(std::remainder(lead - std::numbers::pi / 2, 2 * std::numbers::pi), 0.0, 1e-3);
        }
    }
}

TEST(RuzoduruTone, SeriesTwoSoundsOddHarmonicsAndUnbuiltPartialsStaySilent)
{
    Rig rig(kOnBinRate);
    rig.List(kSeries, 2);
    rig.Open();
    auto out = rig.Run1(4096 + 2048);
    for (int32_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(std::abs(Component(out, 4096, 2048, 440.0 * n, kOnBinRate)), n % 2 == 1 ? 1.0 / n : 0.0, 2e-5);
    }

    // "series" back to 1 rebuilds nothing: the even partials were never built.
    rig.List(kSeries, 1);
    out = rig.Run1(4096 + 2048);
    EXPECT_NEAR(std::abs(Component(out, 4096, 2048, 880.0, kOnBinRate)), 0.0, 2e-5);

    // A magnitude input that changes rebuilds them.
    rig.Set(kMAmt, -0.1f);
    out = rig.Run1(4096 + 2048);
    EXPECT_NEAR(std::abs(Component(out, 4096, 2048, 880.0, kOnBinRate)), 0.5, 2e-5);
}

TEST(RuzoduruTone, PartialCountLimitsTheSeries)
{
    Rig rig(kOnBinRate);
    rig.List(kPartials, 32);
    rig.Open();
    const auto out = rig.Run1(4096 + 2048);
    EXPECT_NEAR(std::abs(Component(out, 4096, 2048, 440.0 * 32, kOnBinRate)), 1.0 / 32, 2e-5);
    EXPECT_NEAR(std::abs(Component(out, 4096, 2048, 440.0 * 33, kOnBinRate)), 0.0, 2e-5);
}

TEST(RuzoduruTone, KeepF0PinsTheFundamentalAndReleasingItRestoresTheRatio)
{
    // "f amt" 0.5 with the walk at the table start moves every partial by the
    // factor 1 + 0.5 bipolar[0].
    const double moved = 440.0 * (1.0 + 0.5 * kStartPhase);
    Rig rig;
    rig.Set(kFAmt, 0.5f);
    rig.List(kKeepF0, 1);
    rig.Open();
    auto out = rig.Run1(4096 + 16384);
    EXPECT_GT(std::abs(Component(out, 4096, 16384, 440.0, 44100.0, true)), 0.8);
    EXPECT_LT(std::abs(Component(out, 4096, 16384, moved, 44100.0, true)), 0.02);

    rig.List(kKeepF0, 0);  // no other input changes
    out = rig.Run1(4096 + 16384);
    EXPECT_LT(std::abs(Component(out, 4096, 16384, 440.0, 44100.0, true)), 0.02);
    EXPECT_GT(std::abs(Component(out, 4096, 16384, moved, 44100.0, true)), 0.8);
}

TEST(RuzoduruTone, VoicesStartInPhaseAndSumWithTheirVoiceGain)
{
    // At a still pitch the frames are the window times the bin-0 sum; just
    // after a gate edge every voice has the start phase, so the sum is voices x
    // voice gain times one voice's.
    const double gains[] = {0.0, 1.0, 0.7071, 0.57735, 0.5, 0.4472, 0.4082, 0.37796, 0.35355};
    const double single = BinZeroSum(
        256, [](double p) { return std::cos(p); }, kStartPhase);
    for (int16_t voices = 1; voices <= 8; ++voices) {
        SCOPED_TRACE(voices);
        Rig rig;
        rig.List(kVoices, voices);
        rig.Set(kPitch, kStillPitch);
        rig.Set(kGate, 1.0f);
        rig.Open();
        const auto out = rig.Run1(512);
        for (int32_t t = 0; t < 512; t += 37)
            EXPECT_NEAR(out[static_cast<size_t>(t)], voices * gains[voices] * single * Window(t, 2048, 4),
                        2e-5 * single);
    }
}

TEST(RuzoduruTone, DriftSpreadsTheVoicesAndBringsThemBack)
{
    auto render = [] {
        Rig rig;
        rig.List(kVoices, 4);
        rig.Set(kPhAmt, 0.005f);
        rig.Set(kPhRate, 0.3f);
        rig.Set(kGate, 1.0f);
        rig.Open();
        return rig.Run1(2048 * 60);
    };
    const auto out = render();
    EXPECT_EQ(out, render());  // the drift generator is seeded, not random

    // Fundamental level per 2048 samples: it starts near 4 x 0.5 = 2 times one
    // voice's (about 0.886 here, the partial lying between two bins), falls as
    // the phases part and rises again as they meet.
    std::vector<double> level;
    for (size_t start = 2048; start + 2048 <= out.size(); start += 2048)
        level.push_back(std::abs(Component(out, start, 2048, 440.0, 44100.0, true)));
    EXPECT_NEAR(level[0], 2.0 * 0.886, 0.05);
    const auto lowest = std::min_element(level.begin(), level.end());
    EXPECT_LT(*lowest, 0.5 * level[0]);
    EXPECT_GT(*std::max_element(lowest, level.end()), 2.0 * *lowest);
}

TEST(RuzoduruTone, IndexOneWalksTheWholeTableBackToZero)
{
    struct Case {
        const char* what;
        Pin index, scale, amount;
        float amount_value;
    };
    const Case cases[] = {
        {"magnitude", kMIndex, kMScale, kMAmt, 0.4f},
        {"frequency", kFIndex, kFScale, kFAmt, 0.1f},
        {"bin gain", kCIndex, kCScale, kCAmt, 0.5f},
        {"phase", kPhIndex, kPhScale, kPhAmt, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto render = [&](float index) {
            Rig rig;
            rig.Set(c.index, index);
            rig.Set(c.scale, 0.3f);
            rig.Set(c.amount, c.amount_value);
            rig.Set(kGate, 1.0f);  // the phase walk is read at a gate edge
            rig.Open();
            return rig.Run1(8192);
        };
        const auto zero = render(0.0f);
        EXPECT_EQ(render(1.0f), zero);
        EXPECT_GT(MaxAbsDifference(render(0.5f), zero), 0.01);
    }
}

}  // namespace
}  // namespace ruzoduru_test
