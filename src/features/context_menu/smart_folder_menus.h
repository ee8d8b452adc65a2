// The menu of a smart folder: the sidebar's smart folder and quick rows ask for one at the
// pointer; the picked id goes to `MenuActions::handleSmartFolderAction`. One per window, made in
// QML.
#pragma once

#include "menu_host.h"

#include <QCoroTask>
#include <QPointF>
#include <optional>

class SmartFolderMenus : public MenuHost {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SmartFolderMenus(QObject *parent = nullptr) : MenuHost(parent) {}

    // A secondary click on the smart folder `smartFolderId` at `position` (window coordinates);
    // `pinned` chooses the pin row's text.
    Q_INVOKABLE void showSmartFolderMenu(const QString &smartFolderId, QPointF position, bool pinned);
    // The same, awaitable (tests and the one above); answers the picked id.
    QCoro::Task<std::optional<QString>> smartFolderMenu(QString smartFolderId, QPointF position, bool pinned);

    MenuContext context() const { return hostContext(); }
};
