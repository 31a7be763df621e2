// Kit assertions: a broken precondition of the host or the module ends the
// program after one line on the standard error stream:
//   Assertion failed: <expression>, file <source>, line <n>
#pragma once

[[noreturn]] void VorlaAssertFail(const char* expression, const char* file, int line);

// `text` is the expression as the message shows it, `file` the kit source name.
#define VORLA_ASSERT(condition, text, file)                      \
    do {                                                         \
        if (!(condition)) VorlaAssertFail(text, file, __LINE__); \
    } while (0)
