// Reading the output sections of a patch file: "audio", "plots" and "panels".
#pragma once

#include "json_reader.h"
#include "patch_file.h"

namespace vorla::cli {

// Reads the output sections of `root` into `file`, whose patch has its modules
// already. Every output file name may be written only once.
void ReadOutputs(const JsonReader& reader, const Json& root, PatchFile& file);

}  // namespace vorla::cli
