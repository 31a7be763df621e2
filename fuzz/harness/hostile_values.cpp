/*
 * Builds two lists of float test values and hands them out by reference: the breaking list of
 * special and extreme magnitudes, and the hostile list, which is the breaking list followed by
 * each threshold, its negation and the float just above and below each.
 */
#include "hostile_values.h"

#include <cmath>
#include <limits>

namespace vorla::reliability {

namespace {

using Limits = std::numeric_limits<float>;

// Values the modules compare with: levels, limits, knees, markers and the
// edges of the pin ranges (a sample value of 1.0 is the text "10").
constexpr float kThresholds[] = {
    0.0f,     1.0f,  0.5f, 0.02f,   1.02f, 0.0001f,  1e-6f,   1e-8f,         0.01f, 0.1f,       0.9f,       0.25f,
    0.66f,    0.75f, 1.5f, 2.0f,    4.0f,  10.0f,    100.0f,  0.3f,          1.57f, 3.1415927f, 6.2831855f, 0.15915494f,
    62.9999f, 63.0f, 0.8f, 0.0125f, 16.0f, 65536.0f, 4096.0f, 4294967296.0f, 97.0f, 93.7f,      97.3f,
};

// Twenty values; the hostile list starts with them, so its first twenty entries equal this list.
std::vector<float> MakeBreaking()
{
    return {
        Limits::quiet_NaN(),
        -Limits::quiet_NaN(),
        Limits::infinity(),
        -Limits::infinity(),
        Limits::max(),
        -Limits::max(),
        1e30f,
        -1e30f,
        1e10f,
        -1e10f,
        Limits::min(),
        -Limits::min(),
        Limits::denorm_min(),
        -Limits::denorm_min(),
        1e-40f,
        -1e-40f,
        -0.0f,
        -97.0f,
        -93.7f,
        -97.3f,
    };
}

std::vector<float> MakeHostile()
{
    std::vector<float> values = MakeBreaking();
    for (float threshold : kThresholds) {
        for (float t : {threshold, -threshold}) {
            if (t == 0.0f && std::signbit(t)) continue;  // -0 is already in
            values.push_back(t);
            // For zero the neighbours are the signed smallest subnormals, already in the breaking
            // list, so duplicates occur: 35 thresholds give 34·6 + 3 = 207 entries, 227 in all.
            values.push_back(std::nextafter(t, Limits::infinity()));
            values.push_back(std::nextafter(t, -Limits::infinity()));
        }
    }
    return values;
}

}  // namespace

const std::vector<float>& HostileValues()
{
    // Built on the first call only; a function-local static is initialised once, even across
    // threads.
    static const std::vector<float> values = MakeHostile();
    return values;
}

const std::vector<float>& BreakingValues()
{
    static const std::vector<float> values = MakeBreaking();
    return values;
}

}  // namespace vorla::reliability
