// The on-screen boxes of the grid's cards by id (asset ids and folder ids), hit-tested in window
// (scene) coordinates: a background tap or a secondary press that lands on a card leaves the card
// to answer it, and the rubber band selects the cards its rectangle covers. One registry per grid
// view; cells register after their first frame and unregister when they go or show another id.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class AssetItemRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int registeredCount READ registeredCount NOTIFY registeredCountChanged)

public:
    using QObject::QObject;

    // A later registration under the same id replaces the box and keeps its place in the order.
    Q_INVOKABLE void registerItem(const QString &id, QQuickItem *box);
    Q_INVOKABLE void unregisterItem(const QString &id);
    // Removes the id only while `box` is still the one registered for it: a pooled cell that
    // moved on to another id never takes away the box its old id has since.
    Q_INVOKABLE void unregisterItem(const QString &id, QQuickItem *box);

    int registeredCount() const { return int(m_entries.size()); }

    // Whether the point lies in the box [left, right) × [top, bottom) of a card shown in a window.
    Q_INVOKABLE bool isHit(QPointF scenePoint) const;
    // Ids, in registration order, of shown cards whose box overlaps the rectangle with a positive
    // area; a card that only touches an edge is left out.
    Q_INVOKABLE QStringList getIntersectingItems(QRectF sceneRect) const;

signals:
    void registeredCountChanged();

private:
    struct Entry {
        QString id;
        QPointer<QQuickItem> box;
    };
    // The box in scene coordinates, or none while the card is not in a window.
    static std::optional<QRectF> sceneBox(const QQuickItem *box);

    QList<Entry> m_entries;
};
