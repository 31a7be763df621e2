// Input signals from integer arithmetic and + - x / only, the same on every
// platform.
#include <cfloat>
#include <utility>

#include "scenario.h"

// The inputs must be the same samples on every platform: no x87 extended
// precision in the arithmetic that makes them.
static_assert(FLT_EVAL_METHOD == 0, "scenario inputs need plain float and double arithmetic");

namespace vorla::crossplatform {

namespace {

// Truncates to whole samples but never answers less than 1, so the divisions and modulos below
// never divide by zero: 0.0005 s at 44100 Hz gives 22, and 0.00001 s gives 1.
int64_t Samples(double seconds, double rate)
{
    const int64_t n = static_cast<int64_t>(seconds * rate);
    return n > 0 ? n : 1;
}

// A well-mixed 32-bit hash of two words.
uint32_t Mix(uint32_t a, uint32_t b)
{
    // All steps are wrapping 32-bit unsigned arithmetic, so the hash is the same on every
    // platform.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

}  // namespace

Signal Constant(float value)
{
    return {[value](int64_t, double) { return value; }, false};
}

Signal Pulse(double period_seconds, double high_seconds, float low, float high)
{
    return {[=](int64_t n, double rate) {
                // For a 0.7 s period that is high for 0.3 s at 44100 Hz, samples 0 to 13229 of
                // every 30870 are high.
                return n % Samples(period_seconds, rate) < Samples(high_seconds, rate) ? high : low;
            },
            true};
}

Signal Triangle(double period_seconds, float low, float high)
{
    return {[=](int64_t n, double rate) {
                const int64_t period = Samples(period_seconds, rate);
                // half is at least 1. With a period of 4, positions 0, 1, 2 and 3 give rise 0,
                // 0.5, 1 and 0.5.
                const int64_t half = period / 2 > 0 ? period / 2 : 1;
                const int64_t at = n % period;
                const double rise = at < half ? static_cast<double>(at) / static_cast<double>(half)
                                              : static_cast<double>(period - at) / static_cast<double>(period - half);
                // Worked in double and rounded to float once.
                return static_cast<float>(low + (static_cast<double>(high) - low) * rise);
            },
            true};
}

Signal Sequence(std::vector<float> values, double hold_seconds)
{
    // A one-value sequence never changes, so it is not reported streaming.
    const bool varies = values.size() > 1;
    return {[values = std::move(values), hold_seconds](int64_t n, double rate) {
                const int64_t step = n / Samples(hold_seconds, rate);
                return values[static_cast<size_t>(step % static_cast<int64_t>(values.size()))];
            },
            varies};
}

Signal RandomSteps(uint32_t seed, double hold_seconds, float low, float high)
{
    return {[=](int64_t n, double rate) {
                // Every hold of the same length shares a step index, and the same seed and step
                // give the same value everywhere.
                const auto step = static_cast<uint32_t>(n / Samples(hold_seconds, rate));
                // Dividing by 2 to the 32nd maps the hash into [0, 1).
                const double unit = static_cast<double>(Mix(seed, step)) / 4294967296.0;
                return static_cast<float>(low + (static_cast<double>(high) - low) * unit);
            },
            true};
}

}  // namespace vorla::crossplatform
