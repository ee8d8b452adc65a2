/*
 * Passes plain numbers from QML to the placement functions and packs their results into maps with
 * string keys. The leading :: picks the free functions; without it the calls would resolve to the
 * members of the same name.
 */
#include "widgets/context_menu_geometry.h"

#include "context_menu_item.h"

QVariantMap ContextMenuGeometry::placeMenu(double windowWidth, double windowHeight, double x, double y, double estimatedHeight) const
{
    const MenuPlacement placed = ::placeMenu(QSizeF(windowWidth, windowHeight), QPointF(x, y), estimatedHeight);
    const QPointF at = placed.topLeft(QPointF(x, y), placed.maxHeight);
    // A menu that opens left has the pointer at its right edge, so originX is 1; one that opens up
    // has it at the bottom, so originY is 1.
    return {{QStringLiteral("x"), at.x()},
            {QStringLiteral("y"), at.y()},
            {QStringLiteral("opensLeft"), placed.opensLeft},
            {QStringLiteral("opensUp"), placed.opensUp},
            {QStringLiteral("width"), placed.width},
            {QStringLiteral("maxHeight"), placed.maxHeight},
            {QStringLiteral("originX"), placed.opensLeft ? 1 : 0},
            {QStringLiteral("originY"), placed.opensUp ? 1 : 0}};
}

QVariantMap ContextMenuGeometry::placeSubmenu(double windowWidth, double windowHeight, double rowX, double rowY, double rowWidth,
                                              double rowHeight, double estimatedHeight, double width, double height) const
{
    const QRectF row(rowX, rowY, rowWidth, rowHeight);
    // The opening direction is chosen from the estimated height, the corner below from the panel's
    // given width and height.
    const SubmenuPlacement placed = ::placeSubmenu(QSizeF(windowWidth, windowHeight), row, estimatedHeight);
    const QPointF at = placed.topLeft(row, width, height);
    return {{QStringLiteral("x"), at.x()}, {QStringLiteral("y"), keptInsideWindow(at.y(), height, windowHeight)}, {QStringLiteral("opensLeft"), placed.opensLeft},
            {QStringLiteral("opensUp"), placed.opensUp}};
}
