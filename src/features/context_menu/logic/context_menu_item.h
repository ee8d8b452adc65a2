// One row of a context menu, and the arithmetic that places a menu at the pointer. Pure values:
// the panel (QML) draws what these say, so placement and contents are tested without a window.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

struct ContextMenuItem {
    QString id;
    QString label;
    QString icon;           // a Material icon name
    QString iconColor;      // empty: the row's foreground colour
    QString textColor;      // empty: the row's foreground colour
    QString trailingIcon;   // empty: none
    QString trailingActionId;
    bool isDestructive = false;
    bool dividerBefore = false;
    QString sectionTitle;   // empty: none
    bool enabled = true;
    bool multiline = false;
    QList<ContextMenuItem> children; // non-empty: a submenu opener, never picked itself

    bool hasChildren() const { return !children.isEmpty(); }
    // The row as the panel reads it (children included).
    QVariantMap toVariant() const;
    friend bool operator==(const ContextMenuItem &, const ContextMenuItem &) = default;
};

QVariantList toVariantList(const QList<ContextMenuItem> &items);
// The ids of every row, children after their opener, for tests and logs.
QStringList menuIds(const QList<ContextMenuItem> &items);

// Keeps the rows whose id `available` holds (submenu openers whose children all went are dropped
// too); a section title of a dropped first row moves to the next row of its group that stays,
// and a divider likewise, so a group keeps its heading when its first action is not offered.
QList<ContextMenuItem> keepAvailable(const QList<ContextMenuItem> &items, const QSet<QString> &available);

// The headers a panel may show above its rows.
struct ContextMenuHeaders {
    bool asset = false;
    bool headerView = false;
    bool tag = false;
    bool tagHasDescription = false;
    bool tagHasParents = false;
};

// The height the panel is given before anything is measured.
double estimateMenuHeight(const QList<ContextMenuItem> &items, const ContextMenuHeaders &headers = {});
// A submenu's estimate: 34 per child whatever its lines.
double estimateSubmenuHeight(const QList<ContextMenuItem> &children);

enum class MenuCorner { topLeft, topRight, bottomLeft, bottomRight };

struct MenuPlacement {
    bool opensLeft = false;
    bool opensUp = false;
    double width = 300;
    double maxHeight = 0;
    // The pointer's corner of the panel (the entry animation grows from it).
    MenuCorner origin = MenuCorner::topLeft;
    double windowHeight = 0;
    // The panel's top-left for a panel of height `height` (its shown height, at most maxHeight):
    // at the pointer, moved up or down as far as it takes to lie inside the window.
    QPointF topLeft(QPointF position, double height) const;
    friend bool operator==(const MenuPlacement &, const MenuPlacement &) = default;
};

// The top of a panel `height` high placed at `top`, moved to lie 8 inside a window `windowHeight`
// high; a panel taller than that starts 8 below the window's top.
double keptInsideWindow(double top, double height, double windowHeight);

// A menu at `position` in a window of `window` size with an estimated height. It scrolls only
// when it is taller than the window.
MenuPlacement placeMenu(QSizeF window, QPointF position, double estimatedHeight);

struct SubmenuPlacement {
    bool opensLeft = false;
    bool opensUp = false;
    // The submenu's top-left for a panel of `width` by `height` beside `row`.
    QPointF topLeft(const QRectF &row, double width, double height) const;
    friend bool operator==(const SubmenuPlacement &, const SubmenuPlacement &) = default;
};

// A submenu beside the row `row` (window coordinates).
SubmenuPlacement placeSubmenu(QSizeF window, const QRectF &row, double estimatedHeight);
