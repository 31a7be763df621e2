// Four floats processed together: SSE2 registers where the target has them,
// plain arrays elsewhere (or when RUZODURU_PORTABLE asks for them). Both give
// bit-identical results, since every lane does exactly the single-precision
// operation written.
#pragma once

#if !defined(RUZODURU_PORTABLE) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define RUZODURU_SSE2 1
#include <emmintrin.h>
#endif

#include <cstdint>

namespace ruzoduru {

#if defined(RUZODURU_SSE2)

struct Float4 {
    __m128 v;
};
inline Float4 Load4(const float* p) { return {_mm_loadu_ps(p)}; }
inline Float4 Splat4(float x) { return {_mm_set1_ps(x)}; }
inline void Store4(float* p, Float4 a) { _mm_storeu_ps(p, a.v); }
inline Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
// Transposes four rows of four.
inline void Transpose4(Float4& r0, Float4& r1, Float4& r2, Float4& r3) { _MM_TRANSPOSE4_PS(r0.v, r1.v, r2.v, r3.v); }

#else

struct Float4 {
    float v[4];
};
inline Float4 Load4(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline Float4 Splat4(float x) { return {{x, x, x, x}}; }
inline void Store4(float* p, Float4 a)
{
    for (int i = 0; i < 4; ++i) p[i] = a.v[i];
}
inline Float4 operator+(Float4 a, Float4 b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline Float4 operator-(Float4 a, Float4 b)
{
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
}
inline Float4 operator*(Float4 a, Float4 b)
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline void Transpose4(Float4& r0, Float4& r1, Float4& r2, Float4& r3)
{
    Float4* rows[4] = {&r0, &r1, &r2, &r3};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const float t = rows[i]->v[j];
            rows[i]->v[j] = rows[j]->v[i];
            rows[j]->v[i] = t;
        }
}

#endif

// Float4 as a lane set of the transform passes (transform_passes.h).
struct Lanes4 {
    using V = Float4;
    static constexpr int kWidth = 4;
    static V Load(const float* p) { return Load4(p); }
    static void Store(float* p, V a) { Store4(p, a); }
    static V Splat(float x) { return Splat4(x); }
    // Groups of eight points at p, p + 8, p + 16, p + 24 into g[t] = point t
    // of the four groups.
    static void LoadGroups(const float* p, V (&g)[8])
    {
        g[0] = Load4(p);
        g[4] = Load4(p + 4);
        g[1] = Load4(p + 8);
        g[5] = Load4(p + 12);
        g[2] = Load4(p + 16);
        g[6] = Load4(p + 20);
        g[3] = Load4(p + 24);
        g[7] = Load4(p + 28);
        Transpose4(g[0], g[1], g[2], g[3]);
        Transpose4(g[4], g[5], g[6], g[7]);
    }
    // The reverse: point t of lane l's group to p + 8 group[l] + t.
    static void StoreGroups(float* p, const uint16_t* group, V (&g)[8])
    {
        Transpose4(g[0], g[1], g[2], g[3]);
        Transpose4(g[4], g[5], g[6], g[7]);
        float* const to[4] = {p + 8 * group[0], p + 8 * group[1], p + 8 * group[2], p + 8 * group[3]};
        Store4(to[0], g[0]);
        Store4(to[0] + 4, g[4]);
        Store4(to[1], g[1]);
        Store4(to[1] + 4, g[5]);
        Store4(to[2], g[2]);
        Store4(to[2] + 4, g[6]);
        Store4(to[3], g[3]);
        Store4(to[3] + 4, g[7]);
    }
    // The same with lane l's group at p + 8 l.
    static void StoreGroupsContiguous(float* p, V (&g)[8])
    {
        Transpose4(g[0], g[1], g[2], g[3]);
        Transpose4(g[4], g[5], g[6], g[7]);
        Store4(p, g[0]);
        Store4(p + 4, g[4]);
        Store4(p + 8, g[1]);
        Store4(p + 12, g[5]);
        Store4(p + 16, g[2]);
        Store4(p + 20, g[6]);
        Store4(p + 24, g[3]);
        Store4(p + 28, g[7]);
    }
};

}  // namespace ruzoduru
