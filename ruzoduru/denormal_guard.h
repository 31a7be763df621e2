// Flushes subnormal floats to zero for the lifetime of the guard and restores
// the caller's floating-point mode afterwards, so that a filter ringing out
// towards silence never runs on slow subnormal arithmetic. Results differ only
// where they would have been subnormal. A no-op where the target has no SSE
// control register.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <xmmintrin.h>
#define RUZODURU_HAS_MXCSR 1
#endif

namespace ruzoduru {

class DenormalGuard {
public:
#if defined(RUZODURU_HAS_MXCSR)
    DenormalGuard() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | kFlushToZero | kDenormalsAreZero); }
    ~DenormalGuard() { _mm_setcsr(m_saved); }
#else
    // Nothing to set; provided (not defaulted) so that a guard declared for its
    // lifetime alone does not read as an unused variable.
    DenormalGuard() {}
#endif
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
#if defined(RUZODURU_HAS_MXCSR)
    static constexpr unsigned int kFlushToZero = 0x8000;
    static constexpr unsigned int kDenormalsAreZero = 0x0040;
    unsigned int m_saved;
#endif
};

}  // namespace ruzoduru
