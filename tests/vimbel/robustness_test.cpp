// Inputs far outside their use: non-finite values and huge rates and phases
// never hang a process call, and normal inputs with a sync edge bring every
// contour back to finite output.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "lfo_fixture.h"
#include "test_signals.h"

namespace vimbel_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VimbelRobustness, RecoversFromNonFiniteAndHugeInputs)
{
    struct Bad {
        int32_t pin;
        float value;
    };
    // clang-format off
    const Bad bad_inputs[] = {
        {kRate, kNaN},  {kRate, kInf},    {kRate, -kInf},  {kRate, 1000.0f}, {kRate, 3.0f},
        {kMod, kNaN},   {kMod, kInf},     {kPhase, kNaN},  {kPhase, kInf},   {kPhase, -kInf},
        {kPhase, 1e30f}, {kPhase, -3e9f},
    };
    // clang-format on
    for (int16_t contour = 0; contour <= 38; ++contour) {
        for (const Bad& bad : bad_inputs) {
            SCOPED_TRACE(::testing::Message() << "contour " << contour << " pin " << bad.pin << " value " << bad.value);
            Lfo lfo;
            lfo.Select(contour);
            lfo.Set(bad.pin, bad.value);
            lfo.Set(kMod, bad.pin == kMod ? bad.value : 0.7f);
            lfo.Run(2048, 0);
            lfo.Run(1024, 100);
            lfo.Set(bad.pin, bad.pin == kRate ? kRate128 : 0.3f);
            const auto out = lfo.Run(3000, 10);
            EXPECT_TRUE(vorla::test::AllFinite(std::vector<float>(out.begin() + 10, out.end())));
        }
    }
}

TEST(VimbelRobustness, NonNumberModCountsAsZero)
{
    const auto run = [](int16_t contour, float mod) {
        Lfo lfo;
        lfo.Select(contour);
        lfo.Set(kMod, mod);
        return lfo.RunSynced(600);
    };
    for (int16_t contour : {int16_t{0}, int16_t{21}, int16_t{37}}) EXPECT_EQ(run(contour, kNaN), run(contour, 0.0f));
}

TEST(VimbelRobustness, WholeCyclesAreRemovedAtOnce)
{
    const auto first = [](int16_t contour, float phase) {
        Lfo lfo;
        lfo.Select(contour);
        lfo.Set(kMod, contour == 0 ? 0.0f : 0.5f);
        lfo.Set(kPhase, phase);
        lfo.Run(8);
        return lfo.RunSynced(1)[0];
    };
    // Contour 0 with m = 0 is 1 - 2p; a whole number wraps to 1.
    EXPECT_EQ(first(0, 3.75f), -0.5f);
    EXPECT_EQ(first(0, 1e10f), -1.0f);
    EXPECT_EQ(first(0, 2.0f), -1.0f);
    // Contour 6: the sign flips once per removed half cycle. 2.25 becomes 4.5,
    // then 3.5 at the edge; three more wraps leave 0.5 and flip the sign.
    EXPECT_EQ(first(6, 2.25f), 1.0f);
    EXPECT_EQ(first(6, 2.75f), -1.0f);
    EXPECT_EQ(first(6, 1.75f), -1.0f);
}

}  // namespace
}  // namespace vimbel_test
