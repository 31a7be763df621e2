// Shared pieces of the koptra tests: the message record as the panel expects it,
// the tags, and pixel-call helpers.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas.h"
#include "vorla_abi.h"

namespace koptra_test {

constexpr int32_t kData = VORLA_TAG('d', 'a', 't', 'a');
constexpr int32_t kAck = VORLA_TAG('a', 'c', 'k', 0);
constexpr int32_t kWindow = 102;
constexpr int32_t kPoints = 100;
constexpr int32_t kTraceCalls = 199;
constexpr int32_t kTraces = 32;

// Every pixel call a panel makes on one canvas, in order, from the log's making
// on (the log must outlive the canvas's use).
class PixelLog {
public:
    explicit PixelLog(vorla::host::Canvas& canvas)
    {
        canvas.on_pixel_call = [this](const vorla::host::PixelCall& call) { m_calls.push_back(call); };
    }
    const std::vector<vorla::host::PixelCall>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    std::vector<vorla::host::PixelCall> m_calls;
};

// The 832-byte window message: channel A, then channel B, 104 floats each.
struct Values {
    float a[104] = {};
    float b[104] = {};
};
static_assert(sizeof(Values) == 832);

inline Values Constant(float a, float b)
{
    Values values;
    for (int i = 0; i < 104; ++i) {
        values.a[i] = a;
        values.b[i] = b;
    }
    return values;
}

// The offset that puts a point exactly `pixels` from the centre on a 100-pixel
// high area, half a pixel inside so that truncation lands on it.
inline float Offset(int32_t pixels)
{
    const float scale = static_cast<float>(100 * 0.4651162584);
    return (static_cast<float>(pixels) + (pixels < 0 ? -0.5f : 0.5f)) / scale;
}

// Values whose point j lies at (x[j], y[j]) on a 100 by 100 area.
inline Values AtPoints(const std::vector<int32_t>& x, const std::vector<int32_t>& y)
{
    Values values;
    for (size_t j = 0; j < x.size(); ++j) {
        values.a[j] = Offset(50 - y[j]);
        values.b[j] = Offset(50 - x[j]);
    }
    return values;
}

// The 199 calls of one trace of points (x, y): point 0, then each point and the
// midpoint between it and the one before, truncated toward zero.
inline std::vector<vorla::host::PixelCall> TraceCalls(const std::vector<int32_t>& x, const std::vector<int32_t>& y,
                                                      uint32_t colour)
{
    std::vector<vorla::host::PixelCall> calls{{x[0], y[0], colour}};
    for (size_t j = 1; j < x.size(); ++j) {
        calls.push_back({x[j], y[j], colour});
        calls.push_back({static_cast<int32_t>(std::trunc((x[j - 1] + x[j]) * 0.5)),
                         static_cast<int32_t>(std::trunc((y[j - 1] + y[j]) * 0.5)), colour});
    }
    return calls;
}

// Trace `t` (0 the oldest of the trail, 31 the newest) of one paint's calls.
inline std::vector<vorla::host::PixelCall> Trace(const std::vector<vorla::host::PixelCall>& paint, int32_t t)
{
    const auto first = paint.begin() + static_cast<std::ptrdiff_t>(t) * kTraceCalls;
    return std::vector<vorla::host::PixelCall>(first, first + kTraceCalls);
}

// Whether every call draws at (x, y).
inline bool AllAt(const std::vector<vorla::host::PixelCall>& calls, int32_t x, int32_t y)
{
    for (const vorla::host::PixelCall& call : calls)
        if (call.x != x || call.y != y) return false;
    return true;
}

inline uint32_t Pack(int32_t red, int32_t green, int32_t blue)
{
    return (static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
           ((static_cast<uint32_t>(blue) & 0xFF) << 16);
}

}  // namespace koptra_test
