// The rubber band's layer around the grid's scroll content: it watches every press, move and
// release that reaches the content (without taking any of them), feeds the rubber band, scrolls
// the Flickable near its edges, and tells the grid which ids the rectangle touched and when a
// primary click landed beside every card. QML draws the rectangle from `selectionRect`.
#pragma once

#include "marquee_selection.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class MarqueeSelectionArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(AssetItemRegistry *registry READ registry WRITE setRegistry NOTIFY registryChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The rectangle in this item's coordinates (empty while inactive).
    Q_PROPERTY(QRectF selectionRect READ selectionRect NOTIFY selectionRectChanged)

public:
    explicit MarqueeSelectionArea(QQuickItem *parent = nullptr);

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    AssetItemRegistry *registry() const { return m_registry; }
    void setRegistry(AssetItemRegistry *registry);
    bool active() const { return m_notifier.isActive(); }
    QRectF selectionRect() const;
    // What the rectangle holds, for the debug log; empty while inactive.
    QString statusText() const;

signals:
    void flickableChanged();
    void registryChanged();
    void activeChanged();
    void selectionRectChanged();
    // The ids the rectangle touched during this drag: they replace the grid selection.
    void selectionChanged(const QStringList &ids);
    // A primary click that went down and up on empty space without drawing a rectangle.
    void backgroundTapped();
    // A secondary press on space where no card is (window coordinates): the grid's own menu.
    void backgroundMenuRequested(QPointF position);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void observe(QEvent *event);
    void makeController();

    QPointer<QQuickItem> m_flickable;
    QPointer<AssetItemRegistry> m_registry;
    AssetItemRegistry m_noCards; // until a registry is given
    MarqueeSelectionNotifier m_notifier;
    MarqueeSelectionController *m_controller = nullptr;
    bool m_primaryPress = false;
};
