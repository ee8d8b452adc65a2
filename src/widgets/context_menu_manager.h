// The menus opened at the pointer. Each shows a QML menu in the router's overlay and completes
// with the id of the picked item, or nothing when the menu was dismissed.
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "context_menu_item.h"

class DialogHost;

// The band above a menu's rows for one asset: its picture, file name and type and size badge.
struct ContextMenuAssetHeader {
    QString assetId;
    QString name;
    QString badge;
    QString thumbnailPath; // the asset's picture (a path or an address); empty: the type's tile
    QString filePath;
    QString mimeType;
    QVariantMap toVariant() const;
};

// The band above a tag's rows: its picture (the asset `coverAssetId` names, looked up by the
// panel), name and star, colour dot and asset count, description and parents' names.
struct ContextMenuTagHeader {
    QString tagId;
    QString name;
    bool starred = false;
    QString color;        // "#aarrggbb" resolved for the current theme; empty: no dot
    QString countText;    // in the window's language
    QString description;  // empty: no line
    QStringList parentNames;
    QString coverAssetId; // empty: the tag icon
    QObject *scope = nullptr; // the window's, for the picture
    QVariantMap toVariant() const;
};

// One known library as the menu names it; the caller knows how libraries are named.
struct LibraryMenuEntry {
    QString path;
    QString name;
};

class ContextMenuManager {
public:
    // Ids: "switch:<path>" and "forget:<path>" per library, "create_new", "create_eagle",
    // "open_existing" and "export_library_pack". A library open here or in another window
    // (`currentPath`, `openPaths`) is marked and cannot be picked or forgotten; export needs a
    // current library. `position` is in the window's coordinates; `dialogs` the window's.
    static QCoro::Task<std::optional<QString>> showLibraryMenu(DialogHost &dialogs, QPointF position, std::optional<QString> currentPath,
                                                               QList<LibraryMenuEntry> libraries, QSet<QString> openPaths);

    // Ids: "files" and "folder", the imports this window offers. `position` is in the window's
    // coordinates.
    static QCoro::Task<std::optional<QString>> showImportMenu(DialogHost &dialogs, QPointF position);

    // The menu frame: `items` at `position` (the window's coordinates) in the window's overlay,
    // with an asset or a tag header when given. The menu open before it, if any, is closed first (it
    // answers nothing). Completes once with the picked id (a row's or a trailing icon's), or
    // nothing when it was closed without a pick.
    static QCoro::Task<std::optional<QString>> showMenu(DialogHost &dialogs, QPointF position, QList<ContextMenuItem> items,
                                                        std::optional<ContextMenuAssetHeader> asset = std::nullopt,
                                                        std::optional<ContextMenuTagHeader> tag = std::nullopt);
    // Closes the open menu of these dialogs, if any, without a pick.
    static void dismiss(DialogHost &dialogs);

    // The rows the library menu is given: one map {path, name, open} per library.
    static QVariantList libraryMenuRows(const std::optional<QString> &currentPath, const QList<LibraryMenuEntry> &libraries,
                                        const QSet<QString> &openPaths);
};
