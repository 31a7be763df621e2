// DynamicLibrary for builds whose modules are linked in (static_modules.h): a
// "path" names a linked-in module (a folder and a suffix are ignored, so
// "plugins/ovenda.so" and "ovenda" both name ovenda), and its two exports are
// that module's entry points. Nothing is loaded, so every load shares the
// module's globals.
#include <cstring>

#include "dynamic_library.h"
#include "host_error.h"
#include "static_modules.h"

namespace vorla::host {

namespace {

// "dir/name.suffix" -> "name".
std::string_view ModuleName(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const size_t dot = path.find('.');
    return dot == std::string_view::npos ? path : path.substr(0, dot);
}

}  // namespace

const StaticModule* FindStaticModule(std::string_view name)
{
    for (const StaticModule& module : StaticModules())
        if (name == module.name) return &module;
    return nullptr;
}

DynamicLibrary::DynamicLibrary(const std::string& path, SymbolBinding, LibraryCopy copy) : m_path(path)
{
    if (copy == LibraryCopy::kPrivate)
        throw HostError("cannot load '" + path + "': a linked-in module has no private copy");
    const StaticModule* module = FindStaticModule(ModuleName(path));
    if (module == nullptr) throw HostError("cannot load '" + path + "': no module of that name is linked in");
    m_handle = const_cast<StaticModule*>(module);
}

DynamicLibrary::~DynamicLibrary() = default;

void* DynamicLibrary::Symbol(const char* name) const
{
    const auto* module = static_cast<const StaticModule*>(m_handle);
    if (std::strcmp(name, VORLA_EXPORT_GET_PROPERTIES) == 0) return reinterpret_cast<void*>(module->get_properties);
    if (std::strcmp(name, VORLA_EXPORT_MAKE_MODULE) == 0) return reinterpret_cast<void*>(module->make_module);
    return nullptr;
}

void* DynamicLibrary::LoadPrivateCopy(int) { return nullptr; }

}  // namespace vorla::host
