/*
 * Reports a failed kit assertion as one line on standard error, flushes it, then aborts.
 */
#include "vorla_assert.h"

#include <cstdio>
#include <cstdlib>

void VorlaAssertFail(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}
