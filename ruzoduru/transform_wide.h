// The transform's passes eight lanes at a time, in AVX registers, for the
// processors that have them. They give the same bits as the four-lane form
// (every lane does the same single-precision operations); transform.cpp
// chooses between the two once, in Transform::Init.
#pragma once

#include <cstdint>

namespace ruzoduru {

// Whether this build has the eight-lane form and this processor (and its
// operating system) can run it.
bool WideLanesAvailable();

// Transform::Forward and ForwardFromReversed for exponents 6 to 12, with the
// transform's tables: `reversed` is the bit-reversal table of 2^(exponent - 3)
// entries, `scratch` two arrays of 2^exponent floats.
void WideForward(int32_t exponent, float* re, float* im, float* scratch_re, float* scratch_im, const uint16_t* reversed,
                 const float* twiddle_re, const float* twiddle_im);
void WideForwardFromReversed(int32_t exponent, float* re, float* im, const float* twiddle_re, const float* twiddle_im);

}  // namespace ruzoduru
