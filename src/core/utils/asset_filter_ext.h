// What a filter says about folders, and its label in the sidebar and the breadcrumb.
#pragma once

#include "core/folders/folder_with_count.h"
#include "engine_types_filters.h"

#include <optional>

namespace AssetFilterExt {

// The folder of a single-folder filter; nothing for every other filter.
std::optional<QString> folderId(const AssetFilter &filter);
// True for single-folder and multi-folder filters.
bool isFolderFilter(const AssetFilter &filter);

// The label of `filter`, or nothing for filters without one. `tagFilters` and `folders` are the
// loaded lists, or null while they load or failed.
std::optional<QString> label(const AssetFilter &filter, bool french, const QList<FilterWithCount> *tagFilters,
                             const QList<FolderWithCount> *folders);

QString fileTypeName(const QString &key, bool french);

} // namespace AssetFilterExt
