// A folder of the library copied to disk: the folder and its subfolders as folders under the
// destination, each asset's original inside.
#pragma once

#include "store/library.h"

#include <filesystem>
#include <string>

namespace qe {

// Refuses a destination that is not an absolute, existing folder outside the library.
void checkExportDestination(const Library &lib, const std::filesystem::path &destination);

// A folder whose name is taken is numbered, never merged; a locked folder is refused. A file
// that fails does not stop the rest; the call then fails with the count and the first reason.
void exportFolderToDisk(Library &lib, const std::string &folderId, const std::filesystem::path &destination);

} // namespace qe
