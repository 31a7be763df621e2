/*
 * Loads the library file, throws HostError naming the file if either required export is missing,
 * binds both exports, then asks the library to describe module index 0. The name, id and about
 * texts are copied into owned strings, and the flags and kit version are copied as they are.
 */
#include "module_library.h"

#include "host_error.h"

namespace vorla::host {

namespace {

// A null text pointer from the library becomes an empty string, so an unset name, id or about
// never reaches std::string as null.
std::string TextOrEmpty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

ModuleLibrary::ModuleLibrary(const std::string& path, SymbolBinding binding, LibraryCopy copy)
    : m_library(path, binding, copy)
{
    for (const char* name : {VORLA_EXPORT_GET_PROPERTIES, VORLA_EXPORT_MAKE_MODULE}) {
        if (m_library.Symbol(name) == nullptr)
            throw HostError("module library '" + path + "' does not export '" + name + "'");
    }
    m_get_properties = reinterpret_cast<VorlaGetModulePropertiesFn>(m_library.Symbol(VORLA_EXPORT_GET_PROPERTIES));
    m_make_module = reinterpret_cast<VorlaMakeModuleFn>(m_library.Symbol(VORLA_EXPORT_MAKE_MODULE));

    ModuleProperties properties{};
    // The properties start value-initialised, and any answer other than 1 counts as having no
    // module at index 0.
    if (m_get_properties(0, &properties) != 1)
        throw HostError("module library '" + path + "' describes no module at index 0");
    m_description.name = TextOrEmpty(properties.name);
    m_description.id = TextOrEmpty(properties.id);
    m_description.about = TextOrEmpty(properties.about);
    m_description.module_flags = properties.module_flags;
    m_description.panel_flags = properties.panel_flags;
    m_description.kit_version = properties.kit_version;
}

}  // namespace vorla::host
