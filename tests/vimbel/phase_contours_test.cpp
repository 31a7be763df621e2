// Contours computed from the phase: 0 to 12, 17 to 28, 37 and 38.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lfo_fixture.h"

namespace vimbel_test {
namespace {

// The first output after a sync edge with phase input `phase`, the mod having
// been read before (staircases compute their step count only at a reading).
float FirstAfterSync(int16_t contour, float mod, float phase)
{
    Lfo lfo;
    lfo.Select(contour);
    lfo.Set(kMod, mod);
    lfo.Set(kPhase, phase);
    lfo.Run(8);
    return lfo.Run(1, 0)[0];
}

TEST(VimbelPhaseContours, ValuesAtKnownPhases)
{
    struct Case {
        int16_t contour;
        float mod;
        float phase;
        double y;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0.25f, 0.0f, -1.0},   {0, 0.25f, 0.25f, 1.0},   {0, 0.25f, 0.625f, 0.0},
        {0, 0.0f, 0.0f, 1.0},     {0, 1.0f, 0.0f, -1.0},    {1, 0.5f, 0.25f, 0.0},
        {1, 0.5f, 0.5f, 0.95288}, {2, 1.0f, 0.0f, 7.0},     {3, 0.5f, 0.5f, 1.0},
        {4, 0.5f, 0.0f, -1.0},    {4, 0.5f, 0.25f, 0.5},    {5, 0.5f, 0.25f, -0.5},
        {6, 0.5f, 0.75f, -1.0},   {7, 0.5f, 0.25f, 1.0},    {8, 0.5f, 0.75f, -1.0},
        {9, 0.5f, 0.0f, 0.02356}, {9, 0.5f, 0.5f, -0.02356}, {10, 1.0f, 0.0f, 1.17647 * 3.0 + 1.0},
        {11, 0.3f, 0.0f, 1.0},    {11, 0.3f, 1.0f, 0.0},    {12, 0.5f, 0.25f, 1.0},
        {12, 0.5f, 0.75f, 0.0},   {20, 0.7f, 0.0f, 0.0},    {37, 0.0f, 0.25f, -1.0},
        {37, 0.0f, 0.75f, 1.0},   {37, 1.0f, 0.5f, 1.0 / 63}, {38, 0.0f, 0.25f, -1.0},
        {38, 0.0f, 0.75f, 1.0},   {38, 1.0f, 0.75f, 1.0 / 63},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "contour " << c.contour << " mod " << c.mod << " phase " << c.phase);
        EXPECT_NEAR(FirstAfterSync(c.contour, c.mod, c.phase), c.y, 2e-6);
    }
}

TEST(VimbelPhaseContours, StayWithinTheirRanges)
{
    struct Range {
        int16_t contour;
        double low;
        double high;
    };
    // clang-format off
    const Range ranges[] = {
        {0, -1, 1},      {1, -0.95288, 0.95288}, {2, -1, 1},        {3, -1, 1},        {4, -1, 1},
        {5, -1, 1},      {6, -1, 1},             {7, -1, 1},        {8, -1, 1},        {9, -0.97644, 0.97644},
        {10, -0.98529, 1}, {11, 0, 1},           {12, 0, 1},        {17, -0.996, 0.975}, {18, -0.962, 0.962},
        {19, -0.962, 0.962}, {20, 0, 1.007},     {21, -1, 1},       {22, -1, 1},       {23, -1, 1},
        {24, -1, 1},     {25, -1, 1},            {26, -1, 1},       {27, -1, 1},       {28, -1, 1},
        {37, -1, 1},     {38, -1, 1},
    };
    // clang-format on
    for (const Range& r : ranges) {
        for (float mod : {0.1f, 0.4f, 0.6f, 0.9f}) {
            SCOPED_TRACE(::testing::Message() << "contour " << r.contour << " mod " << mod);
            Lfo lfo;
            lfo.Select(r.contour);
            lfo.Set(kMod, mod);
            lfo.Set(kPhase, 0.3f);  // never exactly 0 or 1, where some shapes leave their range
            lfo.Run(8);
            const auto out = lfo.RunSynced(300);
            const auto [low, high] = std::minmax_element(out.begin(), out.end());
            EXPECT_GE(*low, r.low - 1e-3);
            EXPECT_LE(*high, r.high + 1e-3);
            EXPECT_GT(*high - *low, 0.1);
        }
    }
}

TEST(VimbelPhaseContours, PulseWidthFollowsMod)
{
    Lfo narrow;
    narrow.Select(12);
    narrow.Set(kMod, 0.0f);
    narrow.Set(kAmt, 0.7f);
    const auto out = narrow.RunSynced(129 + 256);
    // m = 0: the sample with phase 0, then one sample per cycle, where it wraps.
    for (size_t i = 0; i < out.size(); ++i) {
        const bool pulse = i == 0 || i == 129 || i == 257;
        EXPECT_EQ(out[i], pulse ? 0.7f : 0.0f) << i;
    }
    Lfo wide;
    wide.Select(12);
    wide.Set(kMod, 1.0f);
    wide.Set(kAmt, 0.7f);
    for (float y : wide.RunSynced(300)) EXPECT_EQ(y, 0.7f);

    // Low is a plain 0.0 whatever the amt input: no -0.0 for a negative amt.
    Lfo inverted;
    inverted.Select(12);
    inverted.Set(kMod, 0.5f);
    inverted.Set(kAmt, -0.7f);
    const auto gated = inverted.RunSynced(128);
    EXPECT_EQ(gated[0], -0.7f);
    for (size_t i = 65; i < gated.size(); ++i) {
        EXPECT_EQ(gated[i], 0.0f) << i;
        EXPECT_FALSE(std::signbit(gated[i])) << i;
    }
}

TEST(VimbelPhaseContours, OnlyAContourChangeReducesThePhaseBetweenCalls)
{
    // After sample 128 the phase is 1 + 1/128; contour 12 at m = 0 pulses on the
    // next sample only if the phase is still above 1 then.
    const auto next_after = [](bool change_contour) {
        Lfo lfo;
        lfo.Select(change_contour ? 0 : 12);
        lfo.Set(kMod, 0.0f);
        lfo.RunSynced(129);
        if (change_contour) lfo.Select(12);
        else lfo.Host().SetInputStatus(kMod, STATUS_CHANGED_ONCE);
        return lfo.Run(1)[0];
    };
    EXPECT_EQ(next_after(false), 1.0f);
    EXPECT_EQ(next_after(true), 0.0f);
}

TEST(VimbelPhaseContours, StaircaseLevelsFollowMod)
{
    // Distinct levels in samples [from, to) of the cycle after a sync edge.
    const auto levels = [](int16_t contour, float mod, size_t from, size_t to) {
        Lfo lfo;
        lfo.Select(contour);
        lfo.Set(kMod, mod);
        lfo.Run(8);
        const auto out = lfo.RunSynced(128);
        std::vector<float> part(out.begin() + static_cast<long>(from), out.begin() + static_cast<long>(to));
        std::sort(part.begin(), part.end());
        return std::vector<float>(part.begin(), std::unique(part.begin(), part.end()));
    };
    EXPECT_EQ(levels(37, 0.0f, 0, 128), (std::vector<float>{-1.0f, 1.0f}));
    EXPECT_EQ(levels(37, 1.0f, 0, 128).size(), 64u);
    EXPECT_EQ(levels(38, 0.0f, 0, 64), std::vector<float>{-1.0f});
    EXPECT_EQ(levels(38, 0.0f, 64, 128), std::vector<float>{1.0f});
    EXPECT_EQ(levels(38, 1.0f, 0, 64).size(), 63u);
    EXPECT_EQ(levels(38, 1.0f, 0, 64).back(), static_cast<float>(1.0 - 2.0 / 63));
}

TEST(VimbelPhaseContours, AlternatingHumpsFlipSignEachHalfCycle)
{
    Lfo lfo;
    lfo.Select(6);
    const auto out = lfo.RunSynced(256);
    for (size_t i = 1; i < 64; ++i) EXPECT_GE(out[i], 0.0f) << i;
    for (size_t i = 66; i < 128; ++i) EXPECT_LE(out[i], 0.0f) << i;
    for (size_t i = 130; i < 192; ++i) EXPECT_GE(out[i], 0.0f) << i;
}

TEST(VimbelPhaseContours, AlternatingPhaseIsConvertedOnlyWhenEnteringTheGroup)
{
    // Contour 0 at phase 0.75, then 6: half-cycle phase 0.5 of the negative half.
    Lfo lfo;
    lfo.Set(kPhase, 0.75f);
    lfo.Run(1, 0);
    lfo.Select(6);
    auto out = lfo.Run(8);
    // m = 0.5: a hump 2T - 1 with T = 2 (1 - (p + 0.5) / 2) past the middle.
    const auto hump = [](double p) { return 2.0 * (2.0 * (1.0 - (p + 0.5) / 2.0)) - 1.0; };
    const double entered = 2.0 * (0.75 + kIncrement128) - 1.0;
    EXPECT_EQ(out[0], static_cast<float>(-hump(entered)));
    // A change to 7 keeps the half-cycle phase and the sign.
    lfo.Select(7);
    out = lfo.Run(1);
    const double u = hump(entered + 8 * 2 * kIncrement128);
    EXPECT_EQ(out[0], static_cast<float>(-((2.0 - u) * u)));
}

TEST(VimbelPhaseContours, LateBurstsMirrorEarlyOnes)
{
    const auto burst = [](int16_t contour, float mod) {
        Lfo lfo;
        lfo.Select(contour);
        lfo.Set(kMod, mod);
        return lfo.RunSynced(257);
    };
    // 23 and 24 are 21 and 22 played backwards.
    for (int16_t early : {int16_t{21}, int16_t{22}}) {
        const auto a = burst(early, 0.5f);
        const auto b = burst(static_cast<int16_t>(early + 2), 0.5f);
        for (size_t k = 0; k <= 128; ++k) EXPECT_EQ(b[k], a[128 - k]) << early << " " << k;
    }
    // 25 to 28 span two periods of the rate: odd (25, 26) or even (27, 28) about
    // the middle of that span.
    for (int16_t centred = 25; centred <= 28; ++centred) {
        const auto y = burst(centred, 0.5f);
        const bool odd = centred <= 26;
        for (size_t k = 0; k <= 256; ++k) EXPECT_EQ(y[256 - k], odd ? -y[k] : y[k]) << centred << " " << k;
        EXPECT_EQ(y[256], 0.0f);
    }
}

TEST(VimbelPhaseContours, ModSharpensBursts)
{
    const auto crossings = [](float mod) {
        Lfo lfo;
        lfo.Select(21);
        lfo.Set(kMod, mod);
        const auto y = lfo.RunSynced(128);
        int count = 0;
        for (size_t i = 1; i < y.size(); ++i) count += (y[i - 1] < 0.0f) != (y[i] < 0.0f);
        return count;
    };
    EXPECT_LT(crossings(0.0f), crossings(0.5f));
    EXPECT_LT(crossings(0.5f), crossings(0.9f));
}

}  // namespace
}  // namespace vimbel_test
