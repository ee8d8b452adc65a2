/*
 * Turns wheel, drag and double-click input into one matrix that maps the content to the view.
 * Every change goes through `setMatrix`, which signals it and restarts the settle timer;
 * `settledScale` catches up when that timer runs out. `m_userMoved` decides what a resize does:
 * while it is false the content is centred again, and once the user or `showAt` has moved it, it
 * stays put until a reset.
 */
#include "zoom_viewport.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>

#include <utility>

ZoomViewport::ZoomViewport(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemAcceptsInputMethod, false);
    m_settle.setSingleShot(true);
    // Each matrix change starts the 180 ms again, so a run of wheel steps gives one update at its
    // end.
    m_settle.setInterval(180);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        const double scale = currentScale();
        // A pan starts the timer too but leaves the scale as it was, and so signals nothing here.
        if (qFuzzyCompare(scale, m_settledScale))
            return;
        m_settledScale = scale;
        emit settledScaleChanged();
    });
    m_matrix = ZoomMath::centredScale(m_startScale, QSizeF());
}

void ZoomViewport::setStartScale(double scale)
{
    if (qFuzzyCompare(scale, m_startScale))
        return;
    // The matrix is not touched; the new value is used by the next `reset`.
    m_startScale = scale;
    emit startScaleChanged();
}

void ZoomViewport::setMatrix(const QMatrix4x4 &matrix)
{
    if (matrix == m_matrix)
        return;
    const double scaleBefore = currentScale();
    m_matrix = matrix;
    emit matrixChanged();
    if (currentScale() != scaleBefore)
        emit scaleChanged();
    m_settle.start();
}

void ZoomViewport::setDragging(bool on)
{
    if (on == m_dragging)
        return;
    m_dragging = on;
    emit draggingChanged();
}

void ZoomViewport::reset()
{
    resetTo(m_startScale);
}

void ZoomViewport::resetTo(double scale)
{
    m_userMoved = false;
    setMatrix(ZoomMath::centredScale(scale, size()));
}

void ZoomViewport::showAt(double scale, double x, double y)
{
    m_userMoved = true;
    QMatrix4x4 m;
    // The scale is applied to the content first, then the shift: with scale 2 at (10, 20), the
    // content point (5, 5) lands on (20, 30).
    m.translate(float(x), float(y));
    m.scale(float(scale), float(scale));
    setMatrix(m);
}

QMatrix4x4 ZoomViewport::withinBounds(const QMatrix4x4 &matrix) const
{
    // A negative margin, the default, means there is no boundary.
    if (m_boundaryMargin < 0)
        return matrix;
    return ZoomMath::bounded(matrix, size(), QSizeF(m_contentWidth, m_contentHeight), m_boundaryMargin);
}

void ZoomViewport::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Until the user zooms or pans, the picture stays centred as the view resizes.
    if (!m_userMoved && newGeometry.size() != oldGeometry.size())
        setMatrix(ZoomMath::centredScale(currentScale(), newGeometry.size()));
}

void ZoomViewport::wheelEvent(QWheelEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Control has to match the setting both ways: when it is not needed, a wheel turn with it held
    // is ignored too. An ignored event can go on to the items around this one, as a purely
    // horizontal turn does.
    if (m_wheelNeedsControl != control || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    m_userMoved = true;
    setMatrix(withinBounds(ZoomMath::zoomAbout(m_matrix, event->position(), ZoomMath::wheelFactor(event->angleDelta().y()), limits())));
    event->accept();
}

void ZoomViewport::mousePressEvent(QMouseEvent *event)
{
    m_pressPosition = event->position();
    m_lastPosition = event->position();
    m_moved = false;
    setDragging(true);
    event->accept();
}

void ZoomViewport::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF delta = event->position() - m_lastPosition;
    // Updated even below the drag distance, so the picture does not jump when the drag begins.
    // With a distance of 10 and three moves of 4 in one direction, only the third pans, by 4.
    m_lastPosition = event->position();
    if (!m_moved && (event->position() - m_pressPosition).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return;
    // Set even when panning is off, so a long drag does not end as a tap.
    m_moved = true;
    if (m_panEnabled) {
        m_userMoved = true;
        setMatrix(withinBounds(ZoomMath::panned(m_matrix, delta)));
    }
}

void ZoomViewport::mouseReleaseEvent(QMouseEvent *event)
{
    setDragging(false);
    if (!m_moved)
        emit tapped(event->position());
}

void ZoomViewport::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_doubleTapZoom) {
        event->ignore();
        return;
    }
    event->accept();
    // The flag is cleared, the signal sent and the flag read, in that order: a directly connected
    // handler calls `claimDoubleTap` during the emit, and a claim left from earlier does not
    // count.
    m_doubleTapClaimed = false;
    emit doubleTapped(event->position());
    if (std::exchange(m_doubleTapClaimed, false))
        return;
    m_userMoved = true;
    setMatrix(ZoomMath::doubleTapped(m_matrix, event->position()));
}

void ZoomViewport::mouseUngrabEvent()
{
    // When something else takes the mouse, no release arrives here, and `dragging` would otherwise
    // stay on.
    setDragging(false);
}
