// A loaded dynamic library (dlopen on POSIX, LoadLibrary on Windows).
#pragma once

#include <string>

namespace vorla::host {

// When the functions a library imports are bound to their definitions.
enum class SymbolBinding {
    kAtLoad,      // all at once while loading: a missing one fails the load
    kAtFirstCall  // each at its first call (POSIX; Windows always binds at load)
};

class DynamicLibrary {
public:
    // Loads `path`; throws HostError naming the file when it cannot be loaded.
    explicit DynamicLibrary(const std::string& path, SymbolBinding binding = SymbolBinding::kAtLoad);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an exported symbol, or null when there is none.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    void* m_handle = nullptr;
};

}  // namespace vorla::host
