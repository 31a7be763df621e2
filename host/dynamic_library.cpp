#include "dynamic_library.h"

#include "host_error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vorla::host {

namespace {

#if defined(_WIN32)
std::string LastErrorText()
{
    const DWORD code = GetLastError();
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message + " (error " + std::to_string(code) + ")";
}
#endif

}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& path, [[maybe_unused]] SymbolBinding binding) : m_path(path)
{
#if defined(_WIN32)
    // No error dialog boxes for a file that is not a library.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    m_handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    const std::string error = m_handle == nullptr ? LastErrorText() : std::string();
    SetErrorMode(previous);
    if (m_handle == nullptr) throw HostError("cannot load module library '" + path + "': " + error);
#else
    m_handle = dlopen(path.c_str(), (binding == SymbolBinding::kAtLoad ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* error = dlerror();
        throw HostError("cannot load module library '" + path + "': " + (error != nullptr ? error : "unknown error"));
    }
#endif
}

DynamicLibrary::~DynamicLibrary()
{
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(m_handle));
#else
    dlclose(m_handle);
#endif
}

void* DynamicLibrary::Symbol(const char* name) const
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(m_handle), name));
#else
    return dlsym(m_handle, name);
#endif
}

}  // namespace vorla::host
