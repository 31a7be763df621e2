// The output filters measured on the voice itself: at 45056 Hz the default
// tone is an exact sum of harmonics n x 440 Hz of amplitude 1/n, so the level
// of each harmonic at the output is 1/n times the filter's gain there.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "rig.h"

namespace ruzoduru_test {
namespace {

using Complex = std::complex<double>;

constexpr double kRate = 45056.0;
constexpr float kCutoffInput = 0.65f;  // 13.75 * 2^6.5 = 1244.5 Hz

// The integrator gain of a cutoff input.
double Gain(float f) { return std::tan(std::numbers::pi * 13.75 * std::pow(2.0, 10.0 * f) / kRate); }

// Responses at z = e^(i w) of the two structures, from their analog prototypes
// under the trapezoidal rule.
struct Responses {
    Complex z, s;  // s: the frequency variable relative to the cutoff
    double k;
    Complex svf_den() const { return s * s + k * s + 1.0; }
    // One trapezoidal one-pole low-pass, and the factor between a stage's
    // output and its state after the update, which the ladder settings tap.
    Complex pole() const { return 1.0 / (1.0 + s); }
    Complex tap(int m) const { return std::pow(pole(), m) * 2.0 * z / (z + 1.0); }
};

Responses At(double frequency, double g, double k)
{
    Responses r;
    r.z = std::polar(1.0, 2.0 * std::numbers::pi * frequency / kRate);
    r.s = (1.0 - 1.0 / r.z) / (1.0 + 1.0 / r.z) / g;
    r.k = k;
    return r;
}

Outputs RenderFilter(int16_t setting, float f, float q, int32_t samples)
{
    Rig rig(static_cast<float>(kRate));
    rig.List(kFilter, setting);
    rig.Set(kCutoff, f);
    rig.Set(kResonance, q);
    rig.Open();
    return rig.Run(samples);
}

TEST(RuzoduruFilter, ResponsesOfEverySetting)
{
    struct Case {
        int16_t setting;
        float q;
        std::function<Complex(const Responses&)> response;
    };
    const Case cases[] = {
        {0, 0.5f, [](const Responses& r) { return 1.0 / r.svf_den(); }},
        {6, 0.5f, [](const Responses& r) { return r.s / r.svf_den(); }},
        {9, 0.5f, [](const Responses& r) { return r.s * r.s / r.svf_den(); }},
        {12, 0.2f, [](const Responses& r) { return (1.0 + r.s * r.s) / r.svf_den(); }},
        {14, 0.0f, [](const Responses& r) { return (1.0 - r.s * r.s) / r.svf_den(); }},
        // Ladder settings without feedback: sums of the stage taps.
        {1, 0.0f, [](const Responses& r) { return r.tap(1); }},
        {2, 0.0f, [](const Responses& r) { return r.tap(2); }},
        {3, 0.0f, [](const Responses& r) { return r.tap(3); }},
        {4, 0.0f, [](const Responses& r) { return r.tap(4); }},
        {7, 0.0f, [](const Responses& r) { return (r.tap(1) - r.tap(2)) * 2.0; }},
        {8, 0.0f, [](const Responses& r) { return r.tap(2) - r.tap(4); }},
        {10, 0.0f, [](const Responses& r) { return 1.0 - r.tap(4); }},
        {11, 0.0f, [](const Responses& r) { return 1.0 + r.tap(4) - 4.0 * (r.tap(1) + r.tap(3)) + 6.0 * r.tap(2); }},
        {13, 0.0f, [](const Responses& r) { return 1.0 - 4.0 * (r.tap(1) + r.tap(3)) + 6.0 * r.tap(2); }},
        {15, 0.0f, [](const Responses&) { return Complex(1.0); }},
        {16, 0.7f, [](const Responses&) { return Complex(1.0); }},
    };
    const double g = Gain(kCutoffInput);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting);
        const auto out = RenderFilter(c.setting, kCutoffInput, c.q, 8192 + 2048);
        const double k = c.setting == 0 || c.setting == 6 || c.setting == 9 || c.setting == 12 || c.setting == 14
                             ? 1.0 - 0.999 * c.q
                             : 0.0;
        for (int32_t n = 1; n <= 12; ++n) {
            SCOPED_TRACE(n);
            const double expected = std::abs(c.response(At(440.0 * n, g, k))) / n;
            EXPECT_NEAR(std::abs(Component(out.out1, 8192, 2048, 440.0 * n, kRate)), expected, 1e-3 * expected + 2e-5);
            EXPECT_NEAR(std::abs(Component(out.out2, 8192, 2048, 440.0 * n, kRate)), expected, 1e-3 * expected + 2e-5);
        }
    }
}

TEST(RuzoduruFilter, LadderResonanceRaisesTheCutoffRegion)
{
    const auto plain = RenderFilter(4, kCutoffInput, 0.0f, 8192 + 2048).out1;
    const auto resonant = RenderFilter(4, kCutoffInput, 1.0f, 8192 + 2048).out1;
    ASSERT_TRUE(vorla::test::AllFinite(resonant));
    // Harmonic 3 (1320 Hz) lies at the cutoff, harmonic 1 well below it.
    const double near_plain = std::abs(Component(plain, 8192, 2048, 1320.0, kRate));
    const double near_resonant = std::abs(Component(resonant, 8192, 2048, 1320.0, kRate));
    const double low_plain = std::abs(Component(plain, 8192, 2048, 440.0, kRate));
    const double low_resonant = std::abs(Component(resonant, 8192, 2048, 440.0, kRate));
    EXPECT_GT(near_resonant / low_resonant, 2.0 * near_plain / low_plain);
}

TEST(RuzoduruFilter, DrivenLadderIsBounded)
{
    const auto out = RenderFilter(5, kCutoffInput, 0.0f, 16384).out1;
    double peak = 0.0, energy = 0.0;
    for (size_t t = 4096; t < out.size(); ++t) {
        peak = std::max(peak, std::fabs(static_cast<double>(out[t])));
        energy += out[t] * out[t];
    }
    // Without feedback the output is the soft-limited last state / 16.
    EXPECT_LE(peak, (1.0 - 1.0 / 6.0) * 0.0625 + 1e-6);
    EXPECT_GT(std::sqrt(energy / (out.size() - 4096)), 0.01);
}

TEST(RuzoduruFilter, CoefficientsFollowInputsEveryFourthSample)
{
    // Updates happen on samples 0, 4, 8, ...: a change on 5 to 7 is never
    // seen, a change on 8 to 11 is seen from sample 8.
    struct Case {
        Pin pin;
        float base, value;
        int32_t from, to;
        size_t first_difference;
    };
    const Case cases[] = {
        {kCutoff, 0.5f, 0.7f, 5, 8, 100000},
        {kCutoff, 0.5f, 0.7f, 8, 12, 8},
        {kResonance, 0.2f, 0.9f, 1, 4, 100000},
        {kResonance, 0.2f, 0.9f, 4, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pin << " " << c.from << ".." << c.to);
        auto render = [&c](bool change) {
            Rig rig;
            rig.List(kFilter, 0);
            rig.Set(kCutoff, 0.5f);
            rig.Set(kResonance, 0.2f);
            rig.Open();
            auto out = rig.Run1(c.from);
            if (change) rig.Set(c.pin, c.value);
            Append(out, rig.Run1(c.to - c.from));
            rig.Set(c.pin, c.base);
            Append(out, rig.Run1(100000 - c.to));
            return out;
        };
        EXPECT_EQ(FirstDifference(render(true), render(false)), c.first_difference);
    }
}

TEST(RuzoduruFilter, ChangingTheSettingKeepsTheState)
{
    // At a still pitch the filter input is a constant once the frames have
    // faded in; every low-pass state has settled at it. The magnitude walk
    // held at contour position 64 (0.254612) scales every partial so that the
    // constant stays below the ladder's limit of 4 on its first state.
    const double level = 0.254612 * BinZeroSum(
                                        256, [](double) { return 1.0; }, 0.0);
    struct Case {
        const char* what;
        int16_t from, to;
        double first_low, first_high;  // bounds of the first sample after the change
    };
    const Case cases[] = {
        // A cleared state would give about the input itself.
        {"low-pass to high-pass", 0, 9, -0.01 * level, 0.01 * level},
        // A cleared state would give almost nothing.
        {"four-pole to one-pole ladder", 4, 1, 0.999 * level, 1.001 * level},
        {"ladder to state-variable", 4, 0, 0.9 * level, 1.2 * level},
        // The pass-through left the state at rest; the coefficients of the new
        // setting are computed at once, so the output starts to rise at once.
        {"pass-through to low-pass", 16, 0, 1e-5 * level, 0.01 * level},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.List(kFilter, c.from);
        rig.Set(kMIndex, 64.0f / 65536.0f);
        rig.Set(kMAmt, 0.2f);
        rig.Set(kPitch, kStillPitch);
        rig.Set(kCutoff, 0.5f);
        rig.Open();
        rig.Run(8192);
        rig.List(kFilter, c.to);
        const auto out = rig.Run1(8192);
        EXPECT_GE(out[0], c.first_low);
        EXPECT_LE(out[0], c.first_high);
        EXPECT_NEAR(out.back(), c.to == 9 ? 0.0 : level, 1e-3 * level);
    }
}

}  // namespace
}  // namespace ruzoduru_test
