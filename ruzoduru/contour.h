// The two fixed contour tables and the walk of a control quartet along them.
//
// m_contour is a smooth, periodic pseudo-random curve of 65536 values between
// 0.01 and 1, interpolated from 1024 control points drawn from a fixed seed;
// m_bipolar is a signed, cubically bent copy of it. Every per-partial and per-bin
// quantity of the voice is read from these tables at a position given by a
// Quartet: a coordinate raised to `curve`, scaled by `stretch`, offset by
// `offset`, wrapped to 16 bits.
#pragma once

#include <cstdint>

namespace ruzoduru {

constexpr int32_t kContourSize = 65536;
constexpr int32_t kControlPoints = 1024;

// Where and how a control quartet walks along the tables, and how strongly the
// value found is applied.
struct Quartet {
    int16_t offset = 0;
    float stretch = 0.0f;
    float curve = 0.0f;
    float depth = 0.0f;
};

// The walk (offset, stretch, curve) read from a quartet's index, scale and log
// inputs; the depth is left at 0 for the caller, whose scaling differs by quartet.
Quartet WalkFromInputs(float index, float scale, float log);

// Offset, stretch, curve and depth compared as the caches compare them: the
// offset as a 16-bit value, the rest by exact float equality (NaN never equal).
bool SameQuartet(const Quartet& a, const Quartet& b);

// (trunc(pow(x, curve) * stretch) + offset) modulo 65536, in double precision;
// a product that is not finite or beyond 64 bits counts as 0.
uint16_t LookupPosition(const Quartet& quartet, double x);

class ContourTables {
public:
    // Builds both tables; answers the generator state after the 1023 draws.
    uint32_t Build();

    // The control points: p[0] = 1, then 1023 draws of the generator from seed 0.
    // Answers the generator state after the last draw.
    static uint32_t MakeControlPoints(float (&points)[kControlPoints]);

    float Contour(uint16_t position) const { return m_contour[position]; }
    float Bipolar(uint16_t position) const { return m_bipolar[position]; }

private:
    float m_contour[kContourSize] = {};
    float m_bipolar[kContourSize] = {};
};

}  // namespace ruzoduru
