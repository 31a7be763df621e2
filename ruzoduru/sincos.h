// Sine and cosine of a phase that the voice keeps near [-pi, pi], without a
// library call: a quadrant reduction and polynomials evaluated in double
// precision, so that the float results are those of the exact functions
// correctly rounded in all but the rarest cases. Larger arguments fall back to
// the library.
#pragma once

#include <cmath>
#include <cstdint>

namespace ruzoduru {

inline void SinCos(float x, float& sine, float& cosine)
{
    if (!(x > -8.0f && x < 8.0f)) {
        sine = std::sin(x);
        cosine = std::cos(x);
        return;
    }
    constexpr double kTwoOverPi = 0.63661977236758134308;
    constexpr double kHalfPiHigh = 1.57079632673412561417;     // pi/2 to 33 bits
    constexpr double kHalfPiLow = 6.07710050650619224932e-11;  // pi/2 - kHalfPiHigh
    const double xd = static_cast<double>(x);
    const double scaled = xd * kTwoOverPi;
    const int32_t quadrant = static_cast<int32_t>(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
    const double q = static_cast<double>(quadrant);
    const double y = (xd - q * kHalfPiHigh) - q * kHalfPiLow;
    const double y2 = y * y;
    // Taylor series to y^13 and y^14 on |y| <= pi/4: error below 1e-12.
    const double s =
        y + y * y2 *
                (-1.0 / 6 +
                 y2 * (1.0 / 120 +
                       y2 * (-1.0 / 5040 + y2 * (1.0 / 362880 + y2 * (-1.0 / 39916800 + y2 * (1.0 / 6227020800.0))))));
    const double c =
        1.0 +
        y2 * (-0.5 +
              y2 * (1.0 / 24 + y2 * (-1.0 / 720 +
                                     y2 * (1.0 / 40320 + y2 * (-1.0 / 3628800 + y2 * (1.0 / 479001600.0 +
                                                                                      y2 * (-1.0 / 87178291200.0)))))));
    switch (quadrant & 3) {
    case 0:
        sine = static_cast<float>(s);
        cosine = static_cast<float>(c);
        break;
    case 1:
        sine = static_cast<float>(c);
        cosine = static_cast<float>(-s);
        break;
    case 2:
        sine = static_cast<float>(-s);
        cosine = static_cast<float>(-c);
        break;
    default:
        sine = static_cast<float>(-c);
        cosine = static_cast<float>(s);
        break;
    }
}

}  // namespace ruzoduru
