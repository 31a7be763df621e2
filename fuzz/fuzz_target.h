// The module library a fuzzer drives, named by the build (VORLA_FUZZ_MODULE in
// VORLA_FUZZ_PLUGIN_DIR): loaded once; a fuzzer without its library stops at once.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "module_driver.h"

namespace vorla::fuzz {

inline const host::ModuleLibrary* LoadTargetOrAbort()
{
    const host::ModuleLibrary* library =
        reliability::LoadOnce(VORLA_FUZZ_PLUGIN_DIR, VORLA_FUZZ_MODULE, VORLA_PLUGIN_SUFFIX);
    if (library == nullptr) {
        std::fprintf(stderr, "module library %s is not built in %s\n", VORLA_FUZZ_MODULE, VORLA_FUZZ_PLUGIN_DIR);
        std::abort();
    }
    return library;
}

}  // namespace vorla::fuzz
