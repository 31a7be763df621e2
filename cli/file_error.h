// How vorla reports a problem with a file, and its exit codes.
#pragma once

#include <stdexcept>
#include <string>

namespace vorla::cli {

// Exit codes of the command-line program.
enum ExitCode : int {
    kExitOk = 0,
    kExitError = 1,           // a bad patch, or a failure while rendering or writing
    kExitUsage = 2,           // bad command-line arguments
    kExitMissingLibrary = 3,  // a patch names a module library that is not there
};

// A problem with a file: which file, where in it (a line and column, or a path
// such as `modules[1] "env" inputs."a"`), and what is wrong.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& file, const std::string& place, const std::string& problem, int exit_code = kExitError)
        : std::runtime_error(file + ": " + (place.empty() ? "" : place + ": ") + problem), m_exit_code(exit_code)
    {}
    int ExitCodeValue() const { return m_exit_code; }

private:
    int m_exit_code;
};

}  // namespace vorla::cli
