/*
 * Turns press, move and release points into a rectangle and a growing list of touched ids. A press
 * only remembers its point; the first move far enough from it starts the notifier's state. Moves
 * and edge-scrolling ticks then share updateSelection(), which reads the rectangle back from the
 * notifier and queries the registry with it. A move near an edge sets the speed and starts the
 * ticks, which reuse the last pointer point until stopAutoScroll().
 */
#include "marquee_selection.h"

#include <QLineF>
#include <QTimer>
#include <algorithm>

std::optional<QRectF> MarqueeSelectionState::selectionRect() const
{
    if (!isActive || !startPosition || !currentPosition)
        return std::nullopt;
    // Scrolling down moves the content up, so the start moves up too: pressed at y 300, with the
    // offset going from 100 to 150, it is now at y 250.
    const QPointF start = *startPosition - QPointF(0, currentScrollOffset - startScrollOffset);
    return QRectF(start, *currentPosition).normalized();
}

MarqueeSelectionState MarqueeSelectionState::copyWith(QPointF position, double scrollOffset) const
{
    MarqueeSelectionState next = *this;
    next.currentPosition = position;
    next.currentScrollOffset = scrollOffset;
    return next;
}

void MarqueeSelectionNotifier::start(QPointF position, double scrollOffset)
{
    m_state = {true, position, scrollOffset, position, scrollOffset};
    publish();
}

void MarqueeSelectionNotifier::update(QPointF position, double scrollOffset)
{
    if (!m_state.isActive)
        return;
    m_state = m_state.copyWith(position, scrollOffset);
    publish();
}

void MarqueeSelectionNotifier::end()
{
    m_state = {};
    publish();
}

double marqueeEdgeScrollSpeed(double y, double h)
{
    // At y 45 the speed is -42 * 45 / 90 = -21. Nothing caps it outside the overlay: y -90 gives
    // -84.
    if (y < kMarqueeEdgeZone)
        return -kMarqueeEdgeSpeed * (kMarqueeEdgeZone - y) / kMarqueeEdgeZone;
    if (y > h - kMarqueeEdgeZone)
        return kMarqueeEdgeSpeed * (y - (h - kMarqueeEdgeZone)) / kMarqueeEdgeZone;
    return 0;
}

QString marqueeStatusText(int registered, int hits, const QRectF &rect)
{
    return QStringLiteral("Reg: %1 | Hit: %2 | %3x%4")
        .arg(registered)
        .arg(hits)
        .arg(QString::number(rect.width(), 'f', 0), QString::number(rect.height(), 'f', 0));
}

MarqueeSelectionController::MarqueeSelectionController(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Only startTicking is tested, so a caller that supplies it must supply stopTicking as well.
    if (!m_deps.startTicking) {
        auto *timer = new QTimer(this);
        timer->setInterval(kMarqueeTickMs);
        connect(timer, &QTimer::timeout, this, &MarqueeSelectionController::tick);
        m_deps.startTicking = [timer] { timer->start(); };
        m_deps.stopTicking = [timer] { timer->stop(); };
    }
}

MarqueeSelectionController::~MarqueeSelectionController()
{
    stopAutoScroll();
}

double MarqueeSelectionController::scrollOffset() const
{
    const auto position = m_deps.scrollPosition();
    return position ? position->offset : 0;
}

void MarqueeSelectionController::pointerDown(QPointF point)
{
    stopAutoScroll();
    // A press on the strip leaves no press point, so its moves are ignored and its release is not
    // a click.
    if (m_deps.toLocal(point).x() > m_deps.overlaySize().width() - kMarqueeScrollbarStrip) {
        m_ignoringGesture = true;
        m_pointerDown.reset();
        return;
    }
    m_ignoringGesture = m_deps.registry->isHit(point);
    m_pointerDown = m_ignoringGesture ? std::nullopt : std::optional<QPointF>(point);
    m_selecting = false;
    m_selectedIds.clear();
}

void MarqueeSelectionController::pointerMove(QPointF point)
{
    if (m_ignoringGesture || !m_pointerDown)
        return;
    const double offset = scrollOffset();
    if (!m_selecting) {
        if (QLineF(*m_pointerDown, point).length() < kMarqueeStartDistance)
            return;
        m_selecting = true;
        // The rectangle begins at the press point, not where the distance was reached, so the
        // first 5 pixels count too.
        m_deps.notifier->start(*m_pointerDown, offset);
        m_selectedIds.clear();
    }
    updateSelection(point, offset);
    handleAutoScroll(point);
}

bool MarqueeSelectionController::pointerUp()
{
    // Read before the resets below, which clear both values.
    const bool click = m_pointerDown && !m_selecting;
    stopAutoScroll();
    if (m_selecting)
        m_deps.notifier->end();
    m_pointerDown.reset();
    m_ignoringGesture = false;
    m_selecting = false;
    m_selectedIds.clear();
    return click;
}

void MarqueeSelectionController::updateSelection(QPointF point, double offset)
{
    // The notifier goes first because the rectangle is read back from its state.
    m_deps.notifier->update(point, offset);
    const auto rect = m_deps.notifier->state().selectionRect();
    if (!rect)
        return;
    // Only grows during one drag: a card touched once stays selected.
    for (const QString &id : m_deps.registry->getIntersectingItems(*rect))
        if (!m_selectedIds.contains(id))
            m_selectedIds.append(id);
    m_deps.selectMultiple(m_selectedIds);
}

void MarqueeSelectionController::handleAutoScroll(QPointF point)
{
    if (!m_deps.scrollPosition())
        return;
    const double speed = marqueeEdgeScrollSpeed(m_deps.toLocal(point).y(), m_deps.overlaySize().height());
    // Exact comparison works here: between the two zones the function returns a literal 0.
    if (speed == 0) {
        stopAutoScroll();
        return;
    }
    m_speed = speed;
    m_lastPointer = point;
    if (!m_ticking) {
        m_ticking = true;
        m_deps.startTicking();
    }
}

void MarqueeSelectionController::tick()
{
    const auto position = m_deps.scrollPosition();
    if (!position) {
        stopAutoScroll();
        return;
    }
    // Offset 990 with speed 42 and maxExtent 1000 stops at 1000. Ticking goes on at the limit, so
    // scrolling resumes if maxExtent grows.
    const double target = std::min(std::max(position->offset + m_speed, 0.0), position->maxExtent);
    if (target == position->offset)
        return;
    m_deps.jumpTo(target);
    if (m_lastPointer)
        updateSelection(*m_lastPointer, target);
}

void MarqueeSelectionController::stopAutoScroll()
{
    // The flag pairs each stopTicking() with one startTicking(), however often this is called.
    if (m_ticking) {
        m_ticking = false;
        m_deps.stopTicking();
    }
    m_speed = 0;
    m_lastPointer.reset();
}
