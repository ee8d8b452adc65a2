// The menu of one tag (a tag of a tag group's page, the grid's header while it shows one tag's
// assets): the view asks for it at the pointer and the picked id goes to
// `MenuActions::handleTagAction`. One per window, made in QML.
#pragma once

#include "menu_host.h"

#include <QCoroTask>
#include <QPointF>
#include <optional>

class TagMenus : public MenuHost {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TagMenus(QObject *parent = nullptr) : MenuHost(parent) {}

    // A secondary click on the tag `tagId` at `position` (window coordinates).
    Q_INVOKABLE void showTagMenu(const QString &tagId, QPointF position);
    // The same, awaitable (tests and the one above); answers the picked id.
    QCoro::Task<std::optional<QString>> tagMenu(QString tagId, QPointF position);

    MenuContext context() const { return hostContext(); }
};
