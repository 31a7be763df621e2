// The passes of the fast transform, written once for any vector width. A lane
// set L supplies the vector type L::V of L::kWidth floats with Load and Store
// (at any address: even the tables inside an object may lie off vector
// alignment, as a 32-bit Windows heap aligns objects to 8 bytes only), Splat,
// +, - and *, and the two transposes that carry groups of eight points between
// memory and "point t of kWidth groups in one vector". Every lane does exactly
// the single-precision operations written, so every width gives the same bits.
//
// A butterfly takes a and the point x at distance `half` with twiddle w to
//   t = (xr wr - xi wi, xr wi + xi wr); a' = a + t; x' = a - t,
// the plain radix-2 step with the table twiddles (see transform.h). Only where
// the table twiddle is exactly 1 (every butterfly of stage 1, the first of
// each pair in stage 2) is the product left out.
//
// The eight-point bodies are written out in full, and they address memory from
// a few base pointers plus multiples of one stride, so that the points stay in
// registers and the pointers need few registers of their own.
//
// Everything here is private to each file that includes it: the SSE2 and the
// AVX forms are built with different instruction sets, and no function built
// for one may stand in for its namesake in the other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ruzoduru::passes {
namespace {

template <class V>
inline void Butterfly(V& ar, V& ai, V& xr, V& xi, V wr, V wi)
{
    const V tr = xr * wr - xi * wi;
    const V ti = xr * wi + xi * wr;
    xr = ar - tr;
    xi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

// The butterfly whose twiddle is exactly 1.
template <class V>
inline void ButterflyOne(V& ar, V& ai, V& xr, V& xi)
{
    const V r = ar, i = ai;
    ar = r + xr;
    ai = i + xi;
    xr = r - xr;
    xi = i - xi;
}

// Offsets 0 to 7 times a stride known only at run time...
struct Stride {
    explicit Stride(int32_t stride) : s1(stride), s2(2 * s1), s3(3 * s1), s4(4 * s1), s5(5 * s1), s6(6 * s1), s7(7 * s1)
    {}
    std::ptrdiff_t s1, s2, s3, s4, s5, s6, s7;
};

// ...or at compile time.
template <int32_t kStride>
struct FixedStride {
    static constexpr std::ptrdiff_t s1 = kStride, s2 = 2 * s1, s3 = 3 * s1, s4 = 4 * s1, s5 = 5 * s1, s6 = 6 * s1,
                                    s7 = 7 * s1;
};

// Twiddles of the first three stages, the same for every group of eight.
template <class V>
struct FirstTwiddles {
    V two_re, two_im;                                                                  // stage 2, second butterfly
    V four0_re, four0_im, four1_re, four1_im, four2_re, four2_im, four3_re, four3_im;  // stage 3
};

template <class L>
inline FirstTwiddles<typename L::V> MakeFirstTwiddles(const float* twiddle_re, const float* twiddle_im)
{
    return {L::Splat(twiddle_re[3]), L::Splat(twiddle_im[3]), L::Splat(twiddle_re[4]), L::Splat(twiddle_im[4]),
            L::Splat(twiddle_re[5]), L::Splat(twiddle_im[5]), L::Splat(twiddle_re[6]), L::Splat(twiddle_im[6]),
            L::Splat(twiddle_re[7]), L::Splat(twiddle_im[7])};
}

// Stages 1 to 3 of groups of eight points, kWidth groups at a time held one
// point per vector (point t of lane l's group in lane l of r[t], i[t]).
//
// kFromNatural: from natural order in `re`, `im` into bit-reversed order in
// `out_re`, `out_im` (other arrays), so that the permutation costs no pass of
// its own. Group g (points 8g to 8g + 7 after the permutation) holds the inputs
// rev(g) + s N/8, s = 0 to 7, with point t = rev3(s); kWidth consecutive
// values of rev(g) load as whole vectors. `reversed` is the bit-reversal table
// of N/8 entries. N/8 >= kWidth.
//
// Otherwise in place (`out` = `re`, `im`) over data already in bit-reversed
// order. N >= 8 kWidth.
template <class L, bool kFromNatural>
void FirstPass(int32_t size, const float* re, const float* im, float* out_re, float* out_im, const uint16_t* reversed,
               const FirstTwiddles<typename L::V>& w)
{
    using V = typename L::V;
    const Stride s(size / 8);
    const int32_t end = kFromNatural ? size / 8 : size;
    const int32_t step = kFromNatural ? L::kWidth : 8 * L::kWidth;
    for (int32_t first = 0; first < end; first += step) {
        V r[8], i[8];
        if constexpr (kFromNatural) {
            const float* p = re + first;
            const float* q = im + first;
            r[0] = L::Load(p);
            r[1] = L::Load(p + s.s4);
            r[2] = L::Load(p + s.s2);
            r[3] = L::Load(p + s.s6);
            r[4] = L::Load(p + s.s1);
            r[5] = L::Load(p + s.s5);
            r[6] = L::Load(p + s.s3);
            r[7] = L::Load(p + s.s7);
            i[0] = L::Load(q);
            i[1] = L::Load(q + s.s4);
            i[2] = L::Load(q + s.s2);
            i[3] = L::Load(q + s.s6);
            i[4] = L::Load(q + s.s1);
            i[5] = L::Load(q + s.s5);
            i[6] = L::Load(q + s.s3);
            i[7] = L::Load(q + s.s7);
        } else {
            L::LoadGroups(re + first, r);
            L::LoadGroups(im + first, i);
        }
        ButterflyOne(r[0], i[0], r[1], i[1]);
        ButterflyOne(r[2], i[2], r[3], i[3]);
        ButterflyOne(r[4], i[4], r[5], i[5]);
        ButterflyOne(r[6], i[6], r[7], i[7]);
        ButterflyOne(r[0], i[0], r[2], i[2]);
        Butterfly(r[1], i[1], r[3], i[3], w.two_re, w.two_im);
        ButterflyOne(r[4], i[4], r[6], i[6]);
        Butterfly(r[5], i[5], r[7], i[7], w.two_re, w.two_im);
        Butterfly(r[0], i[0], r[4], i[4], w.four0_re, w.four0_im);
        Butterfly(r[1], i[1], r[5], i[5], w.four1_re, w.four1_im);
        Butterfly(r[2], i[2], r[6], i[6], w.four2_re, w.four2_im);
        Butterfly(r[3], i[3], r[7], i[7], w.four3_re, w.four3_im);
        if constexpr (kFromNatural) {
            L::StoreGroups(out_re, reversed + first, r);
            L::StoreGroups(out_im, reversed + first, i);
        } else {
            L::StoreGroupsContiguous(out_re + first, r);
            L::StoreGroupsContiguous(out_im + first, i);
        }
    }
}

// The eight points p[k s] (re) and q[k s] (im), k = 0 to 7, through three
// stages spanning s, 2s and 4s, with the twiddles of each stage at t[s...]
// and u[s...] (the table entries of the points' own offset j), into
// dp[k s], dq[k s].
template <class L, class S>
inline void EightPoints(const float* p, const float* q, float* dp, float* dq, const float* t, const float* u,
                        const S& s)
{
    using V = typename L::V;
    V r0 = L::Load(p), r1 = L::Load(p + s.s1), r2 = L::Load(p + s.s2), r3 = L::Load(p + s.s3);
    V i0 = L::Load(q), i1 = L::Load(q + s.s1), i2 = L::Load(q + s.s2), i3 = L::Load(q + s.s3);
    const V w1r = L::Load(t + s.s1), w1i = L::Load(u + s.s1);
    Butterfly(r0, i0, r1, i1, w1r, w1i);
    Butterfly(r2, i2, r3, i3, w1r, w1i);
    const V w2r = L::Load(t + s.s2), w2i = L::Load(u + s.s2);
    const V w3r = L::Load(t + s.s3), w3i = L::Load(u + s.s3);
    Butterfly(r0, i0, r2, i2, w2r, w2i);
    Butterfly(r1, i1, r3, i3, w3r, w3i);
    V r4 = L::Load(p + s.s4), r5 = L::Load(p + s.s5), r6 = L::Load(p + s.s6), r7 = L::Load(p + s.s7);
    V i4 = L::Load(q + s.s4), i5 = L::Load(q + s.s5), i6 = L::Load(q + s.s6), i7 = L::Load(q + s.s7);
    Butterfly(r4, i4, r5, i5, w1r, w1i);
    Butterfly(r6, i6, r7, i7, w1r, w1i);
    Butterfly(r4, i4, r6, i6, w2r, w2i);
    Butterfly(r5, i5, r7, i7, w3r, w3i);
    // Stage 3 twiddles: entries 4s + k s + j of the table.
    const float* t4 = t + s.s4;
    const float* u4 = u + s.s4;
    Butterfly(r0, i0, r4, i4, L::Load(t4), L::Load(u4));
    L::Store(dp, r0);
    L::Store(dq, i0);
    L::Store(dp + s.s4, r4);
    L::Store(dq + s.s4, i4);
    Butterfly(r1, i1, r5, i5, L::Load(t4 + s.s1), L::Load(u4 + s.s1));
    L::Store(dp + s.s1, r1);
    L::Store(dq + s.s1, i1);
    L::Store(dp + s.s5, r5);
    L::Store(dq + s.s5, i5);
    Butterfly(r2, i2, r6, i6, L::Load(t4 + s.s2), L::Load(u4 + s.s2));
    L::Store(dp + s.s2, r2);
    L::Store(dq + s.s2, i2);
    L::Store(dp + s.s6, r6);
    L::Store(dq + s.s6, i6);
    Butterfly(r3, i3, r7, i7, L::Load(t4 + s.s3), L::Load(u4 + s.s3));
    L::Store(dp + s.s3, r3);
    L::Store(dq + s.s3, i3);
    L::Store(dp + s.s7, r7);
    L::Store(dq + s.s7, i7);
}

// Stages 4 to 6 (spanning 8, 16, 32) from `src` into `dst` (which may be
// `src`). N >= 64.
template <class L>
void RadixEightPassOfEight(int32_t size, const float* src_re, const float* src_im, float* dst_re, float* dst_im,
                           const float* twiddle_re, const float* twiddle_im)
{
    const FixedStride<8> s;
    for (int32_t block = 0; block < size; block += 64)
        for (int32_t j = 0; j < 8; j += L::kWidth)
            EightPoints<L>(src_re + block + j, src_im + block + j, dst_re + block + j, dst_im + block + j,
                           twiddle_re + j, twiddle_im + j, s);
}

// Three stages (spanning half, 2 half, 4 half) in place, each eight points
// j + k half of a block through all three while they are in registers.
template <class L>
void RadixEightPass(int32_t size, int32_t half, float* re, float* im, const float* twiddle_re, const float* twiddle_im)
{
    const Stride s(half);
    for (int32_t block = 0; block < size; block += 8 * half) {
        float* p = re + block;
        float* q = im + block;
        for (int32_t j = 0; j < half; j += L::kWidth)
            EightPoints<L>(p + j, q + j, p + j, q + j, twiddle_re + j, twiddle_im + j, s);
    }
}

// Two stages (spanning half and 2 half) in place. half >= kWidth.
template <class L>
void RadixFourPass(int32_t size, int32_t half, float* re, float* im, const float* twiddle_re, const float* twiddle_im)
{
    using V = typename L::V;
    const Stride s(half);
    for (int32_t block = 0; block < size; block += 4 * half) {
        for (int32_t j = 0; j < half; j += L::kWidth) {
            float* p = re + block + j;
            float* q = im + block + j;
            const float* t = twiddle_re + j;
            const float* u = twiddle_im + j;
            V r0 = L::Load(p), r1 = L::Load(p + s.s1), r2 = L::Load(p + s.s2), r3 = L::Load(p + s.s3);
            V i0 = L::Load(q), i1 = L::Load(q + s.s1), i2 = L::Load(q + s.s2), i3 = L::Load(q + s.s3);
            const V w1r = L::Load(t + s.s1), w1i = L::Load(u + s.s1);
            Butterfly(r0, i0, r1, i1, w1r, w1i);
            Butterfly(r2, i2, r3, i3, w1r, w1i);
            Butterfly(r0, i0, r2, i2, L::Load(t + s.s2), L::Load(u + s.s2));
            Butterfly(r1, i1, r3, i3, L::Load(t + s.s3), L::Load(u + s.s3));
            L::Store(p, r0);
            L::Store(q, i0);
            L::Store(p + s.s1, r1);
            L::Store(q + s.s1, i1);
            L::Store(p + s.s2, r2);
            L::Store(q + s.s2, i2);
            L::Store(p + s.s3, r3);
            L::Store(q + s.s3, i3);
        }
    }
}

// One stage spanning half, in place. half >= kWidth.
template <class L>
void RadixTwoPass(int32_t size, int32_t half, float* re, float* im, const float* twiddle_re, const float* twiddle_im)
{
    using V = typename L::V;
    for (int32_t block = 0; block < size; block += 2 * half) {
        for (int32_t j = 0; j < half; j += L::kWidth) {
            float* p = re + block + j;
            float* q = im + block + j;
            V ar = L::Load(p), ai = L::Load(q);
            V xr = L::Load(p + half), xi = L::Load(q + half);
            Butterfly(ar, ai, xr, xi, L::Load(twiddle_re + half + j), L::Load(twiddle_im + half + j));
            L::Store(p, ar);
            L::Store(q, ai);
            L::Store(p + half, xr);
            L::Store(q + half, xi);
        }
    }
}

// Stages 4 to `exponent` (at least 6) over data whose first three stages are
// done, from `src` (which may be `dst`) into `dst`: three stages a pass, the
// first of them out of place, then two or one.
template <class L>
void LaterStages(int32_t exponent, const float* src_re, const float* src_im, float* dst_re, float* dst_im,
                 const float* twiddle_re, const float* twiddle_im)
{
    const int32_t size = 1 << exponent;
    RadixEightPassOfEight<L>(size, src_re, src_im, dst_re, dst_im, twiddle_re, twiddle_im);
    int32_t half = 64;
    int32_t left = exponent - 6;
    for (; left >= 3; left -= 3, half *= 8) RadixEightPass<L>(size, half, dst_re, dst_im, twiddle_re, twiddle_im);
    if (left == 2) RadixFourPass<L>(size, half, dst_re, dst_im, twiddle_re, twiddle_im);
    if (left == 1) RadixTwoPass<L>(size, half, dst_re, dst_im, twiddle_re, twiddle_im);
}

}  // namespace
}  // namespace ruzoduru::passes
