// A library that exports getModuleProperties but not makeModule.
#include "vorla_abi.h"
#include "vorla_export.h"

extern "C" VORLA_EXPORT int32_t VORLA_CDECL getModuleProperties(int32_t, ModuleProperties*) { return 0; }
