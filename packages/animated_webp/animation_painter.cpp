/*
 * Fits the current frame's cell of the sprite sheet into a canvas and draws it there. The cell
 * picked by the playback state gives the source size, applyBoxFit scales that size, and the result
 * is centred. Without a usable sheet and state the rectangles are empty and nothing is drawn.
 */
#include "animation_painter.h"

#include <QMetaEnum>
#include <QPainter>
#include <algorithm>

QSizeF applyBoxFit(BoxFit::Value fit, QSizeF source, QSizeF canvas)
{
    if (source.width() <= 0 || source.height() <= 0 || canvas.width() <= 0 || canvas.height() <= 0)
        return QSizeF(0, 0);
    // For 200x100 in a 100x100 canvas the ratios are 0.5 and 1: Contain gives 100x50, Cover
    // 200x100.
    const double rw = canvas.width() / source.width();
    const double rh = canvas.height() / source.height();
    switch (fit) {
    case BoxFit::Fill:
        return canvas;
    case BoxFit::Contain:
        return source * std::min(rw, rh);
    case BoxFit::Cover:
        return source * std::max(rw, rh);
    case BoxFit::FitWidth:
        return source * rw;
    case BoxFit::FitHeight:
        return source * rh;
    case BoxFit::None:
        return source;
    case BoxFit::ScaleDown:
        // Contain with the factor capped at 1, so a small frame is never enlarged.
        return source * std::min(1.0, std::min(rw, rh));
    }
    return source;
}

QRectF AnimationPainter::sourceRect() const
{
    if (!canPaint())
        return {};
    return QRectF(m_sheet->getFrameRect(m_state->currentFrame()));
}

QRectF AnimationPainter::destinationRect(QSizeF canvas) const
{
    const QSizeF size = applyBoxFit(m_fit, sourceRect().size(), canvas);
    // The offset is negative when the size exceeds the canvas, as with Cover: a width of 200 in
    // 100 starts at -50.
    return QRectF(QPointF((canvas.width() - size.width()) / 2, (canvas.height() - size.height()) / 2), size);
}

void AnimationPainter::paint(QPainter &painter, QSizeF canvas) const
{
    if (!canPaint())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(destinationRect(canvas), m_sheet->image, sourceRect());
    painter.restore();
}

QString AnimationPainter::toString() const
{
    const char *fit = QMetaEnum::fromType<BoxFit::Value>().valueToKey(m_fit);
    return QStringLiteral("AnimationPainter(count: %1, batchMode: false, staticMode: false, fit: %2, alignment: center)")
        .arg(m_sheet ? 1 : 0)
        .arg(QLatin1String(fit));
}
