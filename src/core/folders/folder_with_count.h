// A node of the sidebar's folder tree: the folder's own fields, its subtree, its asset count and
// the asset whose thumbnail stands for it.
#pragma once

#include "engine_types_folders.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The node with `folderId` in a folder tree (engine folders or sidebar nodes), depth first,
// each node before its children; null when the tree has none.
template <typename Node>
const Node *findFolderInTree(const QList<Node> &nodes, const QString &folderId)
{
    for (const Node &node : nodes) {
        if (node.id == folderId)
            return &node;
        if (const Node *found = findFolderInTree(node.children, folderId))
            return found;
    }
    return nullptr;
}

struct FolderWithCount {
    QString id;
    QString name;
    std::optional<QString> parentId;
    std::optional<QString> icon;
    std::optional<qint64> color;
    std::optional<QString> description;
    QString status;
    bool isPinned = false;
    bool isLocked = false;
    std::optional<QString> securityLevel;
    std::optional<QString> defaultViewMode;
    std::optional<QString> defaultSortMode;
    qint32 sortOrder = 0;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    QList<FolderWithCount> children;
    qint64 assetCount = 0;
    std::optional<QString> latestThumbnail;

    // The node of `folder` and its subtree, counts and thumbnails looked up by folder id.
    static FolderWithCount from(const Folder &folder, const QHash<QString, qint64> &counts,
                                const QHash<QString, QString> &thumbnails);
    // Roots are the folders without a parent, in the engine's order.
    static QList<FolderWithCount> buildTree(const QList<Folder> &tree, const QHash<QString, qint64> &counts,
                                            const QHash<QString, QString> &thumbnails);
    // Depth first, each node before its children, a child's whole subtree before the next child.
    static const FolderWithCount *findInTree(const QList<FolderWithCount> &nodes, const QString &folderId);
    static int countTotal(const QList<FolderWithCount> &nodes);

};

// Defined out of line: the node holds a list of itself.
bool operator==(const FolderWithCount &a, const FolderWithCount &b);
inline bool operator!=(const FolderWithCount &a, const FolderWithCount &b) { return !(a == b); }
