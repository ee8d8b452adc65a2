// The query list a smart folder stands for: its ancestors' queries, the top-most first, then its
// own. The sidebar counts, the editor's preview and the grid's load all send this list.
#pragma once

#include "engine_types_smart_folders.h"

#include <QList>
#include <QSet>
#include <optional>

namespace SmartFolderQueries {

// Walks up from `parentId` (an id already in `visited`, or one no folder has, ends the walk) and
// answers the ancestors' queries, root-most first, followed by `own`.
QList<SmartFolderQuery> underParent(const std::optional<QString> &parentId, QSet<QString> visited,
                                    const QList<SmartFolder> &all, const SmartFolderQuery &own);

// The effective query list of `folder` among `all`.
QList<SmartFolderQuery> effective(const SmartFolder &folder, const QList<SmartFolder> &all);

} // namespace SmartFolderQueries
