/*
 * Collects the queries of a smart folder's ancestors by following parent ids upward, then lists
 * them root first with the folder's own query last.
 */
#include "core/smart_folders/smart_folder_queries.h"

#include <QHash>

namespace SmartFolderQueries {

QList<SmartFolderQuery> underParent(const std::optional<QString> &parentId, QSet<QString> visited,
                                    const QList<SmartFolder> &all, const SmartFolderQuery &own)
{
    QList<SmartFolderQuery> queries;
    if (parentId && !all.isEmpty()) {
        // A later folder with the same id replaces an earlier one.
        QHash<QString, const SmartFolder *> byId;
        for (const SmartFolder &f : all)
            byId.insert(f.id, &f);
        QList<const SmartFolder *> ancestors;
        std::optional<QString> cursor = parentId;
        // The visited set ends the walk on a parent cycle: if A and B are each other's parent,
        // effective(A) starts with A visited, collects B, stops at A and answers B's query, then
        // A's.
        while (cursor && !visited.contains(*cursor)) {
            visited.insert(*cursor);
            const SmartFolder *found = byId.value(*cursor);
            if (!found)
                break;
            ancestors.append(found);
            cursor = found->parentId;
        }
        // Ancestors were gathered nearest first, hence the reverse walk.
        for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it)
            queries.append((*it)->query);
    }
    queries.append(own);
    return queries;
}

QList<SmartFolderQuery> effective(const SmartFolder &folder, const QList<SmartFolder> &all)
{
    return underParent(folder.parentId, {folder.id}, all, folder.query);
}

} // namespace SmartFolderQueries
