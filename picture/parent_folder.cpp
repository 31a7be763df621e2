/*
 * Creates the missing folders above an output path. Errors are swallowed through the error_code
 * overload, so the later write reports them.
 */
#include "parent_folder.h"

#include <filesystem>
#include <system_error>

namespace vorla::picture {

void MakeParentFolder(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
}

}  // namespace vorla::picture
