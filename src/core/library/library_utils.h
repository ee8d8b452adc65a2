// How a library is named on screen.
#pragma once

#include <QString>

namespace LibraryUtils {
// "…/Photos.quonta" → "Photos"; "my.archive.quonta" → "Archive"; an empty path → "No Library".
QString beautifyName(const QString &libraryPath);
// A library folder's name: ".quonta" appended unless the name already ends with it.
QString withLibraryExtension(const QString &name);
} // namespace LibraryUtils
