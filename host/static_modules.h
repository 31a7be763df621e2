// The module libraries of a build that links them in (the WebAssembly engine):
// each module's two entry points under its own link name, found by the
// module's name in place of a file.
//
// Threading: the table is constant; read it from any thread.
#pragma once

#include <span>
#include <string_view>

#include "vorla_abi.h"

namespace vorla::host {

// One linked-in module library: its name (as a patch file names the library)
// and its getModuleProperties and makeModule.
struct StaticModule {
    const char* name;
    VorlaGetModulePropertiesFn get_properties;
    VorlaMakeModuleFn make_module;
};

// Every linked-in module, in the build's module order. Defined by the
// program that links the modules in (a table generated from the module list).
std::span<const StaticModule> StaticModules();

// The linked-in module called `name`, or null.
const StaticModule* FindStaticModule(std::string_view name);

}  // namespace vorla::host
