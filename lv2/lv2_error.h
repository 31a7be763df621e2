// The exception type of the LV2 code: a plug-in that cannot be made, or a
// description that cannot be written, reported with a message that says why.
// (Failures inside the substitute host library stay host::HostError.)
#pragma once

#include <stdexcept>
#include <string>

namespace vorla::lv2 {

class Lv2Error : public std::runtime_error {
public:
    explicit Lv2Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vorla::lv2
