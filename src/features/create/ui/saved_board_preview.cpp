/*
 * Paints a board's items as a miniature in one colour, scaled by `previewBoxes`. The setters store
 * a changed value, request a repaint and signal it.
 */
#include "ui/saved_board_preview.h"

#include "logic/create_landing.h"

#include <QPainter>

SavedBoardPreview::SavedBoardPreview(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SavedBoardPreview::setItemRects(const QList<QRectF> &rects)
{
    if (rects == m_rects)
        return;
    m_rects = rects;
    update();
    emit itemRectsChanged();
}

void SavedBoardPreview::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void SavedBoardPreview::paint(QPainter *painter)
{
    // Computed at paint time from the current size, so a resized card needs no stored boxes.
    const auto boxes = create_landing::previewBoxes(m_rects, size());
    if (boxes.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // Replaces the colour's own alpha; the outline below is stronger than the fill.
    fill.setAlphaF(0.16);
    QColor line = m_color;
    line.setAlphaF(0.55);
    painter->setPen(QPen(line, 1));
    painter->setBrush(fill);
    for (const auto &b : boxes)
        painter->drawRoundedRect(b, 4, 4);
}
