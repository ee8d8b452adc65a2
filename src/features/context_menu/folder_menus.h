// The menus of a folder: the sidebar's tree rows (and, later, folder cards and pinned rows) ask
// for one at the pointer; the picked id goes to `MenuActions::handleFolderAction`, or back to the
// view when it is one of the view's own (new folders, rename, move, expansion, order). One per
// window, made in QML.
#pragma once

#include "menu_context.h"
#include "menu_host.h"
#include "widgets/qml_dialog.h"

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;

class FolderMenus : public MenuHost {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FolderMenus(QObject *parent = nullptr) : MenuHost(parent) {}

    // A secondary click on a folder's row at `position` (window coordinates); `expanded` is the
    // row's state. `viewAction(id, folderId)` carries out the view's own ids; without it those
    // rows are not offered.
    Q_INVOKABLE void showFolderMenu(const QString &folderId, QPointF position, bool expanded, const QJSValue &viewAction);

    using ViewAction = std::function<void(const QString &id, const QString &folderId)>;
    // The same, awaitable (tests and the one above); answers the picked id.
    QCoro::Task<std::optional<QString>> folderMenu(QString folderId, QPointF position, bool expanded, ViewAction viewAction);

    // The ids a view of the tree carries out itself.
    static const QSet<QString> &viewActions();

    MenuContext context() const { return hostContext(); }
};
