// The six conversions, sample by sample for a streaming input and once per call
// for any other.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "durvane_driver.h"

namespace durvane_test {
namespace {

// Converts `inputs` as one streaming block in the given modes.
std::vector<float> Convert(int16_t pitch_mode, int16_t time_mode, const std::vector<float>& inputs)
{
    auto module = Open(pitch_mode, time_mode);
    std::copy(inputs.begin(), inputs.end(), module->Buffer(kTime));
    module->RunBlock(static_cast<int32_t>(inputs.size()));
    return vorla::test::Take(*module, kPitch, static_cast<int32_t>(inputs.size()));
}

struct Case {
    int16_t pitch_mode;
    int16_t time_mode;
    float input;
    float expected;
    float tolerance;  // 0: exactly
};

TEST(DurvaneConversion, GivesThePitchOfThePeriod)
{
    // clang-format off
    const Case cases[] = {
        {kOct, kSeconds, 0.1f, -0.378136f, 1e-6f},         // 1 s
        {kOct, kSeconds, 1.0f / 4400.0f, 0.5f, 1e-6f},     // 1/440 s
        {kOct, kMilliseconds, 0.1f, 0.618442f, 1e-6f},     // 1 ms
        {kOct, kSeconds, 0.0f, 1.9472f, 1e-4f},            // not positive: the floor
        {kOct, kMilliseconds, -1.0f, 2.9438f, 1e-4f},
        {kKhz, kSeconds, 0.1f, 0.0001f, 0.0f},             // 1 Hz is 0.001 kHz
        {kKhz, kMilliseconds, 0.1f, 0.1f, 0.0f},           // 1 kHz
        {kHz, kSeconds, 0.1f, 0.1f, 0.0f},                 // 1 Hz
        {kHz, kMilliseconds, 0.1f, 100.0f, 0.0f},          // 1000 Hz
        {kHz, kMilliseconds, -0.5f, -20.0f, 0.0f},         // used as it comes
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch_mode << "/" << c.time_mode << " of " << c.input);
        const float out = Convert(c.pitch_mode, c.time_mode, {c.input})[0];
        if (c.tolerance == 0.0f) EXPECT_FLOAT_EQ(out, c.expected);
        else EXPECT_NEAR(out, c.expected, c.tolerance);
    }
}

// The octave conversion to the bit: single-precision constants, the time and
// the logarithm in double precision, the result rounded to float once.
float Octave(float x, float factor)
{
    if (!(x > 0.0f)) x = std::bit_cast<float>(0x322BCC77u);
    const double time = static_cast<double>(x) * static_cast<double>(factor);
    return static_cast<float>((-std::log10(time) - static_cast<double>(std::bit_cast<float>(0x3F91B3E7u))) *
                              static_cast<double>(std::bit_cast<float>(0x3EAA152Du)));
}

TEST(DurvaneConversion, OctavesAreExactToTheBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> inputs = {0.1f, 0.0123f, 3.7f, 1e-6f, 250.0f, 0.0f, -2.0f, nan, 1e-8f};
    const struct {
        int16_t time_mode;
        float factor;
    } modes[] = {{kSeconds, 10.0f}, {kMilliseconds, std::bit_cast<float>(0x3C23D70Au)}};
    for (const auto& mode : modes) {
        const auto out = Convert(kOct, mode.time_mode, inputs);
        for (size_t i = 0; i < inputs.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(Octave(inputs[i], mode.factor)))
                << "input " << inputs[i] << " in time mode " << mode.time_mode;
    }
}

// The reciprocal modes divide in single precision by the input. Where that
// quotient is not finite (an input of 0, a NaN, or one so tiny that the
// quotient overflows) the output is 0; every finite quotient is kept.
TEST(DurvaneConversion, ReciprocalsOfZeroAndNaNGiveZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const struct {
        int16_t pitch_mode;
        int16_t time_mode;
        float numerator;
    } modes[] = {
        {kKhz, kSeconds, 0.00001f}, {kKhz, kMilliseconds, 0.01f}, {kHz, kSeconds, 0.01f}, {kHz, kMilliseconds, 10.0f}};
    const std::vector<float> inputs = {0.0f, -0.0f, nan, denormal, -denormal, 1e-40f, 1e-37f, 2.5f};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.numerator);
        const auto out = Convert(mode.pitch_mode, mode.time_mode, inputs);
        for (size_t i = 0; i < inputs.size(); ++i) {
            const float quotient = mode.numerator / inputs[i];
            const float expected = std::isfinite(quotient) ? quotient : 0.0f;
            EXPECT_EQ(out[i], expected) << "input " << inputs[i];
        }
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(out[2], 0.0f);
    }
    // Both sides of the overflow, for 10 / x.
    const auto hz = Convert(kHz, kMilliseconds, {1e-37f, 1e-39f});
    EXPECT_FLOAT_EQ(hz[0], 1e38f);
    EXPECT_EQ(hz[1], 0.0f);
}

// A "Time" input that is not streaming is converted once per call, from the
// call's first sample; a streaming one sample by sample.
TEST(DurvaneConversion, StillInputIsConvertedOncePerCall)
{
    for (int32_t status : {STATUS_STILL, STATUS_CHANGED_ONCE, STATUS_STREAMING}) {
        SCOPED_TRACE(status);
        auto module = Open(kHz, kSeconds, status);
        float* in = module->Buffer(kTime);
        for (int32_t k = 0; k < 64; ++k) in[k] = 0.01f * static_cast<float>(k + 1);
        module->ProcessRaw(8, 16);
        const float* out = module->Buffer(kPitch);
        for (int32_t k = 8; k < 24; ++k) {
            const float source = status == STATUS_STREAMING ? in[k] : in[8];
            ASSERT_EQ(out[k], 0.01f / source) << "sample " << k;
        }
        EXPECT_EQ(out[7], 0.0f) << "nothing before the call";
        EXPECT_EQ(out[24], 0.0f) << "nothing after it";
    }
}

}  // namespace
}  // namespace durvane_test
