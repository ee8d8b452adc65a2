// Small reads of library tables that import and the HTTP API need and the store does not
// offer as functions of its own.
#pragma once

#include "store/library.h"

#include <optional>
#include <set>
#include <string>

namespace qe {

struct FolderProtection {
    bool exists = false;
    bool isLocked = false;
    std::optional<std::string> securityLevel;
    // "fast_header" and "full_encryption" keep the folder's files encrypted on disk.
    bool encryptsFiles() const { return securityLevel && *securityLevel != "none" && *securityLevel != "ui_only"; }
};
FolderProtection readFolderProtection(Library &lib, const std::string &folderId);

// Library-relative paths of every managed asset file, trashed ones included.
std::set<std::string> readManagedFilePaths(Library &lib);

} // namespace qe
