// A loaded dynamic library (dlopen on POSIX, LoadLibrary on Windows).
#pragma once

#include <string>

namespace vorla::host {

// When the functions a library imports are bound to their definitions.
enum class SymbolBinding {
    kAtLoad,      // all at once while loading: a missing one fails the load
    kAtFirstCall  // each at its first call (POSIX; Windows always binds at load)
};

// Whether a load shares the library's globals with every other load of it.
enum class LibraryCopy {
    kShared,  // the usual load: one copy of the library per process, whoever loads it
    // A copy of its own, with its own globals, however often the file is loaded
    // (Linux: the file's bytes in an anonymous memory file, loaded from there;
    // nothing is written to disk).
    kPrivate
};

class DynamicLibrary {
public:
    // Loads `path`; throws HostError naming the file when it cannot be loaded
    // (or, for a private copy, copied: not supported on Windows).
    explicit DynamicLibrary(const std::string& path, SymbolBinding binding = SymbolBinding::kAtLoad,
                            LibraryCopy copy = LibraryCopy::kShared);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an exported symbol, or null when there is none.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }

private:
    // POSIX: loads the private copy of m_path; answers the handle.
    void* LoadPrivateCopy(int flags);

    std::string m_path;
    void* m_handle = nullptr;
    // A private copy: the memory file it was loaded from, open while the copy
    // is loaded (its name, /proc/self/fd/N, must not come to name another
    // file while the loader knows a library by it), else -1.
    [[maybe_unused]] int m_copy_fd = -1;  // (unused where modules are linked in)
};

}  // namespace vorla::host
