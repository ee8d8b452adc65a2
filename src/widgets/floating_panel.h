// Where an in-window floating panel stands and how big it is: kept inside the space it is given
// less a margin, never smaller than its minimum (itself never larger than that space), moved by
// its title bar and resized by its edges and corners. The operations are pure; FloatingPanelState
// holds one panel's frame for its QML view.
#pragma once

#include "core/utils/property_notifier.h"
#include <QMarginsF>
#include <QObject>
#include <QQmlParserStatus>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

struct FloatingPanelLimits {
    QSizeF initialSize;
    QSizeF minSize;
    QMarginsF margin;
};

struct FloatingPanelFrame {
    QPointF position;
    QSizeF size;
    bool initialized = false;
    friend bool operator==(const FloatingPanelFrame &, const FloatingPanelFrame &) = default;
};

// The viewport less the margin, never inverted when the viewport is smaller than the margins.
QRectF floatingPanelBounds(QSizeF viewport, const QMarginsF &margin);
// The minimum size, shrunk to what is available.
QSizeF floatingPanelMinSize(QSizeF available, QSizeF minSize);
// Each dimension of `size` clamped to [min, max].
QSizeF clampPanelSize(QSizeF size, QSizeF min, QSizeF max);
// `position` clamped so a panel of `size` stays within `bounds`.
QPointF clampPanelPosition(QPointF position, QSizeF size, const QRectF &bounds);

// Fits the frame to a new viewport: the first time the panel takes its initial size (shrunk to
// the bounds) centred in them; afterwards size and position are only clamped, never grown back.
FloatingPanelFrame reconcilePanelWithViewport(FloatingPanelFrame frame, const FloatingPanelLimits &limits, QSizeF viewport);
// The frame moved by a drag of its title bar, stopped at the bounds.
FloatingPanelFrame movePanelBy(FloatingPanelFrame frame, const FloatingPanelLimits &limits, QSizeF viewport, QPointF delta);
// The frame with the dragged edges (one edge, or two for a corner) moved by `delta`: the opposite
// edges stay put, the panel keeps at least its minimum size and stays within the bounds.
FloatingPanelFrame resizePanel(FloatingPanelFrame frame, const FloatingPanelLimits &limits, QSizeF viewport, Qt::Edges edges,
                               QPointF delta);

// One panel's frame for DraggableResizableWindow.qml: the view binds the viewport (the space it
// is given) and places its frame at `position` with `size`.
class FloatingPanelState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QSizeF initialSize READ initialSize WRITE setInitialSize NOTIFY initialSizeChanged)
    Q_PROPERTY(QSizeF minSize READ minSize WRITE setMinSize NOTIFY minSizeChanged)
    // The free band kept on every side between the panel and the edges of its space.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(QSizeF viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    Q_PROPERTY(QPointF position READ position NOTIFY positionChanged)
    Q_PROPERTY(QSizeF size READ size NOTIFY sizeChanged)

public:
    using QObject::QObject;

    QSizeF initialSize() const { return m_limits.initialSize; }
    void setInitialSize(QSizeF size);
    QSizeF minSize() const { return m_limits.minSize; }
    void setMinSize(QSizeF size);
    qreal margin() const { return m_limits.margin.left(); }
    void setMargin(qreal margin);
    QSizeF viewport() const { return m_viewport; }
    void setViewport(QSizeF viewport);
    QPointF position() const { return m_frame.position; }
    QSizeF size() const { return m_frame.size; }

    // The first placement waits until QML has set every property, whatever their order.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

    Q_INVOKABLE void moveBy(qreal dx, qreal dy);
    Q_INVOKABLE void resize(Qt::Edges edges, qreal dx, qreal dy);

signals:
    void initialSizeChanged();
    void minSizeChanged();
    void marginChanged();
    void positionChanged();
    void sizeChanged();
    void limitsChanged();
    void viewportChanged();
    void frameChanged();

private:
    void setFrame(const FloatingPanelFrame &frame);
    void reconcile();

    FloatingPanelLimits m_limits{{}, {}, QMarginsF(12, 12, 12, 12)};
    QSizeF m_viewport;
    FloatingPanelFrame m_frame;
    bool m_complete = true; // a state made in C++ places itself at once
    PropertyNotifier m_notifier;
};
