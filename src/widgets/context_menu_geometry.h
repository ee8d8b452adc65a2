// Where a context menu and its submenus go, for the QML panel: the arithmetic of
// context_menu_item.h behind a stateless QML singleton.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class ContextMenuGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // {x, y (the panel's top-left for a panel `estimatedHeight` high, inside the window), opensLeft,
    // opensUp, width, maxHeight, originX, originY (0 or 1: the pointer's corner)}.
    Q_INVOKABLE QVariantMap placeMenu(double windowWidth, double windowHeight, double x, double y, double estimatedHeight) const;
    // {x, y} of a submenu panel of `width` by `height` beside the row (window coordinates), inside
    // the window.
    Q_INVOKABLE QVariantMap placeSubmenu(double windowWidth, double windowHeight, double rowX, double rowY, double rowWidth,
                                         double rowHeight, double estimatedHeight, double width, double height) const;
};
