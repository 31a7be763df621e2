/*
 * Builds the two contour tables from interpolated pseudo-random control points, and turns a
 * quartet's inputs into table positions. Build fills both tables once; WalkFromInputs and
 * LookupPosition then give the 16-bit position that Contour or Bipolar reads.
 */
#include "contour.h"

#include <cmath>

#include "numeric.h"

namespace ruzoduru {

Quartet WalkFromInputs(float index, float scale, float log)
{
    Quartet quartet;
    quartet.offset = static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint64_t>(TruncateOrZero(static_cast<double>(index * 65536.0f)))));
    quartet.stretch = scale * scale * 160.0f;
    quartet.curve = log * 0.8f + 0.6f;
    return quartet;
}

bool SameQuartet(const Quartet& a, const Quartet& b)
{
    return a.offset == b.offset && a.stretch == b.stretch && a.curve == b.curve && a.depth == b.depth;
}

uint16_t LookupPosition(const Quartet& quartet, double x)
{
    const double term = std::pow(x, static_cast<double>(quartet.curve)) * static_cast<double>(quartet.stretch);
    const uint64_t walked = static_cast<uint64_t>(TruncateOrZero(term));
    // The offset is sign-extended and the sum wraps to 16 bits: a walk of 100 with an offset of
    // -16384 gives 49252.
    return static_cast<uint16_t>(walked + static_cast<uint64_t>(static_cast<int64_t>(quartet.offset)));
}

uint32_t ContourTables::MakeControlPoints(float (&points)[kControlPoints])
{
    uint32_t seed = 0;
    points[0] = 1.0f;
    for (int32_t n = 1; n < kControlPoints; ++n) {
        points[n] = static_cast<float>(NextSeed(seed) >> 8) * 5.96e-8f;
    }
    return seed;
}

uint32_t ContourTables::Build()
{
    float p[kControlPoints];
    const uint32_t seed = MakeControlPoints(p);

    for (int32_t j = 0; j < kContourSize; ++j) {
        // A cubic through four neighbouring control points, 64 steps per segment;
        // the ends wrap so that the curve is periodic.
        const int32_t h = j / 64;
        const int32_t i0 = h == 0 ? kControlPoints - 1 : h - 1;
        const int32_t i1 = h == kControlPoints - 1 ? 0 : h + 1;
        const int32_t i2 = i1 == kControlPoints - 1 ? 0 : i1 + 1;
        const float mu = static_cast<float>(j - 64 * h) * 0.015625f;
        // A cubic through p[h - 1], p[h], p[h + 1] and p[h + 2]: it equals p[h] at mu 0 and
        // reaches p[h + 1] at mu 1, so neighbouring segments join.
        const float a0 = (p[i2] - p[i1]) - (p[i0] - p[h]);
        const float a1 = (p[i0] - p[h]) - a0;
        const float a2 = p[i1] - p[i0];
        float v = ((a0 * mu + a1) * mu + a2) * mu + p[h];

        // Narrow towards the middle, then bend softly into the ends.
        v = (v - 0.5f) * 0.85f + 0.5f;
        if (v > 0.9f) {
            v = (v - 0.9f) / ((v - 0.9f) * 8.0f + 1.0f) + 0.9f;
        } else if (v < 0.1f) {
            v = 0.1f - (0.1f - v) / ((0.1f - v) * 8.0f + 1.0f);
        }
        if (v >= 1.0f) v = 1.0f;
        if (v <= 0.01f) v = 0.01f;

        m_contour[j] = v;
        const float x = (v - 1.0f) + v;
        // Here x = 2v - 1 lies in [-0.98, 1], and (x cubed + x) / 2 keeps 1 and -1 fixed: v = 0.75
        // gives x = 0.5 and a value of 0.3125.
        m_bipolar[j] = (x * x * x + x) * 0.5f;
    }
    return seed;
}

}  // namespace ruzoduru
