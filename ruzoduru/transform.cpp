#include "transform.h"

#include <cmath>
#include <utility>

#include "float4.h"
#include "numeric.h"

namespace ruzoduru {

namespace {

// The twiddle of a stage whose butterflies span `half`: e^(-i pi / half), the
// cosine and negated sine of pi / 2^(l-1) for stage l, rounded to float.
void StageTwiddle(int32_t half, float& wr, float& wi)
{
    const double angle = 3.14159265358979323846 / static_cast<double>(half);
    wr = static_cast<float>(std::cos(angle));
    wi = static_cast<float>(-std::sin(angle));
}

}  // namespace

void Transform::Init()
{
    // Each stage's twiddles are the values the plain transform reaches by
    // advancing (1, 0) with one complex multiplication per step, so both forms
    // compute every butterfly with the same numbers.
    for (int32_t half = 1; half < kMaxTransformSize; half *= 2) {
        float wr, wi;
        StageTwiddle(half, wr, wi);
        float ur = 1.0f, ui = 0.0f;
        for (int32_t j = 0; j < half; ++j) {
            m_twiddle_re[half + j] = ur;
            m_twiddle_im[half + j] = ui;
            const float next_ur = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = next_ur;
        }
    }
    for (int32_t exponent = 0; exponent <= kMaxTransformExponent; ++exponent) {
        uint16_t* table = m_reversed + (1 << exponent) - 1;
        for (int32_t i = 0; i < (1 << exponent); ++i) {
            int32_t reversed = 0;
            for (int32_t bit = 0; bit < exponent; ++bit) reversed |= ((i >> bit) & 1) << (exponent - 1 - bit);
            table[i] = static_cast<uint16_t>(reversed);
        }
    }
}

void Transform::Forward(int32_t exponent, float* re, float* im) const
{
    const uint16_t* reversed = ReversedOrder(exponent);
    const int32_t size = 1 << exponent;
    for (int32_t i = 0; i < size; ++i) {
        const int32_t j = reversed[i];
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    ForwardFromReversed(exponent, re, im);
}

namespace {

// Stages 1 and 2 together over groups of four. Stage 1 and the first butterfly
// of stage 2 have the twiddle 1; the second butterfly of stage 2 has (cr, ci),
// the stage-2 twiddle, multiplied out as every other butterfly is.
inline void FirstTwoStages(int32_t size, float* re, float* im, float cr, float ci)
{
    const Float4 wr = Splat4(cr), wi = Splat4(ci);
    for (int32_t i = 0; i < size; i += 16) {
        // Four groups at a time, transposed so that each vector holds one
        // element of four groups.
        Float4 r0 = Load4(re + i), r1 = Load4(re + i + 4), r2 = Load4(re + i + 8), r3 = Load4(re + i + 12);
        Float4 m0 = Load4(im + i), m1 = Load4(im + i + 4), m2 = Load4(im + i + 8), m3 = Load4(im + i + 12);
        Transpose4(r0, r1, r2, r3);
        Transpose4(m0, m1, m2, m3);
        const Float4 br0 = r0 + r1, bm0 = m0 + m1;
        const Float4 br1 = r0 - r1, bm1 = m0 - m1;
        const Float4 br2 = r2 + r3, bm2 = m2 + m3;
        const Float4 br3 = r2 - r3, bm3 = m2 - m3;
        const Float4 qr = br3 * wr - bm3 * wi, qi = br3 * wi + bm3 * wr;
        r0 = br0 + br2;
        m0 = bm0 + bm2;
        r2 = br0 - br2;
        m2 = bm0 - bm2;
        r1 = br1 + qr;
        m1 = bm1 + qi;
        r3 = br1 - qr;
        m3 = bm1 - qi;
        Transpose4(r0, r1, r2, r3);
        Transpose4(m0, m1, m2, m3);
        Store4(re + i, r0);
        Store4(re + i + 4, r1);
        Store4(re + i + 8, r2);
        Store4(re + i + 12, r3);
        Store4(im + i, m0);
        Store4(im + i + 4, m1);
        Store4(im + i + 8, m2);
        Store4(im + i + 12, m3);
    }
}

inline void ScalarStages(int32_t exponent, float* re, float* im, const float* twiddle_re,
                         const float* twiddle_im)
{
    const int32_t size = 1 << exponent;
    for (int32_t half = 1; half < size; half *= 2) {
        for (int32_t block = 0; block < size; block += 2 * half) {
            for (int32_t j = 0; j < half; ++j) {
                const int32_t i = block + j;
                const int32_t ip = i + half;
                const float wr = twiddle_re[half + j];
                const float wi = twiddle_im[half + j];
                const float tr = re[ip] * wr - im[ip] * wi;
                const float ti = re[ip] * wi + im[ip] * wr;
                re[ip] = re[i] - tr;
                im[ip] = im[i] - ti;
                re[i] += tr;
                im[i] += ti;
            }
        }
    }
}

}  // namespace

namespace {

// One radix-2 stage over butterflies spanning `half` (4 or more).
inline void RadixTwoStage(int32_t size, int32_t half, float* re, float* im, const float* twiddle_re,
                          const float* twiddle_im)
{
    for (int32_t block = 0; block < size; block += 2 * half) {
        float* re0 = re + block;
        float* im0 = im + block;
        float* re1 = re0 + half;
        float* im1 = im0 + half;
        for (int32_t j = 0; j < half; j += 4) {
            const Float4 wr = Load4(twiddle_re + j);
            const Float4 wi = Load4(twiddle_im + j);
            const Float4 xr = Load4(re1 + j);
            const Float4 xi = Load4(im1 + j);
            const Float4 tr = xr * wr - xi * wi;
            const Float4 ti = xr * wi + xi * wr;
            const Float4 ar = Load4(re0 + j);
            const Float4 ai = Load4(im0 + j);
            Store4(re1 + j, ar - tr);
            Store4(im1 + j, ai - ti);
            Store4(re0 + j, ar + tr);
            Store4(im0 + j, ai + ti);
        }
    }
}

// Two radix-2 stages (spanning `half` and 2 `half`) in one pass over memory.
// Each group of four points j, j + h, j + 2h, j + 3h goes through both stages
// while it is in registers, every butterfly with its own table twiddle.
inline void RadixFourPass(int32_t size, int32_t half, float* re, float* im, const float* twiddle_re,
                          const float* twiddle_im)
{
    const float* t_re = twiddle_re + half;
    const float* t_im = twiddle_im + half;
    const float* u_re = twiddle_re + 2 * half;
    const float* u_im = twiddle_im + 2 * half;
    for (int32_t block = 0; block < size; block += 4 * half) {
        float* r0 = re + block;
        float* m0 = im + block;
        float* r1 = r0 + half;
        float* m1 = m0 + half;
        float* r2 = r1 + half;
        float* m2 = m1 + half;
        float* r3 = r2 + half;
        float* m3 = m2 + half;
        for (int32_t j = 0; j < half; j += 4) {
            const Float4 tr = Load4(t_re + j), ti = Load4(t_im + j);
            const Float4 x1r = Load4(r1 + j), x1i = Load4(m1 + j);
            const Float4 x3r = Load4(r3 + j), x3i = Load4(m3 + j);
            const Float4 p1r = x1r * tr - x1i * ti, p1i = x1r * ti + x1i * tr;
            const Float4 p3r = x3r * tr - x3i * ti, p3i = x3r * ti + x3i * tr;
            const Float4 x0r = Load4(r0 + j), x0i = Load4(m0 + j);
            const Float4 x2r = Load4(r2 + j), x2i = Load4(m2 + j);
            const Float4 a0r = x0r + p1r, a0i = x0i + p1i;
            const Float4 a1r = x0r - p1r, a1i = x0i - p1i;
            const Float4 a2r = x2r + p3r, a2i = x2i + p3i;
            const Float4 a3r = x2r - p3r, a3i = x2i - p3i;

            const Float4 ur = Load4(u_re + j), ui = Load4(u_im + j);
            const Float4 vr = Load4(u_re + half + j), vi = Load4(u_im + half + j);
            const Float4 q2r = a2r * ur - a2i * ui, q2i = a2r * ui + a2i * ur;
            const Float4 q3r = a3r * vr - a3i * vi, q3i = a3r * vi + a3i * vr;
            Store4(r0 + j, a0r + q2r);
            Store4(m0 + j, a0i + q2i);
            Store4(r2 + j, a0r - q2r);
            Store4(m2 + j, a0i - q2i);
            Store4(r1 + j, a1r + q3r);
            Store4(m1 + j, a1i + q3i);
            Store4(r3 + j, a1r - q3r);
            Store4(m3 + j, a1i - q3i);
        }
    }
}

}  // namespace

void Transform::ForwardFromReversed(int32_t exponent, float* re, float* im) const
{
    if (exponent < 4) {
        ScalarStages(exponent, re, im, m_twiddle_re, m_twiddle_im);
        return;
    }
    const int32_t size = 1 << exponent;
    FirstTwoStages(size, re, im, m_twiddle_re[3], m_twiddle_im[3]);
    int32_t half = 4;
    for (; 4 * half <= size; half *= 4) RadixFourPass(size, half, re, im, m_twiddle_re, m_twiddle_im);
    if (half < size) RadixTwoStage(size, half, re, im, m_twiddle_re + half, m_twiddle_im + half);
}

void ReferenceTransform::Init()
{
    for (int32_t l = 1; l < 20; ++l) StageTwiddle(1 << (l - 1), m_cos[l], m_sin[l]);
}

void ReferenceTransform::Forward(int32_t exponent, float* re, float* im) const
{
    const int32_t size = 1 << exponent;
    int32_t j = size / 2;
    for (int32_t i = 1; i < size - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int32_t k = size / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    for (int32_t l = 1; l <= exponent; ++l) {
        const int32_t le = 1 << l;
        const int32_t le2 = le / 2;
        float ur = 1.0f;
        float ui = 0.0f;
        const float wr = m_cos[l];
        const float wi = m_sin[l];
        for (int32_t jj = 0; jj < le2; ++jj) {
            for (int32_t i = jj; i < size; i += le) {
                const int32_t ip = i + le2;
                const float tr = re[ip] * ur - im[ip] * ui;
                const float ti = re[ip] * ui + im[ip] * ur;
                re[ip] = re[i] - tr;
                im[ip] = im[i] - ti;
                re[i] += tr;
                im[i] += ti;
            }
            const float next_ur = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = next_ur;
        }
    }
}

}  // namespace ruzoduru
