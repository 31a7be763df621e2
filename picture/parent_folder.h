// The folder an output file goes in, made before the file is written: for
// the pictures, animations and sound files the tools and vorla write.
#pragma once

#include <string>

namespace vorla::picture {

// Makes the folders of `path` that are missing. A folder that cannot be made
// is left for the write itself to report, naming the file.
void MakeParentFolder(const std::string& path);

}  // namespace vorla::picture
