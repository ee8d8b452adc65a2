/*
 * Builds three list models by handing the base template its roles and key reader. A role's
 * position fixes its number, Qt::UserRole + position, and the key decides which rows count as the
 * same when new ones arrive.
 */
#include "core/models/state_list_models.h"

#include <QFileInfo>

// The filter's text form is the row key, so a new count for the same filter changes its row in
// place.
FilterListModel::FilterListModel(QObject *parent)
    : ListModel<FilterWithCount>({{"key", [](const FilterWithCount &f) { return QVariant(f.filter.toString()); }},
                                  {"name", [](const FilterWithCount &f) { return QVariant(f.name); }},
                                  {"count", [](const FilterWithCount &f) { return QVariant(f.count); }},
                                  {"icon", [](const FilterWithCount &f) { return QVariant(f.icon); }}},
                                 [](const FilterWithCount &f) { return f.filter.toString(); }, parent)
{
}

// `childCount` counts the entries of `children` itself, not their descendants.
FolderListModel::FolderListModel(QObject *parent)
    : ListModel<FolderWithCount>({{"folderId", [](const FolderWithCount &f) { return QVariant(f.id); }},
                                  {"name", [](const FolderWithCount &f) { return QVariant(f.name); }},
                                  {"assetCount", [](const FolderWithCount &f) { return QVariant(f.assetCount); }},
                                  {"childCount", [](const FolderWithCount &f) { return QVariant(int(f.children.size())); }},
                                  {"locked", [](const FolderWithCount &f) { return QVariant(f.isLocked); }},
                                  {"pinned", [](const FolderWithCount &f) { return QVariant(f.isPinned); }}},
                                 [](const FolderWithCount &f) { return f.id; }, parent)
{
}

// completeBaseName() drops only the last suffix: "/a/my.photos.lib" shows as "my.photos".
LibraryPathListModel::LibraryPathListModel(QObject *parent)
    : ListModel<QString>({{"path", [](const QString &path) { return QVariant(path); }},
                          {"name", [](const QString &path) { return QVariant(QFileInfo(path).completeBaseName()); }}},
                         [](const QString &path) { return path; }, parent)
{
}
