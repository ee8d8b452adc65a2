// What the merge dialog shows: the other library chosen as source, its assets with the chosen
// ones, and how the last step went. Every change makes a new value.
#pragma once

#include "engine_types_transfer.h"

#include <QList>
#include <QString>
#include <optional>

struct LibraryMergeState {
    std::optional<QString> sourceLibraryPath;
    bool isLoading = false;        // a merge or an import runs
    bool isQueryingAssets = false; // the source's assets are being listed
    QList<Asset> sourceAssets;     // in the engine's order
    // A set that keeps the order the ids were chosen in; the import sends them in that order.
    QList<QString> selectedAssetIds;
    std::optional<CrossImportReport> report;
    std::optional<QString> errorMessage;

    bool operator==(const LibraryMergeState &) const = default;
};

namespace LibraryMerge {
// The database file and the asset files folder inside a library folder.
QString databasePath(const QString &libraryFolder);
QString assetsPath(const QString &libraryFolder);
// "1023 B", "1.0 KB", "1.5 KB", "1.0 MB"; megabytes are the largest unit.
QString formatSize(qint64 bytes);
} // namespace LibraryMerge
