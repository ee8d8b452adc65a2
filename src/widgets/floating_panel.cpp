/*
 * Computes a panel's frame with pure functions and keeps the current one in FloatingPanelState.
 * Each operation derives the bounds from the viewport and margin, clamps against them and returns
 * a new frame, which setFrame() stores and publishes if it differs. Moves and resizes are ignored
 * until reconcile() has placed the panel.
 */
#include "floating_panel.h"

#include <QtGlobal>

QRectF floatingPanelBounds(QSizeF viewport, const QMarginsF &margin)
{
    // A viewport 10 wide with margins of 12 gives left 10 and right 10: an empty width, not a
    // negative one.
    const qreal left = qMin(margin.left(), viewport.width());
    const qreal top = qMin(margin.top(), viewport.height());
    const qreal right = qMax(left, viewport.width() - margin.right());
    const qreal bottom = qMax(top, viewport.height() - margin.bottom());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QSizeF floatingPanelMinSize(QSizeF available, QSizeF minSize)
{
    // Capping the minimum keeps it from exceeding the maximum in the qBound() calls that follow.
    return QSizeF(qMin(available.width(), minSize.width()), qMin(available.height(), minSize.height()));
}

QSizeF clampPanelSize(QSizeF size, QSizeF min, QSizeF max)
{
    return QSizeF(qBound(min.width(), size.width(), max.width()), qBound(min.height(), size.height(), max.height()));
}

QPointF clampPanelPosition(QPointF position, QSizeF size, const QRectF &bounds)
{
    // The size must already fit the bounds, or the upper limit falls below the lower. With bounds
    // from 12 to 388, a panel 100 wide can have x from 12 to 288.
    return QPointF(qBound(bounds.left(), position.x(), bounds.right() - size.width()),
                   qBound(bounds.top(), position.y(), bounds.bottom() - size.height()));
}

FloatingPanelFrame reconcilePanelWithViewport(FloatingPanelFrame frame, const FloatingPanelLimits &limits, QSizeF viewport)
{
    const QRectF bounds = floatingPanelBounds(viewport, limits.margin);
    const QSizeF minimum = floatingPanelMinSize(bounds.size(), limits.minSize);
    if (frame.initialized) {
        // Size first: the range of allowed positions depends on it.
        frame.size = clampPanelSize(frame.size, minimum, bounds.size());
        frame.position = clampPanelPosition(frame.position, frame.size, bounds);
        return frame;
    }
    frame.size = clampPanelSize(limits.initialSize, minimum, bounds.size());
    // In a viewport 400 wide with margins of 12, a panel 200 wide starts at 12 + (376 - 200) / 2 =
    // 100.
    frame.position = QPointF(bounds.left() + (bounds.width() - frame.size.width()) / 2,
                             bounds.top() + (bounds.height() - frame.size.height()) / 2);
    frame.initialized = true;
    return frame;
}

FloatingPanelFrame movePanelBy(FloatingPanelFrame frame, const FloatingPanelLimits &limits, QSizeF viewport, QPointF delta)
{
    frame.position = clampPanelPosition(frame.position + delta, frame.size, floatingPanelBounds(viewport, limits.margin));
    return frame;
}

FloatingPanelFrame resizePanel(FloatingPanelFrame frame, const FloatingPanelLimits &limits, QSizeF viewport, Qt::Edges edges,
                               QPointF delta)
{
    const QRectF bounds = floatingPanelBounds(viewport, limits.margin);
    const QSizeF minimum = floatingPanelMinSize(bounds.size(), limits.minSize);
    qreal left = frame.position.x();
    qreal top = frame.position.y();
    qreal right = left + frame.size.width();
    qreal bottom = top + frame.size.height();
    if (edges & Qt::LeftEdge)
        left = qBound(bounds.left(), left + delta.x(), right - minimum.width());
    if (edges & Qt::RightEdge)
        right = qBound(left + minimum.width(), right + delta.x(), bounds.right());
    if (edges & Qt::TopEdge)
        top = qBound(bounds.top(), top + delta.y(), bottom - minimum.height());
    if (edges & Qt::BottomEdge)
        bottom = qBound(top + minimum.height(), bottom + delta.y(), bounds.bottom());
    frame.position = QPointF(left, top);
    frame.size = QSizeF(right - left, bottom - top);
    return frame;
}

void FloatingPanelState::setInitialSize(QSizeF size)
{
    if (size == m_limits.initialSize)
        return;
    // No new fit is needed, as the initial size is read only for a frame not yet placed.
    m_limits.initialSize = size;
    m_notifier.publish(*this);
}

void FloatingPanelState::setMinSize(QSizeF size)
{
    if (size == m_limits.minSize)
        return;
    m_limits.minSize = size;
    m_notifier.publish(*this);
    // A larger minimum can grow a placed panel at once.
    if (m_frame.initialized)
        reconcile();
}

void FloatingPanelState::setMargin(qreal margin)
{
    // The left margin stands for all four, which are set alike.
    if (margin == m_limits.margin.left())
        return;
    m_limits.margin = QMarginsF(margin, margin, margin, margin);
    m_notifier.publish(*this);
    if (m_frame.initialized)
        reconcile();
}

void FloatingPanelState::setViewport(QSizeF viewport)
{
    // No space yet (the view before its first layout): nothing to place the panel in.
    if (viewport == m_viewport || viewport.isEmpty())
        return;
    m_viewport = viewport;
    // Sent before the fit, so position and size still hold the old frame at this point.
    emit viewportChanged();
    reconcile();
}

void FloatingPanelState::componentComplete()
{
    m_complete = true;
    reconcile();
}

void FloatingPanelState::reconcile()
{
    // Completion and the first usable viewport may come in either order; the later one places the
    // panel.
    if (m_complete && !m_viewport.isEmpty())
        setFrame(reconcilePanelWithViewport(m_frame, m_limits, m_viewport));
}

void FloatingPanelState::moveBy(qreal dx, qreal dy)
{
    if (m_frame.initialized)
        setFrame(movePanelBy(m_frame, m_limits, m_viewport, QPointF(dx, dy)));
}

void FloatingPanelState::resize(Qt::Edges edges, qreal dx, qreal dy)
{
    if (m_frame.initialized)
        setFrame(resizePanel(m_frame, m_limits, m_viewport, edges, QPointF(dx, dy)));
}

void FloatingPanelState::setFrame(const FloatingPanelFrame &frame)
{
    // A drag held against the bounds gives the same frame again and publishes nothing.
    if (frame == m_frame)
        return;
    m_frame = frame;
    m_notifier.publish(*this);
}
