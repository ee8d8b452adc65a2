/*
 * Turns the engine's folder tree into sidebar nodes and offers search, counting and comparison on
 * the result. Building starts at the roots and copies each subtree recursively, joining in counts
 * and thumbnails by folder id, so one pass yields a tree that no longer depends on the engine's
 * objects.
 */
#include "core/folders/folder_with_count.h"

FolderWithCount FolderWithCount::from(const Folder &folder, const QHash<QString, qint64> &counts,
                                      const QHash<QString, QString> &thumbnails)
{
    FolderWithCount node;
    node.id = folder.id;
    node.name = folder.name;
    node.parentId = folder.parentId;
    node.icon = folder.icon;
    node.color = folder.color;
    node.description = folder.description;
    node.status = folder.status;
    node.isPinned = folder.isPinned;
    node.isLocked = folder.isLocked;
    node.securityLevel = folder.securityLevel;
    node.defaultViewMode = folder.defaultViewMode;
    node.defaultSortMode = folder.defaultSortMode;
    node.sortOrder = folder.sortOrder;
    node.createdAt = folder.createdAt;
    node.updatedAt = folder.updatedAt;
    node.children.reserve(folder.children.size());
    for (const Folder &child : folder.children)
        node.children.append(from(child, counts, thumbnails));
    // The folder's own entry, with no sum over its children: with counts A = 3 and B = 2, where B
    // lies in A, node A shows 3. A folder missing from the map gets 0, and one without a thumbnail
    // keeps an empty optional.
    node.assetCount = counts.value(folder.id, 0);
    if (auto it = thumbnails.constFind(folder.id); it != thumbnails.constEnd())
        node.latestThumbnail = *it;
    return node;
}

QList<FolderWithCount> FolderWithCount::buildTree(const QList<Folder> &tree, const QHash<QString, qint64> &counts,
                                                  const QHash<QString, QString> &thumbnails)
{
    QList<FolderWithCount> roots;
    for (const Folder &folder : tree) {
        // Subfolders are reached through their parent's children; taking one here as well would
        // show it twice.
        if (!folder.parentId)
            roots.append(from(folder, counts, thumbnails));
    }
    return roots;
}

const FolderWithCount *FolderWithCount::findInTree(const QList<FolderWithCount> &nodes, const QString &folderId)
{
    return findFolderInTree(nodes, folderId);
}

// Counts folders at every depth, not assets: a root with two children beside a lone root gives 4,
// and an empty list gives 0.
int FolderWithCount::countTotal(const QList<FolderWithCount> &nodes)
{
    int total = 0;
    for (const FolderWithCount &node : nodes)
        total += 1 + countTotal(node.children);
    return total;
}

bool operator==(const FolderWithCount &a, const FolderWithCount &b)
{
    // Covers every field, and the subtrees through `children`. A field added to the struct must be
    // added here too, or nodes that differ in it alone compare equal.
    return a.id == b.id && a.name == b.name && a.parentId == b.parentId && a.icon == b.icon && a.color == b.color
        && a.description == b.description && a.status == b.status && a.isPinned == b.isPinned && a.isLocked == b.isLocked
        && a.securityLevel == b.securityLevel && a.defaultViewMode == b.defaultViewMode
        && a.defaultSortMode == b.defaultSortMode && a.sortOrder == b.sortOrder && a.createdAt == b.createdAt
        && a.updatedAt == b.updatedAt && a.children == b.children && a.assetCount == b.assetCount
        && a.latestThumbnail == b.latestThumbnail;
}
