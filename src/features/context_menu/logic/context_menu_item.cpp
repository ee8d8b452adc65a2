/*
 * Turns menu rows into the maps QML reads, filters them by the ids a window can carry out, and
 * computes where a menu and its submenus go. Heights are estimated from fixed amounts per row
 * because placement is decided before anything is measured. `placeMenu` picks the side and the
 * limits, and `topLeft` then turns the height shown into a position. Headings and dividers belong
 * to rows, so filtering has to move them when their row is dropped.
 */
#include "context_menu_item.h"

#include <algorithm>

QVariantMap ContextMenuItem::toVariant() const
{
    QVariantMap row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("label"), label);
    row.insert(QStringLiteral("icon"), icon);
    row.insert(QStringLiteral("iconColor"), iconColor);
    row.insert(QStringLiteral("textColor"), textColor);
    row.insert(QStringLiteral("trailingIcon"), trailingIcon);
    row.insert(QStringLiteral("trailingActionId"), trailingActionId);
    row.insert(QStringLiteral("isDestructive"), isDestructive);
    row.insert(QStringLiteral("dividerBefore"), dividerBefore);
    row.insert(QStringLiteral("sectionTitle"), sectionTitle);
    row.insert(QStringLiteral("enabled"), enabled);
    row.insert(QStringLiteral("multiline"), multiline);
    // Recurses through `toVariant`, so submenus of any depth are converted; a row without children
    // gets an empty list.
    row.insert(QStringLiteral("children"), toVariantList(children));
    row.insert(QStringLiteral("submenuHeight"), estimateSubmenuHeight(children));
    return row;
}

QVariantList toVariantList(const QList<ContextMenuItem> &items)
{
    QVariantList rows;
    rows.reserve(items.size());
    for (const ContextMenuItem &item : items)
        rows.append(item.toVariant());
    return rows;
}

QStringList menuIds(const QList<ContextMenuItem> &items)
{
    QStringList ids;
    for (const ContextMenuItem &item : items) {
        ids.append(item.id);
        ids.append(menuIds(item.children));
    }
    return ids;
}

QList<ContextMenuItem> keepAvailable(const QList<ContextMenuItem> &items, const QSet<QString> &available)
{
    QList<ContextMenuItem> kept;
    QString pendingSection;
    bool pendingDivider = false;
    // Each row is copied because its children, heading and divider may change while the caller's
    // list stays as it was.
    for (ContextMenuItem item : items) {
        // A new group starts at a row with its own heading: a heading left over from the group
        // before is not carried into it.
        if (!item.sectionTitle.isEmpty())
            pendingSection.clear();
        if (item.hasChildren()) {
            item.children = keepAvailable(item.children, available);
            // An opener needs its own id in `available` as well as one surviving child; listing
            // the children alone does not keep it.
            if (item.children.isEmpty() || !available.contains(item.id)) {
                if (!item.sectionTitle.isEmpty())
                    pendingSection = item.sectionTitle;
                pendingDivider = pendingDivider || item.dividerBefore;
                continue;
            }
        } else if (!available.contains(item.id)) {
            if (!item.sectionTitle.isEmpty())
                pendingSection = item.sectionTitle;
            pendingDivider = pendingDivider || item.dividerBefore;
            continue;
        }
        // If "new_folder" is dropped, its heading moves to "new_subfolder"; if that goes too, the
        // next row with a heading of its own clears it. A pending divider is not cleared there and
        // lands on the next row kept.
        if (item.sectionTitle.isEmpty() && !pendingSection.isEmpty())
            item.sectionTitle = pendingSection;
        item.dividerBefore = item.dividerBefore || pendingDivider;
        pendingSection.clear();
        pendingDivider = false;
        kept.append(std::move(item));
    }
    return kept;
}

double estimateMenuHeight(const QList<ContextMenuItem> &items, const ContextMenuHeaders &headers)
{
    double height = headers.asset ? 80 : 16;
    if (headers.headerView)
        height += 112;
    if (headers.tag) {
        height += 72;
        if (headers.tagHasDescription)
            height += 44;
        if (headers.tagHasParents)
            height += 36;
    }
    // Two plain rows without headers give 16 + 34 + 34 = 84; a divider and a heading on one of
    // them make it 122.
    for (const ContextMenuItem &item : items) {
        height += item.multiline ? 68 : 34;
        if (item.dividerBefore)
            height += 10;
        if (!item.sectionTitle.isEmpty())
            height += 28;
    }
    return height;
}

double estimateSubmenuHeight(const QList<ContextMenuItem> &children)
{
    double height = 16;
    for (const ContextMenuItem &child : children) {
        height += 34;
        if (child.dividerBefore)
            height += 10;
        if (!child.sectionTitle.isEmpty())
            height += 28;
    }
    return height;
}

double keptInsideWindow(double top, double height, double windowHeight)
{
    // The outer `max` wins for a tall panel. In a window 600 high, a panel of 200 at 500 moves up
    // to 392, while one of 700 would start at -108 and is put at 8.
    return std::max(8.0, std::min(top, windowHeight - 8 - height));
}

QPointF MenuPlacement::topLeft(QPointF position, double height) const
{
    const double top = opensUp ? position.y() - height : position.y();
    return {opensLeft ? position.x() - width : position.x(), keptInsideWindow(top, height, windowHeight)};
}

MenuPlacement placeMenu(QSizeF window, QPointF position, double estimatedHeight)
{
    const double x = position.x();
    const double y = position.y();
    const double right = window.width() - x;
    const double below = window.height() - y;
    MenuPlacement out;
    // Opens left only when the right side is narrow and the left is wider: at x 800 in a window
    // 1000 wide, 200 remain on the right, so the panel opens left at its full width of 300.
    out.opensLeft = right < 300 && x > right;
    out.opensUp = estimatedHeight > below && y > below;
    const double horizontal = out.opensLeft ? x : right;
    // Rows below the window's edge are rows the user cannot see: a menu that does not fit on its
    // side of the pointer moves until it fits, so only one taller than the window scrolls.
    out.windowHeight = window.height();
    // Leaves 8 free at the top and bottom, so a window 600 high allows 584; the floor of 100 keeps
    // the limit positive in a tiny window.
    out.maxHeight = std::min(estimatedHeight, std::max(window.height() - 16, 100.0));
    out.width = std::min(300.0, std::max(horizontal - 8, 100.0));
    out.origin = out.opensUp ? (out.opensLeft ? MenuCorner::bottomRight : MenuCorner::bottomLeft)
                             : (out.opensLeft ? MenuCorner::topRight : MenuCorner::topLeft);
    return out;
}

QPointF SubmenuPlacement::topLeft(const QRectF &row, double width, double height) const
{
    const double x = opensLeft ? row.left() - 1 - width : row.right() + 1;
    // The offset of 8 lets the panel start slightly above the row, or end slightly below it when
    // it opens upwards.
    const double y = opensUp ? row.bottom() + 8 - height : row.top() - 8;
    return {x, y};
}

SubmenuPlacement placeSubmenu(QSizeF window, const QRectF &row, double estimatedHeight)
{
    SubmenuPlacement out;
    const double right = window.width() - row.right();
    out.opensLeft = right < 300 && row.left() > 300;
    // Measured from the row's top, not its bottom, because a submenu that opens downwards hangs
    // from there.
    const double below = window.height() - row.top();
    out.opensUp = estimatedHeight > below && row.top() > below;
    return out;
}
