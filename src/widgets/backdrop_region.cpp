/*
 * Keeps the mapped rectangle current by listening to geometry signals instead of polling. Setting
 * either end rebuilds the connections through rewatch, which finishes with update; later signals
 * lead to update alone, unless a parent changed.
 */
#include "widgets/backdrop_region.h"

#include <QQuickWindow>

BackdropRegion::BackdropRegion(QObject *parent) : QObject(parent) {}

void BackdropRegion::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    m_item = item;
    rewatch();
    emit itemChanged();
}

void BackdropRegion::setSource(QQuickItem *source)
{
    if (m_source == source)
        return;
    m_source = source;
    rewatch();
    emit sourceChanged();
}

// Moving an ancestor shifts the item on screen without any signal from the item itself, so the
// whole parent chain is connected. A null start connects nothing.
void BackdropRegion::watchChain(QQuickItem *from)
{
    for (QQuickItem *p = from; p; p = p->parentItem()) {
        const auto onChange = [this] { update(); };
        m_connections << connect(p, &QQuickItem::xChanged, this, onChange) << connect(p, &QQuickItem::yChanged, this, onChange)
                      << connect(p, &QQuickItem::widthChanged, this, onChange)
                      << connect(p, &QQuickItem::heightChanged, this, onChange)
                      << connect(p, &QQuickItem::scaleChanged, this, onChange)
                      << connect(p, &QQuickItem::rotationChanged, this, onChange)
                      // A new parent means a new chain to watch.
                      << connect(p, &QQuickItem::parentChanged, this, [this] { rewatch(); });
    }
}

void BackdropRegion::rewatch()
{
    // Dropped first, or a reparented item would leave its former ancestors connected and the
    // remaining ones connected twice.
    m_connections.disconnectAll();
    watchChain(m_item);
    watchChain(m_source);
    for (QQuickItem *end : {m_item.data(), m_source.data()})
        if (end)
            m_connections << connect(end, &QQuickItem::windowChanged, this, [this] { update(); });
    update();
}

void BackdropRegion::update()
{
    QRectF next;
    // Without a window in common the rectangle stays empty, which is why windowChanged is watched
    // too.
    if (m_item && m_source && m_item->window() && m_item->window() == m_source->window())
        next = m_item->mapRectToItem(m_source, QRectF(0, 0, m_item->width(), m_item->height()));
    if (next == m_rect)
        return;
    m_rect = next;
    emit rectChanged();
}
