/*
 * Paints the panel toggle's icon from a side, an active flag and a colour. Each setter ignores an
 * equal value, and otherwise signals and calls `update()`, which schedules a new `paint()`.
 */
#include "panel_icon_painter.h"

#include <QPainter>
#include <QPainterPath>

PanelIconPainter::PanelIconPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(28, 28);
}

void PanelIconPainter::setLeftSide(bool left)
{
    if (m_left == left)
        return;
    m_left = left;
    emit leftSideChanged();
    update();
}

void PanelIconPainter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    update();
}

void PanelIconPainter::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void PanelIconPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // Drawn in the 28 px box's own units, whatever size the item is given.
    painter->scale(width() / 28.0, height() / 28.0);
    QPen pen(m_color, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(QPointF(6.5, 7.5), QPointF(21.5, 20.5)), 1.5, 1.5);

    QColor pane = m_color;
    // This replaces the alpha of `m_color` for the pane only; the outline and divider keep the
    // colour's own.
    pane.setAlphaF(m_active ? 0.58 : 0.1);
    const QRectF paneRect = m_left ? QRectF(QPointF(7.5, 8.5), QPointF(12, 19.5)) : QRectF(QPointF(16, 8.5), QPointF(20.5, 19.5));
    painter->fillRect(paneRect, pane);

    // The divider lies half a unit beyond the pane's inner edge: 12 + 0.5 on the left, 16 - 0.5 on
    // the right.
    const double x = m_left ? 12.5 : 15.5;
    painter->drawLine(QPointF(x, 8.2), QPointF(x, 19.8));
}
