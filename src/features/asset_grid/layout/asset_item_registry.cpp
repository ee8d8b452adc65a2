/*
 * Keeps a list of ids with their items, in order of registration, and answers hit tests by
 * scanning it. Boxes are worked out at query time, so cells that move or scroll need not report
 * it. The items are held weakly: a destroyed one stops matching but stays in the count until its
 * id is unregistered.
 */
#include "asset_item_registry.h"

void AssetItemRegistry::registerItem(const QString &id, QQuickItem *box)
{
    for (Entry &entry : m_entries)
        if (entry.id == id) {
            entry.box = box;
            return;
        }
    m_entries.append({id, box});
    emit registeredCountChanged();
}

void AssetItemRegistry::unregisterItem(const QString &id)
{
    if (m_entries.removeIf([&](const Entry &entry) { return entry.id == id; }) > 0)
        emit registeredCountChanged();
}

void AssetItemRegistry::unregisterItem(const QString &id, QQuickItem *box)
{
    if (m_entries.removeIf([&](const Entry &entry) { return entry.id == id && entry.box == box; }) > 0)
        emit registeredCountChanged();
}

std::optional<QRectF> AssetItemRegistry::sceneBox(const QQuickItem *box)
{
    // Visibility is not looked at, so a hidden cell in a window keeps matching until it is
    // unregistered.
    if (!box || !box->window())
        return std::nullopt;
    return QRectF(box->mapToScene(QPointF(0, 0)), QSizeF(box->width(), box->height()));
}

bool AssetItemRegistry::isHit(QPointF point) const
{
    // Right and bottom edges are excluded, so a point on the border of two touching cards hits
    // just one.
    for (const Entry &entry : m_entries)
        if (const auto r = sceneBox(entry.box))
            if (point.x() >= r->left() && point.x() < r->right() && point.y() >= r->top() && point.y() < r->bottom())
                return true;
    return false;
}

QStringList AssetItemRegistry::getIntersectingItems(QRectF rect) const
{
    // Dragging up or left gives a negative size: (100, 100) sized -40 by -30 becomes (60, 70)
    // sized 40 by 30.
    rect = rect.normalized();
    QStringList ids;
    for (const Entry &entry : m_entries)
        if (const auto r = sceneBox(entry.box))
            if (rect.right() > r->left() && rect.left() < r->right() && rect.bottom() > r->top() && rect.top() < r->bottom())
                ids.append(entry.id);
    return ids;
}
