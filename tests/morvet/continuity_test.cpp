// Gate edges carry the output through the curves and their inverse, and curve
// values outside [-1, 1] never leave the envelope holding a level it cannot use.
#include <gtest/gtest.h>

#include <limits>

#include "morvet_driver.h"

namespace morvet_test {
namespace {

using vorla::host::InstanceOptions;

constexpr float kRate = 44100.0f;

InstanceOptions Options()
{
    InstanceOptions options;
    options.sample_rate = kRate;
    options.block_size = 256;
    return options;
}

Settings Bent()
{
    Settings settings;
    settings.a = 0.2f;
    settings.d = 0.0f;
    settings.s = 0.7f;
    settings.r = 0.5f;
    settings.amp = 0.9f;
    // The inverse squares the curve value in float precision; with this attack
    // curve that rounding shows in the first output of a retrigger.
    settings.curve_a = -0.801f;
    settings.curve_d = -0.6f;
    return settings;
}

// A release from the middle of the attack: the release level is the one whose
// decay-curve output equals the attack output, so the output only moves by one
// release step.
TEST(MorvetContinuity, ReleaseDuringAttackKeepsTheOutput)
{
    const Settings settings = Bent();
    auto module = Open(settings, Options());
    const int32_t held = 600;
    const auto out = RunGate(*module, Gate({{1.0f, held}, {0.0f, 10}}));

    double level = 0.0;
    for (int32_t k = 0; k < held; ++k) level += Rate(settings.a, kRate);
    ASSERT_LT(level, 1.0);
    level = Inverse(Shape(level, settings.curve_a), settings.curve_d) - Rate(settings.r, kRate);
    EXPECT_EQ(out[held], static_cast<float>(Shape(level, settings.curve_d) * settings.amp));
    EXPECT_NEAR(out[held], out[held - 1], 1e-3);
    EXPECT_LT(out[held], out[held - 1]);
}

// A retrigger from the release: the attack starts at the level whose
// attack-curve output equals the release output.
TEST(MorvetContinuity, RetriggerDuringReleaseKeepsTheOutput)
{
    const Settings settings = Bent();
    auto module = Open(settings, Options());
    const int32_t held = 2200;
    const int32_t released = 200;
    const auto out = RunGate(*module, Gate({{1.0f, held}, {0.0f, released}, {1.0f, 10}}));

    // The gate was held into sustain; the release starts from the sustain output.
    double level = Inverse(Shape(settings.s, settings.curve_d), settings.curve_d);
    for (int32_t k = 0; k < released; ++k) level -= Rate(settings.r, kRate);
    level = Inverse(Shape(level, settings.curve_d), settings.curve_a) + Rate(settings.a, kRate);
    const size_t edge = static_cast<size_t>(held + released);
    EXPECT_EQ(out[edge], static_cast<float>(Shape(level, settings.curve_a) * settings.amp));
    EXPECT_NEAR(out[edge], out[edge - 1], 1e-3);
    EXPECT_GT(out[edge], out[edge - 1]);
}

// A sustain output of 1.25 lies beyond what an attack curve of 2 reaches (1.125
// at most): the attack picks up at the curve's turning point, the nearest
// output, and completes.
TEST(MorvetContinuity, OutputBeyondTheAttackCurvePicksUpAtItsTurningPoint)
{
    Settings settings;
    settings.d = 0.0f;
    settings.s = 0.5f;
    settings.curve_d = 3.0f;
    settings.curve_a = 2.0f;
    auto module = Open(settings, Options());
    const int32_t held = 1500;
    const auto out = RunGate(*module, Gate({{1.0f, held}, {0.0f, 1}, {1.0f, 3000}}));

    EXPECT_TRUE(vorla::test::AllFinite(out));
    EXPECT_EQ(out[held - 1], 1.25f);
    const size_t edge = static_cast<size_t>(held + 1);
    EXPECT_NEAR(out[edge], 1.125f, 1e-4);
    EXPECT_GE(FindFrom(out, edge, 1.0f), 0) << "the attack completes";
}

// Curve values that are not finite, or whose square is beyond float range, may
// give a non-finite output while they last, but they leave no level behind that
// the envelope cannot finish: with sane curves again, a held gate completes its
// attack and a low gate comes to rest.
TEST(MorvetContinuity, UnusableCurvesLeaveNoBrokenLevelBehind)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float curve_a;
        float curve_d;
    } cases[] = {{nan, 0.0f}, {inf, 0.0f}, {0.0f, -1e20f}, {0.5f, inf}, {-1e20f, 1e20f}, {3.0f, -3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.curve_a << ", " << c.curve_d);
        Settings settings;
        settings.d = 0.0f;
        settings.s = 0.5f;
        auto module = Open(settings, Options());
        auto curves = [&](float a, float d) {
            vorla::test::Fill(*module, kCurveA, a);
            vorla::test::Fill(*module, kCurveD, d);
        };

        // Into sustain, then a retrigger with the unusable curves...
        curves(c.curve_a, c.curve_d);
        RunGate(*module, Gate({{1.0f, 1500}, {0.0f, 1}, {1.0f, 2}}));
        // ...and the gate held on with sane ones.
        curves(0.3f, -0.3f);
        const auto held = RunGate(*module, Gate({{1.0f, 1500}}));
        EXPECT_TRUE(vorla::test::AllFinite(held));
        EXPECT_GE(FindFrom(held, 0, 1.0f), 0) << "a full attack";

        // A release with the unusable curves, then sane ones with the gate low.
        curves(c.curve_a, c.curve_d);
        RunGate(*module, Gate({{0.0f, 1}}));
        curves(0.3f, -0.3f);
        const auto released = RunGate(*module, Gate({{0.0f, 1500}}));
        EXPECT_TRUE(vorla::test::AllFinite(released));
        EXPECT_EQ(released.back(), 0.0f) << "back at rest";
    }
}

}  // namespace
}  // namespace morvet_test
