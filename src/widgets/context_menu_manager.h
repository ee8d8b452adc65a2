// The menus opened at the pointer. Each shows a QML menu in the router's overlay and completes
// with the id of the picked item, or nothing when the menu was dismissed.
#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>

class DialogHost;

// One known library as the menu names it; the caller knows how libraries are named.
struct LibraryMenuEntry {
    QString path;
    QString name;
};

class ContextMenuManager {
public:
    // The engine has no library pack export yet: the menu does not offer it until it has.
    static constexpr bool kOffersLibraryPackExport = false;

    // Ids: "switch:<path>" and "forget:<path>" per library, "create_new", "create_eagle",
    // "open_existing" and "export_library_pack". A library open here or in another window
    // (`currentPath`, `openPaths`) is marked and cannot be picked or forgotten; export needs a
    // current library. `position` is in the window's coordinates; `dialogs` the window's.
    static QCoro::Task<std::optional<QString>> showLibraryMenu(DialogHost &dialogs, QPointF position, std::optional<QString> currentPath,
                                                               QList<LibraryMenuEntry> libraries, QSet<QString> openPaths);

    // Ids: "files" and "folder", the imports this window offers. `position` is in the window's
    // coordinates.
    static QCoro::Task<std::optional<QString>> showImportMenu(DialogHost &dialogs, QPointF position);

    // The rows the library menu is given: one map {path, name, open} per library.
    static QVariantList libraryMenuRows(const std::optional<QString> &currentPath, const QList<LibraryMenuEntry> &libraries,
                                        const QSet<QString> &openPaths);
};
