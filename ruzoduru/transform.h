// In-place forward transform of 2^m complex values (m = 0 to 12) held as two
// float arrays, unscaled, with kernel e^(-2 pi i k n / N):
//   X[k] = sum over n of x[n] e^(-2 pi i k n / N).
//
// Transform is the one the voice runs once per hop: stage twiddles are tables
// computed once, and the stages run three to a pass over memory (the eight
// points of a radix-8 block stay in registers), four lanes at a time (see
// transform_passes.h). Forward's first pass reads natural order and writes its
// groups of eight to their bit-reversed places, so the permutation costs no
// pass of its own; a caller that scatters its input straight into bit-reversed
// order (ReversedOrder) runs ForwardFromReversed, all in place. The arrays
// need no particular alignment.
//
// Transform agrees to the bit with the plain radix-2 decimation-in-time form
// that advances one twiddle per stage by complex multiplication: its tables hold
// exactly the twiddles that advance reaches, and every butterfly does the same
// single-precision operations.
#pragma once

#include <cstdint>

namespace ruzoduru {

constexpr int32_t kMaxTransformExponent = 12;
constexpr int32_t kMaxTransformSize = 1 << kMaxTransformExponent;

class Transform {
public:
    // Fills the twiddle and permutation tables, and chooses the eight-lane
    // passes where the processor has them (and `allow_wide`): the results are
    // the same either way.
    void Init(bool allow_wide = true);

    // Natural order in, natural order out.
    void Forward(int32_t exponent, float* re, float* im);
    // Input already in bit-reversed order, output in natural order.
    void ForwardFromReversed(int32_t exponent, float* re, float* im) const;
    // reversed[k] is where element k of a natural-order input belongs.
    const uint16_t* ReversedOrder(int32_t exponent) const { return m_reversed + (1 << exponent) - 1; }

private:
    // Twiddles of the stage whose butterflies span `half` (1, 2, 4, ...):
    // entries half to 2 half - 1, e^(-i pi j / half) for j below half, as the
    // plain form reaches them by repeated multiplication.
    alignas(16) float m_twiddle_re[kMaxTransformSize] = {};
    alignas(16) float m_twiddle_im[kMaxTransformSize] = {};
    // Bit-reversal tables of every size, the table of size 2^m at 2^m - 1.
    uint16_t m_reversed[2 * kMaxTransformSize - 1] = {};
    bool m_wide = false;
    // Forward's first pass writes here and its second pass reads from here.
    alignas(16) float m_scratch_re[kMaxTransformSize] = {};
    alignas(16) float m_scratch_im[kMaxTransformSize] = {};
};

}  // namespace ruzoduru
