// `vorla info`: what a module library declares (description, pins, panel), as
// text for a terminal or as Markdown for the user documentation.
#pragma once

#include <string>

namespace vorla::cli {

// Describes the library at `path`; throws host::HostError when it cannot be loaded.
std::string DescribeLibrary(const std::string& path, bool markdown);

}  // namespace vorla::cli
