// The envelope's stages, its input reading and its attack timing, seen at the
// output.
#include <gtest/gtest.h>

#include "morvet_driver.h"

namespace morvet_test {
namespace {

using vorla::host::InstanceOptions;

InstanceOptions At(float sample_rate, int32_t block_size = 256)
{
    InstanceOptions options;
    options.sample_rate = sample_rate;
    options.block_size = block_size;
    return options;
}

// With straight curves the output is the level times amp: the attack climbs by
// its rate, the sample that reaches 1 gives amp exactly, the decay falls to the
// sustain level and the release from there to rest.
TEST(MorvetEnvelope, StraightSegmentsFollowTheirRates)
{
    const float rate_hz = 48000.0f;
    Settings settings;
    settings.a = 0.05f;
    settings.d = 0.3f;
    settings.s = 0.4f;
    settings.r = 0.2f;
    settings.amp = 0.8f;
    auto module = Open(settings, At(rate_hz));
    const int32_t held = 3500;
    const auto out = RunGate(*module, Gate({{1.0f, held}, {0.0f, 3000}}));

    const double attack = Rate(settings.a, rate_hz);
    const double decay = Rate(settings.d, rate_hz);
    const double release = Rate(settings.r, rate_hz);
    const double sustain = settings.s;
    const double amp = settings.amp;
    double level = 0.0;
    int32_t i = 0;
    for (;; ++i) {
        level += attack;
        if (level >= 1.0) break;
        ASSERT_EQ(out[i], static_cast<float>(level * amp)) << "attack sample " << i;
    }
    EXPECT_EQ(out[i], settings.amp) << "the attack ends on amp";
    EXPECT_NEAR(i, 1.0 / attack, 1.0);
    level = 1.0;
    for (++i; i < held; ++i) {
        level -= decay;
        if (!(level > sustain)) level = sustain;
        ASSERT_EQ(out[i], static_cast<float>(level * amp)) << "decay or sustain sample " << i;
    }
    EXPECT_EQ(level, sustain) << "the decay reaches the sustain level while the gate is held";
    for (; level >= 0.000001; ++i) {
        level -= release;
        const double shown = level >= 0.000001 ? level : 0.0;
        ASSERT_EQ(out[i], static_cast<float>(shown * amp)) << "release sample " << i;
    }
    for (; i < static_cast<int32_t>(out.size()); ++i) ASSERT_EQ(out[i], 0.0f) << "rest sample " << i;
}

// The four time and level inputs are read every fourth sample, and at once on
// a gate edge; a change between readings waits for the next one.
TEST(MorvetEnvelope, InputsAreReadEveryFourthSampleAndOnGateEdges)
{
    const float rate_hz = 44100.0f;
    Settings settings;
    settings.a = 0.05f;
    settings.r = 0.5f;
    auto module = Open(settings, At(rate_hz, 64));
    float* a = module->Buffer(kA);
    float* r = module->Buffer(kR);
    for (int32_t k = 5; k < 64; ++k) a[k] = 0.1f;   // seen at the reading of sample 8
    for (int32_t k = 10; k < 64; ++k) r[k] = 0.2f;  // seen at once: the gate falls at 10
    const auto out = RunGate(*module, Gate({{1.0f, 10}, {0.0f, 6}}));

    const double slow = Rate(0.05f, rate_hz);
    const double fast = Rate(0.1f, rate_hz);
    double level = 0.0;
    for (int32_t k = 0; k < 10; ++k) {
        level += k < 8 ? slow : fast;
        ASSERT_EQ(out[static_cast<size_t>(k)], static_cast<float>(level)) << "attack sample " << k;
    }
    level -= Rate(0.2f, rate_hz);
    EXPECT_EQ(out[10], static_cast<float>(level)) << "release rate read on the falling edge";
}

TEST(MorvetEnvelope, SustainInputIsClampedToTheUnitRange)
{
    const struct {
        float input;
        double sustain;
    } cases[] = {{1.5f, 1.0}, {-0.2f, 0.0}, {0.25f, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Settings settings;
        settings.s = c.input;
        settings.d = 0.0f;
        settings.amp = 0.5f;
        auto module = Open(settings, At(44100.0f));
        const auto out = RunGate(*module, Gate({{1.0f, 1024}}));
        EXPECT_EQ(out.back(), static_cast<float>(c.sustain * 0.5));
    }
}

// The curve inputs are read once per call, at its first sample: a change within
// a call bends the output only from the next call on.
TEST(MorvetEnvelope, CurveChangesWithinACallWaitForTheNextCall)
{
    const float rate_hz = 44100.0f;
    Settings settings;
    settings.a = 0.3f;
    auto module = Open(settings, At(rate_hz, 64));
    module->DeliverDueEvents();
    vorla::test::Fill(*module, kGate, 1.0f);
    float* curve = module->Buffer(kCurveA);
    for (int32_t k = 1; k < 64; ++k) curve[k] = 0.5f;

    module->ProcessRaw(0, 32);
    module->ProcessRaw(32, 32);
    const auto out = vorla::test::Take(*module, kOut, 64);
    const double attack = Rate(settings.a, rate_hz);
    double level = 0.0;
    for (size_t k = 0; k < out.size(); ++k) {
        level += attack;
        const float bend = k < 32 ? 0.0f : 0.5f;
        ASSERT_EQ(out[k], static_cast<float>(Shape(level, bend))) << "sample " << k;
    }
}

// Samples from a rising edge to the first sample that gives amp.
int32_t AttackLength(const std::vector<float>& out, size_t edge, float amp)
{
    const int32_t end = FindFrom(out, edge, amp);
    return end < 0 ? -1 : end - static_cast<int32_t>(edge) + 1;
}

// A retrigger picked up at half level: modes 0 and 1 keep the rate, so the
// attack takes half as long; modes 2 and 3 keep the time.
TEST(MorvetEnvelope, ModesChooseAttackRateOrAttackTime)
{
    for (int16_t mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        Settings settings;
        settings.a = 0.3f;
        settings.d = 0.1f;
        settings.s = 0.5f;
        settings.r = 1.0f;  // slow: the level stays near 0.5 for the one low sample
        settings.mode = mode;
        auto module = Open(settings, At(44100.0f));
        const int32_t held = 5000;
        const auto out = RunGate(*module, Gate({{1.0f, held}, {0.0f, 1}, {1.0f, 5000}}));
        const int32_t full = AttackLength(out, 0, 1.0f);
        const int32_t picked_up = AttackLength(out, held + 1, 1.0f);
        ASSERT_GT(full, 3000);
        if (mode >= 2) EXPECT_NEAR(picked_up, full, 2);
        else EXPECT_NEAR(picked_up, full / 2, 2);
    }
}

// A falling edge whose level is below the rest level goes straight to rest; a
// higher one releases.
TEST(MorvetEnvelope, FallingEdgeBelowTheRestLevelRestsAtOnce)
{
    const struct {
        float a;
        bool rests;
    } cases[] = {{2.0f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a);
        Settings settings;
        settings.a = c.a;
        settings.r = 0.5f;
        auto module = Open(settings, At(44100.0f, 64));
        const auto out = RunGate(*module, Gate({{1.0f, 3}, {0.0f, 8}}));
        EXPECT_GT(out[2], 0.0f);
        if (c.rests) {
            for (size_t k = 3; k < out.size(); ++k) EXPECT_EQ(out[k], 0.0f) << "sample " << k;
        } else {
            EXPECT_GT(out[3], 0.0f);
            EXPECT_LT(out[3], out[2]);
        }
    }
}

}  // namespace
}  // namespace morvet_test
