#include "dynamic_library.h"

#include "host_error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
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
#else
std::string ErrnoText() { return std::strerror(errno); }

// The name under which the loader opens the file behind descriptor `fd`.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Copies every byte of `source` into `copy`; false on a read or write error.
bool CopyBytes(int source, int copy)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(copy, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR) return false;
            if (put > 0) done += put;
        }
    }
}
#endif

}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& path, [[maybe_unused]] SymbolBinding binding,
                               [[maybe_unused]] LibraryCopy copy)
    : m_path(path)
{
#if defined(_WIN32)
    if (copy == LibraryCopy::kPrivate) throw HostError("cannot load a private copy of '" + path + "' on Windows");
    // No error dialog boxes for a file that is not a library.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    m_handle = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
    const std::string error = m_handle == nullptr ? LastErrorText() : std::string();
    SetErrorMode(previous);
    if (m_handle == nullptr) throw HostError("cannot load module library '" + path + "': " + error);
#else
    const int flags = (binding == SymbolBinding::kAtLoad ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL;
    m_handle = copy == LibraryCopy::kPrivate ? LoadPrivateCopy(flags) : dlopen(path.c_str(), flags);
    if (m_handle == nullptr) {
        if (m_copy_fd >= 0) close(m_copy_fd);
        const char* error = dlerror();
        throw HostError("cannot load module library '" + path + "': " + (error != nullptr ? error : "unknown error"));
    }
#endif
}

#if !defined(_WIN32)
void* DynamicLibrary::LoadPrivateCopy(int flags)
{
    // The loader takes a file it has loaded already (the same name, or the
    // same device and inode) for the loaded library; a new memory file is a
    // new inode, so the copy loads as a library of its own, with its own
    // globals and the same code.
    const int source = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) throw HostError("cannot read module library '" + m_path + "': " + ErrnoText());
    m_copy_fd = memfd_create("vorla-module", MFD_CLOEXEC);
    if (m_copy_fd < 0) {
        const std::string error = ErrnoText();
        close(source);
        throw HostError("cannot make a private copy of '" + m_path + "': " + error);
    }
    const bool copied = CopyBytes(source, m_copy_fd);
    const std::string error = copied ? std::string() : ErrnoText();
    close(source);
    if (!copied) {
        close(m_copy_fd);
        throw HostError("cannot copy module library '" + m_path + "': " + error);
    }
    // A library some other code loaded by a name like this one, and left
    // loaded after closing its descriptor, would be taken for the copy: this
    // copy takes another descriptor number then (the same memory file).
    std::vector<int> taken;
    for (int attempt = 0; attempt < 16; ++attempt) {
        void* other = dlopen(DescriptorPath(m_copy_fd).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (other == nullptr) break;
        dlclose(other);
        taken.push_back(m_copy_fd);
        m_copy_fd = dup(m_copy_fd);
        if (m_copy_fd < 0) break;
    }
    for (const int fd : taken) close(fd);
    if (m_copy_fd < 0) throw HostError("cannot name a private copy of '" + m_path + "': " + ErrnoText());
    return dlopen(DescriptorPath(m_copy_fd).c_str(), flags);
}
#endif

DynamicLibrary::~DynamicLibrary()
{
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(m_handle));
#else
    dlclose(m_handle);
    if (m_copy_fd >= 0) {
        // A copy the loader keeps (a library marked not to be unloaded) keeps
        // its descriptor, so that its name never stands for another file.
        void* kept = dlopen(DescriptorPath(m_copy_fd).c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (kept != nullptr) dlclose(kept);
        else close(m_copy_fd);
    }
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
