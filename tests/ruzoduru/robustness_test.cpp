// Inputs no patch should send: non-finite controls and list values outside
// the offered entries. The voice must neither crash nor stay silent or NaN
// once the inputs are sound again.
#include <gtest/gtest.h>

#include <limits>

#include "rig.h"

namespace ruzoduru_test {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(RuzoduruRobustness, NonFiniteInputsRecoverOnceTheyAreSoundAgain)
{
    const Pin pins[] = {kGate,    kPitch,  kMIndex, kMScale, kMLog,   kMAmt,   kPhIndex,
                        kPhScale, kPhLog,  kPhAmt,  kFIndex, kFScale, kFLog,   kFAmt,
                        kCIndex,  kCScale, kCLog,   kCAmt,   kPhRate, kCutoff, kResonance};
    for (const int16_t filter : {int16_t{0}, int16_t{4}, int16_t{5}, int16_t{16}}) {
        for (const Pin pin : pins) {
            // NaN, both infinities, and two finite values whose square (1e60) overflows a float.
            for (const float bad : {kNan, kInf, -kInf, 1e30f, -1e30f}) {
                SCOPED_TRACE(testing::Message() << "filter " << filter << " pin " << pin << " value " << bad);
                // A fresh rig per case, so no bad state carries from one case to the next.
                Rig rig;
                rig.List(kFilter, filter);
                rig.List(kVoices, 3);
                // Phase amount, cutoff and resonance get these values again once the bad stretch
                // ends, rather than their pin defaults.
                rig.Set(kPhAmt, 0.02f);
                rig.Set(kCutoff, 0.6f);
                rig.Set(kResonance, 0.5f);
                rig.Open();
                // The voice runs 1000 samples before any input goes bad.
                rig.Run(1000);
                // The pin's default, read from the host's pin table, is the sound value the other
                // pins return to.
                const float sound = vorla::host::DefaultSampleValue(rig.Instance().Pins()[pin]);
                rig.Set(pin, bad);
                // For the gate, a short drop to 0 and back to the bad value gives a rising edge
                // into it as well as a held bad value.
                if (pin == kGate) rig.Set(pin, 0.0f), rig.Run(3), rig.Set(pin, bad);
                rig.Run(3 * 512 + 7);
                rig.Set(pin, pin == kPhAmt ? 0.02f : pin == kCutoff ? 0.6f : pin == kResonance ? 0.5f : sound);
                // 4096 samples of recovery are thrown away before the measured run.
                rig.Run(2 * 2048);
                const auto out = rig.Run(4096);
                // ASSERT ends the case here, before the energy check, when any sample is NaN or
                // infinite.
                ASSERT_TRUE(vorla::test::AllFinite(out.out1));
                ASSERT_TRUE(vorla::test::AllFinite(out.out2));
                double energy = 0.0;
                for (float s : out.out1) energy += s * s;
                // Over 4096 samples this needs an RMS above about 1.6e-4 (sqrt(1e-4 / 4096)), so a
                // silent voice fails.
                EXPECT_GT(energy, 1e-4);
            }
        }
    }
}

TEST(RuzoduruRobustness, ListValuesOutsideTheirEntriesAreHeldInRange)
{
    struct Case {
        Pin pin;
        int16_t value;
    };
    // clang-format off
    const Case cases[] = {
        {kFilter, 17},    {kFilter, -1},   {kWindow, 3},    {kWindow, 13},  {kWindow, 30000},
        {kOverlap, 0},    {kOverlap, 1},   {kOverlap, 3},   {kOverlap, 64}, {kPartials, 5000},
        {kPartials, -5},  {kSeries, 0},    {kSeries, -2},   {kSeries, 3},   {kVoices, 0},
        {kVoices, 9},     {kVoices, -100},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pin " << c.pin << " value " << c.value);
        Rig rig;
        // The gate is high from the start, so the voice sounds for 700 samples before the list
        // value changes.
        rig.Set(kGate, 1.0f);
        rig.Open();
        rig.Run(700);
        rig.List(c.pin, c.value);
        rig.Run(300);
        // One sample with the gate low, so the next Set makes a rising edge.
        rig.Set(kGate, 0.0f);
        rig.Run(1);
        rig.Set(kGate, 1.0f);  // a gate edge with the odd value in place
        // Only finiteness is checked here; a clamped value may well sound different.
        const auto out = rig.Run(8192);
        ASSERT_TRUE(vorla::test::AllFinite(out.out1));
        ASSERT_TRUE(vorla::test::AllFinite(out.out2));
    }
}

}  // namespace
}  // namespace ruzoduru_test
