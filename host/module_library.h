// A module library as the host sees it: the file, its two exports and the
// module description it gives for index 0.
#pragma once

#include <cstdint>
#include <string>

#include "dynamic_library.h"
#include "vorla_abi.h"

namespace vorla::host {

// The description a library gives through getModuleProperties(0, ...).
struct ModuleDescription {
    std::string name;
    std::string id;
    std::string about;
    int32_t module_flags = 0;
    int32_t panel_flags = 0;
    int32_t kit_version = 0;
};

class ModuleLibrary {
public:
    // Loads the library and reads its description. Throws HostError naming the
    // file and, where one is missing, the export. A plug-in loaded into another
    // host binds at first call, so that a function the library imports from the
    // host process (the panels' pixel call) need not exist until it is called.
    // A private copy shares no global of the library with any other load of
    // it (dynamic_library.h).
    explicit ModuleLibrary(const std::string& path, SymbolBinding binding = SymbolBinding::kAtLoad,
                           LibraryCopy copy = LibraryCopy::kShared);

    const std::string& Path() const { return m_library.Path(); }
    const ModuleDescription& Description() const { return m_description; }
    // Any other exported symbol, or null.
    void* Symbol(const char* name) const { return m_library.Symbol(name); }

    // The raw exports, for hosts and tests that drive them directly.
    int32_t GetModuleProperties(int32_t index, ModuleProperties* properties) const
    {
        return m_get_properties(index, properties);
    }
    void* MakeModule(int32_t index, int32_t type, VorlaHostCallback callback, void* host_value) const
    {
        return m_make_module(index, type, callback, host_value);
    }

private:
    DynamicLibrary m_library;
    VorlaGetModulePropertiesFn m_get_properties = nullptr;
    VorlaMakeModuleFn m_make_module = nullptr;
    ModuleDescription m_description;
};

}  // namespace vorla::host
