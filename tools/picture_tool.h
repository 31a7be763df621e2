// What the picture tools share: the module library found by name in the
// build's plugin folder, pins found by name, and a main() that writes the
// picture where the command line says.
//
//   <tool> [output.png]     (default: out/<tool>.png, relative to the current folder)
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "image.h"
#include "module_instance.h"

namespace vorla::tools {

// build/plugins/<module>.so (.dll on Windows).
std::string LibraryPath(const std::string& module);

// The index of the pin called `name`; throws HostError naming the pin when the
// module has none.
int32_t Pin(const host::ModuleInstance& module, const std::string& name);

// Writes `picture` as a PNG at `path`, making its folder first.
void SavePicture(const picture::Image& picture, const std::string& path);

// The whole of a tool's main(): `draw` makes the picture and saves it at the
// path it is given, and answers the line to print. Any failure is printed as
// "<name>: <what>" with exit code 1.
int PictureToolMain(int argc, char** argv, const std::string& name,
                    const std::function<std::string(const std::string& output)>& draw);

}  // namespace vorla::tools
