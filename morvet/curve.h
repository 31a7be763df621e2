// The two curve functions that bend morvet's straight segments, and the rate of a
// segment for a time input.
//
// A level x in [0, 1] is shown as shape(x, c) = x + (x - x²)·c: 0 stays 0, 1 stays
// 1, c = 0 is a straight line and c = ±1 the steepest bend that stays monotonic.
// The level is kept in double precision, the curve value c is the float input
// sample, and the arithmetic below keeps exactly that mix (c·c and c + c are
// float operations).
#pragma once

#include <cmath>

namespace morvet {

// c is a float input sample; taken as a double, it is converted once per run.
inline double CurveShape(double x, double c) { return x + (x - x * x) * c; }

// What the square root of the inverse is taken of; negative where y lies beyond
// the curve's reach.
inline double CurveRadicand(double y, float c) { return c * (2.0 - 4.0 * y) + c * c + 1.0; }

// The x of shape(x, c) = y, for c != 0, from the square root of `radicand`.
inline double CurveRoot(double radicand, float c) { return -(std::sqrt(radicand) - c - 1.0) / (c + c); }

inline double CurveInverse(double y, float c) { return CurveRoot(CurveRadicand(y, c), c); }

// Level per sample for a time input x: a full sweep of the level takes 2^(10x)
// scaled by the sample rate (2^(20/3) sweeps per second at x = 0).
inline double SegmentRate(float x, float time_scale) { return std::pow(2.0, x * -10.0) * time_scale; }

}  // namespace morvet
