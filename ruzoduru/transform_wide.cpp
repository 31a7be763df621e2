// The eight-lane form of the transform passes. The build compiles this file
// for AVX on x86 with GCC or Clang (RUZODURU_WIDE_LANES); elsewhere, and in
// the portable build, it only reports that the form is missing.
#include "transform_wide.h"

#if defined(RUZODURU_WIDE_LANES) && !defined(RUZODURU_PORTABLE)

#include "float8.h"
#include "transform_passes.h"

namespace ruzoduru {

bool WideLanesAvailable()
{
    // Checks the processor and that the operating system saves the AVX
    // registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

void WideForward(int32_t exponent, float* re, float* im, float* scratch_re, float* scratch_im, const uint16_t* reversed,
                 const float* twiddle_re, const float* twiddle_im)
{
    passes::FirstPass<Lanes8, true>(1 << exponent, re, im, scratch_re, scratch_im, reversed,
                                    passes::MakeFirstTwiddles<Lanes8>(twiddle_re, twiddle_im));
    passes::LaterStages<Lanes8>(exponent, scratch_re, scratch_im, re, im, twiddle_re, twiddle_im);
}

void WideForwardFromReversed(int32_t exponent, float* re, float* im, const float* twiddle_re, const float* twiddle_im)
{
    passes::FirstPass<Lanes8, false>(1 << exponent, re, im, re, im, nullptr,
                                     passes::MakeFirstTwiddles<Lanes8>(twiddle_re, twiddle_im));
    passes::LaterStages<Lanes8>(exponent, re, im, re, im, twiddle_re, twiddle_im);
}

}  // namespace ruzoduru

#else

namespace ruzoduru {

bool WideLanesAvailable() { return false; }

void WideForward(int32_t, float*, float*, float*, float*, const uint16_t*, const float*, const float*) {}

void WideForwardFromReversed(int32_t, float*, float*, const float*, const float*) {}

}  // namespace ruzoduru

#endif
