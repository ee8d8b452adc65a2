// The zoom viewer of the image, SVG and video previews: an item whose content children are
// drawn through `matrix`. The wheel zooms about the pointer (with Control only when
// `wheelNeedsControl`), a drag pans without bounds, a double click toggles 3x about the point
// and scale 1.0 (when `doubleTapZoom`). `settledScale` follows the scale once it rests, for
// redraws at the shown size. The maths are in logic/zoom_math.h.
#pragma once

#include "zoom_math.h"

#include <QMatrix4x4>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class ZoomViewport : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QMatrix4x4 matrix READ matrix NOTIFY matrixChanged)
    Q_PROPERTY(double scale READ currentScale NOTIFY scaleChanged)
    Q_PROPERTY(double settledScale READ settledScale NOTIFY settledScaleChanged)
    Q_PROPERTY(double startScale READ startScale WRITE setStartScale NOTIFY startScaleChanged)
    Q_PROPERTY(double minScale MEMBER m_minScale NOTIFY minScaleChanged)
    Q_PROPERTY(double maxScale MEMBER m_maxScale NOTIFY maxScaleChanged)
    Q_PROPERTY(bool wheelNeedsControl MEMBER m_wheelNeedsControl NOTIFY wheelNeedsControlChanged)
    Q_PROPERTY(bool doubleTapZoom MEMBER m_doubleTapZoom NOTIFY doubleTapZoomChanged)
    Q_PROPERTY(bool panEnabled MEMBER m_panEnabled NOTIFY panEnabledChanged)
    // With a margin of 0 or more, panning and zooming keep the view within the content
    // (`contentWidth` by `contentHeight`, at the matrix's origin) and that margin around it.
    Q_PROPERTY(double boundaryMargin MEMBER m_boundaryMargin NOTIFY boundaryMarginChanged)
    Q_PROPERTY(double contentWidth MEMBER m_contentWidth NOTIFY contentSizeChanged)
    Q_PROPERTY(double contentHeight MEMBER m_contentHeight NOTIFY contentSizeChanged)
    // Pressed, panning or zooming: the viewer shows the grabbing hand.
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    explicit ZoomViewport(QQuickItem *parent = nullptr);

    QMatrix4x4 matrix() const { return m_matrix; }
    double currentScale() const { return ZoomMath::largestScale(m_matrix); }
    double settledScale() const { return m_settledScale; }
    double startScale() const { return m_startScale; }
    void setStartScale(double scale);
    bool dragging() const { return m_dragging; }

    // Back to the start scale, centred.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void resetTo(double scale);
    // A uniform `scale` with the content's origin at the view point (x, y); kept as the view
    // resizes, like a zoom of the user's.
    Q_INVOKABLE void showAt(double scale, double x, double y);
    // Called from a `doubleTapped` handler: the double click is taken, the view does not zoom.
    Q_INVOKABLE void claimDoubleTap() { m_doubleTapClaimed = true; }

signals:
    void matrixChanged();
    void settledScaleChanged();
    void startScaleChanged();
    void minScaleChanged();
    void maxScaleChanged();
    void wheelNeedsControlChanged();
    void doubleTapZoomChanged();
    void panEnabledChanged();
    void draggingChanged();
    void boundaryMarginChanged();
    void contentSizeChanged();
    // A press and release without a drag.
    void tapped(QPointF position);
    // A double click the view would zoom on, offered first to whoever may claim it.
    void doubleTapped(QPointF position);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setMatrix(const QMatrix4x4 &matrix);
    // The matrix within the boundary, when there is one.
    QMatrix4x4 withinBounds(const QMatrix4x4 &matrix) const;
    void setDragging(bool on);
    ZoomLimits limits() const { return {m_minScale, m_maxScale}; }

    QMatrix4x4 m_matrix;
    double m_startScale = 0.93;
    double m_settledScale = 0.93;
    double m_minScale = 0.1;
    double m_maxScale = 20.0;
    bool m_wheelNeedsControl = false;
    bool m_doubleTapZoom = true;
    bool m_panEnabled = true;
    bool m_dragging = false;
    double m_boundaryMargin = -1;
    double m_contentWidth = 0;
    double m_contentHeight = 0;
    bool m_moved = false;
    bool m_doubleTapClaimed = false;
    bool m_userMoved = false;
    QPointF m_pressPosition;
    QPointF m_lastPosition;
    QTimer m_settle;
};
