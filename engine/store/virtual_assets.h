// Assets that have no file of their own: a board's item and the derived assets (a region or a clip
// cut from another asset). Their paths start with the scheme below, and every operation on files
// (missing-file checks, the managed files, deletes, renames, encryption, packs) leaves such rows
// alone. SQL that lists files says the same with "file_path NOT LIKE 'quonta://%'".
#pragma once

#include <string>

namespace qe {

inline constexpr const char *kVirtualAssetScheme = "quonta://";

inline bool isVirtualAssetPath(const std::string &filePath)
{
    return filePath.rfind(kVirtualAssetScheme, 0) == 0;
}

} // namespace qe
