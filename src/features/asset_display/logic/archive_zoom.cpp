/*
 * Keeps a zoomed picture within its area by passing each new pan through clampPan(). The content
 * size belongs to the zoom it was measured at, and sizes at another zoom are scaled from it. After
 * a zoom change the two differ until measured() brings the new size.
 */
#include "archive_zoom.h"

#include <algorithm>
#include <cmath>

QSizeF ArchiveZoom::scaledContent(double z) const
{
    if (content.width() > 0 && zoom > 0)
        return QSizeF(content.width() * z / zoom, content.height() * z / zoom);
    return QSizeF(viewport.width() * z, viewport.height());
}

double ArchiveZoom::baseLeft(const QSizeF &c, const QSizeF &v)
{
    return c.width() >= v.width() ? 0.0 : (v.width() - c.width()) / 2.0;
}

QPointF ArchiveZoom::clampPan(QPointF offset, double z) const
{
    const QSizeF c = scaledContent(z);
    if (viewport.width() <= 0 || viewport.height() <= 0 || c.width() <= 0 || c.height() <= 0)
        return offset;
    // A picture 1500 wide in an area of 1000 may pan from -500 to 0; one that fits gets only 0.
    const double minX = c.width() > viewport.width() ? viewport.width() - c.width() : 0.0;
    const double minY = c.height() > viewport.height() ? viewport.height() - c.height() : 0.0;
    return QPointF(std::clamp(offset.x(), minX, 0.0), std::clamp(offset.y(), minY, 0.0));
}

QPointF ArchiveZoom::zoomAdjustedPan(QPointF f, double z) const
{
    if (content.width() <= 0 || content.height() <= 0 || viewport.width() <= 0 || viewport.height() <= 0 || zoom <= 0)
        return pan;
    const double r = z / zoom;
    const QSizeF next(content.width() * r, content.height() * r);
    const double left = baseLeft(content, viewport);
    const double nextLeft = baseLeft(next, viewport);
    // Zooming from 1 to 2 about x 300, with picture and area both 1000 wide and no pan, gives 300
    // - 300 * 2 = -300. Only the horizontal part allows for centring.
    return QPointF(f.x() - nextLeft - (f.x() - left - pan.x()) * r, f.y() - (f.y() - pan.y()) * r);
}

void ArchiveZoom::setZoom(double z, const QPointF *focal)
{
    const double next = std::clamp(z, kMin, kMax);
    if (std::abs(next - zoom) < 0.001)
        return;
    // Must run before the new zoom is stored, because the ratio is taken from the old one.
    if (focal)
        pan = zoomAdjustedPan(*focal, next);
    // With the stored zoom already the new one, the clamp measures with the last content size
    // as it stands; the measurement after the next layout clamps again.
    zoom = next;
    pan = clampPan(pan, zoom);
}

void ArchiveZoom::wheel(QPointF delta, bool control, QPointF pointer)
{
    if (control) {
        setZoom(zoom + (delta.y() > 0 ? kWheelStep : -kWheelStep), &pointer);
        return;
    }
    panBy(delta);
}

void ArchiveZoom::measured(QSizeF size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    if (std::abs(size.width() - content.width()) < 0.5 && std::abs(size.height() - content.height()) < 0.5)
        return;
    content = size;
    pan = clampPan(pan);
}

int ArchiveZoom::percent() const
{
    // Rounds because 1.15 * 100 falls just under 115 in floating point and would be cut to 114.
    return int(std::lround(zoom * 100));
}
