// The board's pan-and-zoom viewer: the transform of a 3600 by 2400 canvas (with a 2400 boundary
// margin, scale 0.2 to 4) as one matrix the canvas content takes. Qt Quick's drag, wheel and pinch
// handlers in QML drive it; it reports every move and the end of each gesture.
#pragma once

#include "domain/board.h"

#include <QMatrix4x4>
#include <QQuickItem>

class BoardCanvasView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QMatrix4x4 matrix READ matrix NOTIFY matrixChanged)
    Q_PROPERTY(double viewX READ viewX NOTIFY matrixChanged)
    Q_PROPERTY(double viewY READ viewY NOTIFY matrixChanged)
    Q_PROPERTY(double viewScale READ viewScale NOTIFY matrixChanged)
    Q_PROPERTY(double canvasWidth READ canvasWidth CONSTANT)
    Q_PROPERTY(double canvasHeight READ canvasHeight CONSTANT)

public:
    explicit BoardCanvasView(QQuickItem *parent = nullptr);

    QMatrix4x4 matrix() const;
    double viewX() const { return m_view.x; }
    double viewY() const { return m_view.y; }
    double viewScale() const { return m_view.scale; }
    double canvasWidth() const;
    double canvasHeight() const;

    // The view the board holds (a button, a fit, a reload); not reported back.
    Q_INVOKABLE void setView(double x, double y, double scale);
    Q_INVOKABLE void panBy(double dx, double dy);
    Q_INVOKABLE void zoomAt(double factor, double x, double y);
    // A wheel step: up zooms in about the pointer. Each step is a gesture of its own.
    Q_INVOKABLE void wheelAt(double angleDeltaY, double x, double y);
    Q_INVOKABLE void endGesture();

signals:
    void matrixChanged();
    // The viewer moved the view (a pan, a zoom) and where it is now.
    void viewMoved(double x, double y, double scale);
    void gestureEnded();

private:
    void apply(BoardViewportState view, bool report);

    BoardViewportState m_view;
};

// The dotted background: dots of radius 0.75 every 32 units, up to and including the edges; one
// item, built again only when its size or colour changes.
class BoardDotGrid : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit BoardDotGrid(QQuickItem *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // How many dots a row and a column hold over an area.
    static QSize dotCounts(QSizeF area);

signals:
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_color;
    bool m_dirty = true;
};
