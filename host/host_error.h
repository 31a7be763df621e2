// The one exception type of the substitute host: every failure to load, create or
// drive a module library is reported with a message that names the file.
#pragma once

#include <stdexcept>
#include <string>

namespace vorla::host {

class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vorla::host
