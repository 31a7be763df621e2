// Two doubles at a time for the contour shapes, and the scan of the sync input
// for edges: SSE2 registers where the target has them, plain code elsewhere (or
// when VIMBEL_PORTABLE asks for it). Every lane does exactly the
// double-precision operation written, so both give the same bits as one sample
// at a time.
//
// A shape written once as a template over its number type D serves both:
// D = double for single samples, D = Double2 for pairs. Its choices are
// Select(condition, a, b), which evaluates both a and b (plain arithmetic, so
// the unused one changes nothing).
#pragma once

#include <cmath>
#include <cstdint>

#if !defined(VIMBEL_PORTABLE) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define VIMBEL_SSE2 1
#include <emmintrin.h>
#endif

namespace vimbel {

inline double Select(bool condition, double a, double b) { return condition ? a : b; }

#if defined(VIMBEL_SSE2)

struct Double2 {
    __m128d v;
};
struct Mask2 {
    __m128d v;
};

inline Double2 Pair(double first, double second) { return {_mm_set_pd(second, first)}; }
inline Double2 Splat2(double x) { return {_mm_set1_pd(x)}; }
inline Double2 operator+(Double2 a, Double2 b) { return {_mm_add_pd(a.v, b.v)}; }
inline Double2 operator-(Double2 a, Double2 b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Double2 operator*(Double2 a, Double2 b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Mask2 operator<(Double2 a, Double2 b) { return {_mm_cmplt_pd(a.v, b.v)}; }
inline Mask2 operator>(Double2 a, Double2 b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline Double2 Select(Mask2 condition, Double2 a, Double2 b)
{
    return {_mm_or_pd(_mm_and_pd(condition.v, a.v), _mm_andnot_pd(condition.v, b.v))};
}

inline Double2 LoadPair(const double* p) { return {_mm_loadu_pd(p)}; }
inline void StorePair(double* p, Double2 x) { _mm_storeu_pd(p, x.v); }
inline double First(Double2 x) { return _mm_cvtsd_f64(x.v); }
inline double Second(Double2 x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x.v, x.v)); }
// Whether either lane is above y.
inline bool AnyAbove(Double2 x, double y) { return _mm_movemask_pd(_mm_cmpgt_pd(x.v, _mm_set1_pd(y))) != 0; }

// trunc(x) for 0 <= x < 2^31 (the conversion to a 32-bit integer is exact
// there).
inline Double2 TruncSmall(Double2 x) { return {_mm_cvtepi32_pd(_mm_cvttpd_epi32(x.v))}; }

// out[0..3] = float(y * double(amt[0..3])) for y = the lanes of y01, y23.
// The results go out through a float array: the compiler still makes one
// store of them, and knows that it cannot change the doubles of the state
// (a store of a vector type could change anything, and the state would be
// read again after each).
inline void StoreScaled4(float* out, const float* amt, Double2 y01, Double2 y23)
{
    const __m128 a = _mm_loadu_ps(amt);
    const __m128 o01 = _mm_cvtpd_ps(_mm_mul_pd(y01.v, _mm_cvtps_pd(a)));
    const __m128 o23 = _mm_cvtpd_ps(_mm_mul_pd(y23.v, _mm_cvtps_pd(_mm_movehl_ps(a, a))));
    float o[4];
    _mm_storeu_ps(o, _mm_movelh_ps(o01, o23));
    for (int k = 0; k < 4; ++k) out[k] = o[k];
}

// Whether any of x[0..7] is above 0.
inline bool AnyAboveZero8(const float* x)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 above = _mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(x), zero), _mm_cmpgt_ps(_mm_loadu_ps(x + 4), zero));
    return _mm_movemask_ps(above) != 0;
}

#else

struct Double2 {
    double a, b;
};
struct Mask2 {
    bool a, b;
};

inline Double2 Pair(double first, double second) { return {first, second}; }
inline Double2 Splat2(double x) { return {x, x}; }
inline Double2 operator+(Double2 x, Double2 y) { return {x.a + y.a, x.b + y.b}; }
inline Double2 operator-(Double2 x, Double2 y) { return {x.a - y.a, x.b - y.b}; }
inline Double2 operator*(Double2 x, Double2 y) { return {x.a * y.a, x.b * y.b}; }
inline Mask2 operator<(Double2 x, Double2 y) { return {x.a < y.a, x.b < y.b}; }
inline Mask2 operator>(Double2 x, Double2 y) { return {x.a > y.a, x.b > y.b}; }
inline Double2 Select(Mask2 c, Double2 x, Double2 y) { return {c.a ? x.a : y.a, c.b ? x.b : y.b}; }

inline Double2 LoadPair(const double* p) { return {p[0], p[1]}; }
inline void StorePair(double* p, Double2 x)
{
    p[0] = x.a;
    p[1] = x.b;
}
inline double First(Double2 x) { return x.a; }
inline double Second(Double2 x) { return x.b; }
inline bool AnyAbove(Double2 x, double y) { return x.a > y || x.b > y; }
inline Double2 TruncSmall(Double2 x) { return {std::trunc(x.a), std::trunc(x.b)}; }

inline void StoreScaled(float* out, const float* amt, Double2 y)
{
    out[0] = static_cast<float>(y.a * static_cast<double>(amt[0]));
    out[1] = static_cast<float>(y.b * static_cast<double>(amt[1]));
}

inline void StoreScaled4(float* out, const float* amt, Double2 y01, Double2 y23)
{
    StoreScaled(out, amt, y01);
    StoreScaled(out + 2, amt + 2, y23);
}

inline bool AnyAboveZero8(const float* x)
{
    bool any = false;
    for (int k = 0; k < 8; ++k) any = any || x[k] > 0.0f;
    return any;
}

#endif

// Mixed with a double: the double stands in both lanes.
inline Double2 operator+(Double2 a, double b) { return a + Splat2(b); }
inline Double2 operator+(double a, Double2 b) { return Splat2(a) + b; }
inline Double2 operator-(Double2 a, double b) { return a - Splat2(b); }
inline Double2 operator-(double a, Double2 b) { return Splat2(a) - b; }
inline Double2 operator*(Double2 a, double b) { return a * Splat2(b); }
inline Double2 operator*(double a, Double2 b) { return Splat2(a) * b; }
inline Mask2 operator<(Double2 a, double b) { return a < Splat2(b); }
inline Mask2 operator>(Double2 a, double b) { return a > Splat2(b); }

inline Double2 Select(Mask2 c, double a, Double2 b) { return Select(c, Splat2(a), b); }
inline Double2 Select(Mask2 c, Double2 a, double b) { return Select(c, a, Splat2(b)); }
inline Double2 Select(Mask2 c, double a, double b) { return Select(c, Splat2(a), Splat2(b)); }

inline double TruncSmall(double x) { return std::trunc(x); }

// x in every lane of D.
template <class D>
inline D Broadcast(double x);
template <>
inline double Broadcast<double>(double x)
{
    return x;
}
template <>
inline Double2 Broadcast<Double2>(double x)
{
    return Splat2(x);
}

// out[0] = float(y * double(amt[0])).
inline void StoreScaled(float* out, const float* amt, double y)
{
    out[0] = static_cast<float>(y * static_cast<double>(amt[0]));
}

// The first j in [from, to) at which sync rises (sync[j] > 0 after
// sync[j - 1] <= 0), or `to`. from >= 1 or the caller's buffer starts earlier:
// sync[from - 1] is read.
inline int32_t NextSyncEdge(const float* sync, int32_t from, int32_t to)
{
    int32_t j = from;
    for (;;) {
        // Eight at a time while none is above 0 (no edge among them).
        while (to - j >= 8 && !AnyAboveZero8(sync + j)) j += 8;
        if (j >= to) return to;
        if (sync[j] > 0.0f && sync[j - 1] <= 0.0f) return j;
        ++j;
    }
}

}  // namespace vimbel
