/*
 * Turns a left press and drag on this item into a move or resize run by the window system. The
 * press stores its scene position and sets m_pressed; moves are measured from that point until the
 * drag distance is reached, and then the press is dropped and the window is asked to start the
 * gesture. Release, ungrab and double click end a press through setPressed(false), which signals
 * just on a change, so they may overlap without extra signals.
 */
#include "widgets/window_drag_area.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QStyleHints>

WindowDragArea::WindowDragArea(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    updateCursor();
}

void WindowDragArea::setEdges(Qt::Edges edges)
{
    if (m_edges == edges)
        return;
    m_edges = edges;
    updateCursor();
    emit edgesChanged();
}

void WindowDragArea::updateCursor()
{
    const bool horizontal = m_edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = m_edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Left with top, or right with bottom, is a corner on the diagonal that falls to the
        // right; top with right gives false and the other diagonal.
        const bool falling = (m_edges & Qt::LeftEdge && m_edges & Qt::TopEdge) || (m_edges & Qt::RightEdge && m_edges & Qt::BottomEdge);
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else if (horizontal) {
        setCursor(Qt::SizeHorCursor);
    } else if (vertical) {
        setCursor(Qt::SizeVerCursor);
    } else {
        unsetCursor();
    }
}

void WindowDragArea::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    emit pressedChanged();
}

void WindowDragArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressPosition = event->scenePosition();
    setPressed(true);
    event->accept();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        // A move without our press (its release went to the window manager): nothing to do.
        setPressed(false);
        return;
    }
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    // Manhattan length adds both axes: with a distance of 10, a pointer 6 across and 4 down has
    // reached it.
    if ((event->scenePosition() - m_pressPosition).manhattanLength() < threshold)
        return;
    QQuickWindow *w = window();
    // The gesture is the window manager's from here; this item lets go at once.
    setPressed(false);
    // Letting go can bring mouseUngrabEvent; m_pressed is already false by then, so pressedChanged
    // is not emitted twice.
    ungrabMouse();
    if (!w)
        return;
    const bool accepted = m_edges ? w->startSystemResize(m_edges) : w->startSystemMove();
    emit systemGestureStarted(m_edges, accepted);
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent *)
{
    setPressed(false);
}

void WindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    setPressed(false);
    QQuickWindow *w = window();
    if (m_edges || !w || event->button() != Qt::LeftButton)
        return;
    if (w->windowStates() & Qt::WindowMaximized)
        w->showNormal();
    else
        w->showMaximized();
}

void WindowDragArea::mouseUngrabEvent()
{
    setPressed(false);
}
