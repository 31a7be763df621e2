// Contours with a random course: 13 to 16 and 35, and, for the shared rule that
// the phase input at a sync edge fixes the course, 29 to 34 as well.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lfo_fixture.h"

namespace vimbel_test {
namespace {

std::vector<float> AfterSync(int16_t contour, float mod, float phase, int32_t count,
                             vorla::host::InstanceOptions options = Options())
{
    Lfo lfo(options);
    lfo.Select(contour);
    lfo.Set(kMod, mod);
    lfo.Set(kPhase, phase);
    lfo.Run(8);
    return lfo.RunSynced(count);
}

TEST(VimbelRandomContours, PhaseInputAtSyncFixesTheCourse)
// clang-format off
{
    struct Case {
        int16_t contour;
        double low;
        double high;
    };
    const Case cases[] = {{13, -1, 1},     {14, -1, 1},   {15, -1, 1},     {16, 0, 1},
                          {29, -1.2, 1.2}, {30, -1.2, 1.2}, {31, -1.2, 1.2}, {32, -1, 1},
                          {33, 0, 1.65},   {34, -2, 2},   {35, 0, 1.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contour);
        Lfo lfo;
        lfo.Select(c.contour);
        lfo.Set(kMod, 0.6f);
        lfo.Run(100);
        const auto first = lfo.RunSynced(1500);
        lfo.Run(333);
        const auto again = lfo.RunSynced(1500);
        EXPECT_EQ(first, again);
        for (float y : first) {
            EXPECT_GE(y, c.low);
            EXPECT_LE(y, c.high);
        }
        // (0.5 would differ from 0 only in the seed's top bit, which some draws mask.)
        lfo.Set(kPhase, 0.3f);
        EXPECT_NE(lfo.RunSynced(1500), first);
    }
}
// clang-format on

TEST(VimbelRandomContours, PhaseInputSeedsTheGenerator)
{
    // Contour 14 plays the first table entry after a sync: one draw from the seed.
    const auto first_entry = [](uint32_t seed) { return static_cast<float>(Next(seed) * 4.6566e-10 - 1.0); };
    EXPECT_EQ(AfterSync(14, 1.0f, 0.0f, 1)[0], first_entry(0u));
    EXPECT_EQ(AfterSync(14, 1.0f, 0.5f, 1)[0], first_entry(0x80000000u));
    // Two's complement low bits below 0, whole cycles dropped above 1, and no
    // low bits at all for a phase of 2^31 or more.
    const auto course = [](float phase) { return AfterSync(14, 1.0f, phase, 4000); };
    EXPECT_EQ(course(-0.5f), course(0.5f));
    EXPECT_EQ(course(1.25f), course(0.25f));
    EXPECT_EQ(course(-0.75f), course(0.25f));
    EXPECT_EQ(course(1e10f), course(0.0f));
    EXPECT_NE(course(0.25f), course(0.5f));

    // Selecting 14 re-seeds from the phase input's value at that moment.
    Lfo lfo;
    lfo.Set(kPhase, 0.5f);
    lfo.Run(50);
    lfo.Select(14);
    EXPECT_EQ(lfo.Run(1)[0], first_entry(0x80000000u));
}

TEST(VimbelRandomContours, SequenceOfLengthOneChangesOnlyAtCycleEnds)
{
    const auto out = AfterSync(14, 0.0f, 0.3f, 128 * 40 + 1);
    for (size_t i = 1; i < out.size(); ++i)
        if (i % 128 != 1) {
            EXPECT_EQ(out[i], out[i - 1]) << i;
        }
}

TEST(VimbelRandomContours, GlideHoldsOrArrivesAtDrawnLevels)
{
    // Seed of phase 0.3: 0.3f * 2^32 = 1288490240.
    uint32_t seed = 1288490240u;
    const auto level = [](uint32_t s) { return ((s >> 17) & 255u) * 0.007843 - 1.0; };
    double start = ((seed >> 17) & 255u) * 0.007843;
    if (start > 1.0) start -= 2.0;
    const double first = level(Next(seed));
    const double second = level(Next(seed));

    // m = 0: a sample-and-hold whose value changes one cycle after it is drawn;
    // the phase wraps on sample 129, 257, ...
    const auto hold = AfterSync(13, 0.0f, 0.3f, 300);
    EXPECT_EQ(hold[0], static_cast<float>(start));
    EXPECT_EQ(hold[128], static_cast<float>(start));
    EXPECT_EQ(hold[129], static_cast<float>(first));
    EXPECT_EQ(hold[256], static_cast<float>(first));
    EXPECT_EQ(hold[257], static_cast<float>(second));

    // m = 1: each cycle ends on its target.
    const auto glide = AfterSync(13, 1.0f, 0.3f, 300);
    EXPECT_NEAR(glide[128], first, 1e-6);
    EXPECT_NEAR(glide[256], second, 1e-6);
    EXPECT_NE(glide[200], glide[201]);
}

TEST(VimbelRandomContours, PulsesWithoutGapsAtFullMod)
{
    uint32_t seed = 1288490240u;  // phase 0.3
    const uint32_t draw = Next(seed);
    const float level = static_cast<float>((((draw >> 19) & 255u) + 1u) * 0.00390625);

    // The first pulse follows one cycle after the sync edge.
    const auto out = AfterSync(16, 1.0f, 0.3f, 3000);
    EXPECT_EQ(out[100], 0.0f);
    EXPECT_EQ(out[131], level);
    for (size_t i = 140; i < out.size(); ++i) {
        EXPECT_GT(out[i], 0.0f) << i;
        EXPECT_EQ(out[i] * 256.0f, std::floor(out[i] * 256.0f)) << i;
    }
    // m = 0 leaves gaps between the pulses.
    const auto gaps = AfterSync(16, 0.0f, 0.3f, 6000);
    size_t zeros = 0;
    for (size_t i = 140; i < gaps.size(); ++i) zeros += gaps[i] == 0.0f;
    EXPECT_GT(zeros, 1000u);
}

TEST(VimbelRandomContours, DecayFallsGeometricallyToExactZero)
{
    // Rate 0: 4096 samples per cycle, so no restart for a while. Phase 0 (seed 0)
    // restarts at the sync edge; the first output is already one decay step down.
    const double decay = std::pow(0.01, std::pow(0.125, -2.5) / kSampleRate);
    std::vector<float> out;
    {
        Lfo lfo;
        lfo.Select(35);
        lfo.Set(kMod, 0.0f);
        lfo.Set(kRate, 0.0f);
        lfo.Run(8);
        out = lfo.RunSynced(2000);
    }
    EXPECT_NEAR(out[0], decay, 1e-7);
    EXPECT_NEAR(out[100], std::pow(decay, 101), 1e-6);
    size_t first_zero = 0;
    while (out[first_zero] != 0.0f) ++first_zero;
    EXPECT_GT(out[first_zero - 1], 0.0001f);
    for (size_t i = first_zero; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f);

    // Selected anew, it is silent until a restart.
    Lfo lfo;
    lfo.Select(35);
    lfo.Set(kRate, 0.0f);
    for (float y : lfo.Run(2000)) EXPECT_EQ(y, 0.0f);
}

TEST(VimbelRandomContours, DecayFromOpenStartsAtItsOpeningLevel)
{
    // A host that sets the contour without a status event: no re-initialisation,
    // so the envelope starts from 1.001 with the factor read on the first sample.
    vorla::host::InstanceOptions options = Options();
    options.announce_inputs = false;
    vorla::host::ModuleInstance module(Library(), options);
    module.Open();
    *static_cast<int16_t*>(module.Pins()[kContour].variable) = 35;
    for (int32_t pin = kSync; pin <= kAmt; ++pin)
        for (int32_t i = 0; i < 4; ++i) module.Buffer(pin)[i] = pin == kRate ? kRate128 : pin == kAmt ? 1.0f : 0.0f;
    module.RunBlock(4);
    const double decay = std::pow(0.01, std::pow(0.125, -2.5) / kSampleRate);  // mod 0
    EXPECT_EQ(module.Buffer(kOut)[0], static_cast<float>(1.001 * decay));
    EXPECT_EQ(module.Buffer(kOut)[1], static_cast<float>(1.001 * decay * decay));
}

TEST(VimbelRandomContours, DecayDrawsOncePerCrossedCycle)
{
    // 110 Hz sample rate, rate 0.5: four cycles per sample. Sample 1 crosses
    // three cycles (4 -> 1), every later one four (5 -> 1); each crossing draws.
    const auto out = AfterSync(35, 1.0f, 0.0f, 400, Options(110.0f));
    const float restarted = out[0];  // the sync edge restarts (seed 0)
    uint32_t seed = 0;
    Next(seed);
    ASSERT_LT(restarted, 1.0f);
    for (size_t k = 1; k < out.size(); ++k) {
        bool restart = false;
        for (int draw = 0; draw < (k == 1 ? 3 : 4); ++draw) restart |= (Next(seed) >> 29) < 3u;
        EXPECT_EQ(out[k] == restarted, restart) << k;
    }
}

}  // namespace
}  // namespace vimbel_test
