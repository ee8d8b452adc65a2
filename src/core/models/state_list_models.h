// The lists the window's views show from the shared state, as typed QML models: the sidebar's
// filter lists, the folder tree's top level and the known libraries.
#pragma once

#include "core/folders/folder_with_count.h"
#include "core/models/list_model.h"
#include "engine_types_filters.h"

#include <QtQml/qqmlregistration.h>

// A sidebar filter list (the main filters, the tag filters).
class FilterListModel : public ListModel<FilterWithCount> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application scope")

public:
    explicit FilterListModel(QObject *parent = nullptr);
};

// The folders at the top of the tree, each with its count and its number of subfolders.
class FolderListModel : public ListModel<FolderWithCount> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application scope")

public:
    explicit FolderListModel(QObject *parent = nullptr);
};

// The libraries this installation knows, by path.
class LibraryPathListModel : public ListModel<QString> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application scope")

public:
    explicit LibraryPathListModel(QObject *parent = nullptr);
};
