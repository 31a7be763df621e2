// A loaded dynamic library (dlopen on POSIX, LoadLibrary on Windows).
#pragma once

#include <string>

namespace vorla::host {

class DynamicLibrary {
public:
    // Loads `path`; throws HostError naming the file when it cannot be loaded.
    explicit DynamicLibrary(const std::string& path);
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
