// Pieces of death-test regular expressions that mean the same on every
// platform: GoogleTest uses POSIX expressions on Linux but its own simple ones
// on Windows, which know \d but no bracket expressions.
#pragma once

#include <gtest/gtest.h>

#if GTEST_USES_SIMPLE_RE
#define VORLA_RE_DIGITS "\\d+"
#else
#define VORLA_RE_DIGITS "[0-9]+"
#endif
