// VorlaModuleDefinition: what a deliverable tells the kit about itself, once.
//
// The kit's two exports answer from it: getModuleProperties with the
// description, makeModule by creating the module class (type 1) or the panel
// class (type 2, null for a module without a panel). A deliverable defines it
// at the end of its module.cpp:
//
//     const VorlaModuleDefinition kVorlaModuleDefinition = VorlaDefineModule<mymodule::Module>({
//         "mymodule", "zn mymodule", "mymodule by the Vorla module team\n", 0x12345678u});
//
// and, with a panel class, VorlaDefineModule<mymodule::Module, mymodule::GuiModule>(...).
#pragma once

#include <cstdint>
#include <new>

#include "vorla_abi.h"

class VorlaModule_base;

// The module's texts and the magic of its records.
struct VorlaModuleDescription {
    const char* name;
    const char* id;
    const char* about;
    uint32_t magic;             // ModuleRecord.magic
    bool writes_flags = false;  // whether module_flags and panel_flags are written
    int32_t module_flags = 0;
    int32_t panel_flags = 0;
};

struct VorlaModuleDefinition {
    VorlaModuleDescription description;
    // A new module object, or null when it cannot be created.
    VorlaModule_base* (*create_module)(VorlaHostCallback callback, void* host_value);
    // A new panel object's record, or null (always, for a module without a panel).
    GuiRecord* (*create_panel)(VorlaHostCallback callback, void* host_value);
};

// Each deliverable defines this, with VorlaDefineModule.
extern const VorlaModuleDefinition kVorlaModuleDefinition;

// The panel class of a module that has none.
struct VorlaNoPanel;

namespace vorla_detail {
template <class M>
VorlaModule_base* CreateModule(VorlaHostCallback callback, void* host_value)
{
    return new (std::nothrow) M(callback, host_value);
}
template <class P>
GuiRecord* CreatePanel(VorlaHostCallback callback, void* host_value)
{
    P* const panel = new (std::nothrow) P(callback, host_value);
    return panel != nullptr ? panel->Record() : nullptr;
}
template <>
inline GuiRecord* CreatePanel<VorlaNoPanel>(VorlaHostCallback, void*)
{
    return nullptr;
}
}  // namespace vorla_detail

// The definition of a deliverable whose module class is M (derived from
// VorlaModule_base) and whose panel class is P (derived from VorlaGUI_base);
// both are constructed with the host callback and the host value.
template <class M, class P = VorlaNoPanel>
constexpr VorlaModuleDefinition VorlaDefineModule(const VorlaModuleDescription& description)
{
    return {description, &vorla_detail::CreateModule<M>, &vorla_detail::CreatePanel<P>};
}
