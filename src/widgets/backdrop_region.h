// The rectangle of `source` that lies behind `item`, in `source`'s coordinates, kept current
// while the item or any of its ancestors moves, resizes, scales or is reparented: the glass
// samples exactly what is behind it, wherever its card travels.
#pragma once

#include "core/utils/connection_list.h"
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class BackdropRegion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QQuickItem *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QRectF rect READ rect NOTIFY rectChanged)

public:
    explicit BackdropRegion(QObject *parent = nullptr);

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    QQuickItem *source() const { return m_source; }
    void setSource(QQuickItem *source);
    QRectF rect() const { return m_rect; }

signals:
    void itemChanged();
    void sourceChanged();
    void rectChanged();

private:
    void rewatch();
    void watchChain(QQuickItem *from);
    void update();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickItem> m_source;
    ConnectionList m_connections;
    QRectF m_rect;
};
