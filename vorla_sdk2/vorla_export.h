// Marks the two functions a module library exports; everything else stays hidden.
#pragma once

#if defined(_WIN32)
#define VORLA_EXPORT __declspec(dllexport)
#else
#define VORLA_EXPORT __attribute__((visibility("default")))
#endif
