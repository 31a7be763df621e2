// Eight floats processed together in AVX registers, as a lane set of the
// transform passes (transform_passes.h). Only transform_wide.cpp, which is
// built for AVX and runs only where the processor has it, includes this; its
// contents stay private to that file so that no AVX code can stand in for
// code of the same name elsewhere.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace ruzoduru {
namespace {

struct Float8 {
    __m256 v;
};
inline Float8 operator+(Float8 a, Float8 b) { return {_mm256_add_ps(a.v, b.v)}; }
inline Float8 operator-(Float8 a, Float8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
inline Float8 operator*(Float8 a, Float8 b) { return {_mm256_mul_ps(a.v, b.v)}; }

// Transposes eight rows of eight.
inline void Transpose8(Float8 (&g)[8])
{
    const __m256 t0 = _mm256_unpacklo_ps(g[0].v, g[1].v);
    const __m256 t1 = _mm256_unpackhi_ps(g[0].v, g[1].v);
    const __m256 t2 = _mm256_unpacklo_ps(g[2].v, g[3].v);
    const __m256 t3 = _mm256_unpackhi_ps(g[2].v, g[3].v);
    const __m256 t4 = _mm256_unpacklo_ps(g[4].v, g[5].v);
    const __m256 t5 = _mm256_unpackhi_ps(g[4].v, g[5].v);
    const __m256 t6 = _mm256_unpacklo_ps(g[6].v, g[7].v);
    const __m256 t7 = _mm256_unpackhi_ps(g[6].v, g[7].v);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    g[0].v = _mm256_permute2f128_ps(u0, u4, 0x20);
    g[1].v = _mm256_permute2f128_ps(u1, u5, 0x20);
    g[2].v = _mm256_permute2f128_ps(u2, u6, 0x20);
    g[3].v = _mm256_permute2f128_ps(u3, u7, 0x20);
    g[4].v = _mm256_permute2f128_ps(u0, u4, 0x31);
    g[5].v = _mm256_permute2f128_ps(u1, u5, 0x31);
    g[6].v = _mm256_permute2f128_ps(u2, u6, 0x31);
    g[7].v = _mm256_permute2f128_ps(u3, u7, 0x31);
}

struct Lanes8 {
    using V = Float8;
    static constexpr int kWidth = 8;
    static V Load(const float* p) { return {_mm256_loadu_ps(p)}; }
    static void Store(float* p, V a) { _mm256_storeu_ps(p, a.v); }
    static V Splat(float x) { return {_mm256_set1_ps(x)}; }
    // Groups of eight points at p, p + 8, ..., p + 56 into g[t] = point t of
    // the eight groups.
    static void LoadGroups(const float* p, V (&g)[8])
    {
        for (int k = 0; k < 8; ++k) g[k] = Load(p + 8 * k);
        Transpose8(g);
    }
    // The reverse: point t of lane l's group to p + 8 group[l] + t.
    static void StoreGroups(float* p, const uint16_t* group, V (&g)[8])
    {
        Transpose8(g);
        for (int l = 0; l < 8; ++l) Store(p + 8 * group[l], g[l]);
    }
    // The same with lane l's group at p + 8 l.
    static void StoreGroupsContiguous(float* p, V (&g)[8])
    {
        Transpose8(g);
        for (int l = 0; l < 8; ++l) Store(p + 8 * l, g[l]);
    }
};

}  // namespace
}  // namespace ruzoduru
