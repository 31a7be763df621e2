// Contours with an inner generator: 29 to 34.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lfo_fixture.h"

namespace vimbel_test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

TEST(VimbelOscillatorContours, SineAtTheRateWithoutMod)
{
    // m = 0: every pitch draw gives the rate itself; the first rotation from
    // (c, q) = (1, 0) gives q = theta.
    Lfo lfo;
    lfo.Set(kMod, 0.0f);
    lfo.Run(10);
    lfo.Select(29);
    auto out = lfo.Run(1);
    EXPECT_EQ(out[0], static_cast<float>(kTwoPi * kIncrement128));

    out = lfo.RunSynced(3 * 128);
    EXPECT_EQ(out[0], static_cast<float>(kTwoPi * kIncrement128));
    for (size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k], std::sin(kTwoPi * (k + 1) / 128.0), 0.06) << k;

    // Above 1/(2 pi) cycles per sample the step is held at one radian.
    Lfo fast(Options(440.0f));  // rate 0.5: one cycle per sample
    fast.Select(29);
    fast.Set(kMod, 0.0f);
    fast.Run(8);
    EXPECT_EQ(fast.RunSynced(1)[0], 1.0f);
}

TEST(VimbelOscillatorContours, RandomPitchSpreadsWithMod)
{
    const auto crossings = [](int16_t contour, float mod) {
        Lfo lfo;
        lfo.Select(contour);
        lfo.Set(kMod, mod);
        lfo.Set(kPhase, 0.3f);
        lfo.Run(8);
        const auto y = lfo.RunSynced(128 * 64);
        int count = 0;
        for (size_t i = 1; i < y.size(); ++i) count += (y[i - 1] < 0.0f) != (y[i] < 0.0f);
        return count;
    };
    // At m = 0 a sine at the rate crosses zero twice per cycle.
    EXPECT_NEAR(crossings(29, 0.0f), 128, 2);
    EXPECT_NE(crossings(29, 1.0f), crossings(29, 0.0f));
    EXPECT_NE(crossings(30, 1.0f), crossings(30, 0.0f));
}

TEST(VimbelOscillatorContours, CurveStartsFromHistoryWithoutSync)
{
    // No sync: the points are still the zeros of open until the first new point,
    // a quarter period on.
    Lfo lfo;
    lfo.Select(31);
    const auto out = lfo.Run(40);
    for (size_t i = 0; i <= 32; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_NE(out[33], 0.0f);
}

TEST(VimbelOscillatorContours, ChaoticMapStartsFromThePhaseInput)
{
    const auto after_sync = [](float phase) {
        Lfo lfo;
        lfo.Select(34);
        lfo.Set(kMod, 0.2f);
        lfo.Set(kPhase, phase);
        lfo.Run(8);
        return lfo.RunSynced(200);
    };
    // Phase 0: x = y = 0, so the first point is h0 = 0.84147, reached when the
    // phase (at twice the speed) first passes 1, on sample 65.
    auto out = after_sync(0.0f);
    for (size_t i = 0; i <= 64; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    const double p = 2.0 / 128;
    const double a = 0.5 * 0.84147;
    EXPECT_NEAR(out[65], (a * p * p * p - a * p * p) * 0.4, 1e-9);
    // A phase input above 1 starts with a map step on the first sample.
    out = after_sync(1.5f);
    EXPECT_NE(out[0], 0.0f);
}

// Contour 32 with m = 0 (every speed 1), computed the plain way: the phase of
// each partial drops one cycle at a time, with one draw per dropped cycle.
std::vector<float> BellsByTheBook(float phase_input, double increment, size_t count)
{
    uint32_t seed = static_cast<uint32_t>(static_cast<int64_t>(phase_input * 4294967296.0));
    double phi[4];
    double gain[4];
    const auto draw = [&](int i) {
        const uint32_t s = Next(seed);
        gain[i] = (((s >> 25) & 1u) != 0u ? 1.0 : -1.0) * static_cast<double>(((s >> 26) & 1u) + 1u);
    };
    phi[0] = ((seed >> 22) & 511u) * 0.001956947;
    phi[1] = 2.0 * phi[0];
    phi[2] = phi[1] + phi[0];
    phi[3] = phi[2] + phi[0];
    for (int i = 1; i < 4; ++i)
        while (phi[i] > 1.0) phi[i] -= 1.0;
    for (int i = 0; i < 4; ++i) draw(i);
    std::vector<float> out;
    for (size_t k = 0; k < count; ++k) {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i) {
            while (phi[i] > 1.0) {
                draw(i);
                phi[i] -= 1.0;
            }
        }
        for (int i = 0; i < 4; ++i) {
            const double b = 2.0 * (1.0 - phi[i]) * phi[i];
            sum += b * b * b * b * gain[i];
        }
        out.push_back(static_cast<float>(2.0 * sum));
        for (double& f : phi) f += increment;
    }
    return out;
}

TEST(VimbelOscillatorContours, PartialsDrawOncePerCrossedCycle)
{
    struct Case {
        float sample_rate;
        double increment;  // at rate 0.5
    };
    for (const Case c : {Case{kSampleRate, kIncrement128}, Case{110.0f, 4.0}, Case{146.66667f, 0.0}}) {
        const double increment = c.increment != 0.0 ? c.increment : std::pow(2.0, 0.0) / (c.sample_rate / 440.0);
        SCOPED_TRACE(increment);
        Lfo lfo(Options(c.sample_rate));
        lfo.Select(32);
        lfo.Set(kMod, 0.0f);
        lfo.Set(kPhase, 0.3f);
        lfo.Run(8);
        EXPECT_EQ(lfo.RunSynced(600), BellsByTheBook(0.3f, increment, 600));
    }
}

TEST(VimbelOscillatorContours, DecayingPartialsStayPositive)
{
    Lfo lfo;
    lfo.Select(33);
    lfo.Set(kMod, 1.0f);
    lfo.Run(8);
    const auto out = lfo.RunSynced(4000);
    float high = 0.0f;
    for (float y : out) {
        EXPECT_GE(y, 0.0f);
        high = std::max(high, y);
    }
    EXPECT_LE(high, 1.65f);
    EXPECT_GT(high, 0.01f);
}

}  // namespace
}  // namespace vimbel_test
