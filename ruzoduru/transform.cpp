#include "transform.h"

#include <cmath>
#include <utility>

#include "float4.h"
#include "transform_passes.h"
#include "transform_wide.h"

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

// The plain stages one butterfly at a time, for the smallest sizes. From 16
// points on, the products with the exact twiddle 1 of stages 1 and 2 are left
// out as in the passes for larger sizes.
void ScalarStages(int32_t exponent, float* re, float* im, const float* twiddle_re, const float* twiddle_im)
{
    const bool skip_unit = exponent >= 4;
    const int32_t size = 1 << exponent;
    for (int32_t half = 1; half < size; half *= 2) {
        for (int32_t block = 0; block < size; block += 2 * half) {
            for (int32_t j = 0; j < half; ++j) {
                const int32_t i = block + j;
                const int32_t ip = i + half;
                const float wr = twiddle_re[half + j];
                const float wi = twiddle_im[half + j];
                float tr = re[ip], ti = im[ip];
                if (!(skip_unit && half <= 2 && j == 0)) {
                    tr = re[ip] * wr - im[ip] * wi;
                    ti = re[ip] * wi + im[ip] * wr;
                }
                re[ip] = re[i] - tr;
                im[ip] = im[i] - ti;
                re[i] += tr;
                im[i] += ti;
            }
        }
    }
}

}  // namespace

void Transform::Init(bool allow_wide)
{
    m_wide = allow_wide && WideLanesAvailable();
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

void Transform::Forward(int32_t exponent, float* re, float* im)
{
    if (exponent < 6) {
        const uint16_t* reversed = ReversedOrder(exponent);
        for (int32_t i = 0; i < (1 << exponent); ++i) {
            const int32_t j = reversed[i];
            if (i < j) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
        }
        ScalarStages(exponent, re, im, m_twiddle_re, m_twiddle_im);
        return;
    }
    // The first pass permutes on its way into the scratch arrays; the next
    // pass brings the data back.
    if (m_wide) {
        WideForward(exponent, re, im, m_scratch_re, m_scratch_im, ReversedOrder(exponent - 3), m_twiddle_re,
                    m_twiddle_im);
        return;
    }
    passes::FirstPass<Lanes4, true>(1 << exponent, re, im, m_scratch_re, m_scratch_im, ReversedOrder(exponent - 3),
                                    passes::MakeFirstTwiddles<Lanes4>(m_twiddle_re, m_twiddle_im));
    passes::LaterStages<Lanes4>(exponent, m_scratch_re, m_scratch_im, re, im, m_twiddle_re, m_twiddle_im);
}

void Transform::ForwardFromReversed(int32_t exponent, float* re, float* im) const
{
    if (exponent < 6) {
        ScalarStages(exponent, re, im, m_twiddle_re, m_twiddle_im);
        return;
    }
    if (m_wide) {
        WideForwardFromReversed(exponent, re, im, m_twiddle_re, m_twiddle_im);
        return;
    }
    passes::FirstPass<Lanes4, false>(1 << exponent, re, im, re, im, nullptr,
                                     passes::MakeFirstTwiddles<Lanes4>(m_twiddle_re, m_twiddle_im));
    passes::LaterStages<Lanes4>(exponent, re, im, re, im, m_twiddle_re, m_twiddle_im);
}

}  // namespace ruzoduru
