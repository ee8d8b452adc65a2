/*
 * Computes where a region and its picture go in a box, and cuts polygons into triangles.
 * regionThumbnailLayout reduces a geometry to points, takes their bounds and scales everything
 * from those; it keeps no state. RegionThumbnailGeometry holds the inputs and the last layout:
 * each setter that sees a new value stores it and calls relayout, which computes afresh and
 * publishes what changed.
 */
#include "widgets/thumbnails/region_thumbnail_layout.h"

#include <cmath>

namespace {
// Two opposite corners are enough for a rectangle, since only the bounds are taken from them. A
// point gives a single entry, which the layout refuses as too few.
QList<QPointF> pointsOf(const SpatialSelectionGeometry &geometry)
{
    return geometry.visit(
        [](const SpatialSelectionGeometry_Rectangle &r) {
            return QList<QPointF>{{r.x, r.y}, {r.x + r.width, r.y + r.height}};
        },
        [](const SpatialSelectionGeometry_Polygon &p) {
            QList<QPointF> out;
            for (const SpatialPoint &point : p.points)
                out.append({point.x, point.y});
            return out;
        },
        [](const SpatialSelectionGeometry_Point &p) { return QList<QPointF>{{p.x, p.y}}; });
}

bool usable(double side)
{
    return std::isfinite(side) && side > 0;
}

// Twice the signed area of the triangle o, a, b. Going right and then down, (0,0), (1,0), (1,1),
// gives 1; the reverse order gives -1.
double cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// Works for either winding: the point is outside only when the three signs disagree. A point on an
// edge or corner counts as inside, so it blocks an ear.
bool inside(QPointF p, QPointF a, QPointF b, QPointF c)
{
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}
} // namespace

RegionThumbnailLayout regionThumbnailLayout(const SpatialSelectionGeometry &geometry, int assetWidth, int assetHeight,
                                            QSizeF available)
{
    RegionThumbnailLayout layout;
    if (assetWidth <= 0 || assetHeight <= 0) {
        layout.outcome = RegionThumbnailLayout::Outcome::missingDimensions;
        return layout;
    }
    const QList<QPointF> points = pointsOf(geometry);
    if (points.size() < 2)
        return layout;
    double left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF &p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const double boundsW = right - left, boundsH = bottom - top;
    if (!usable(boundsW) || !usable(boundsH) || !usable(available.width()) || !usable(available.height()))
        return layout;
    // Region coordinates are fractions of the asset, so pixels are needed for true proportions.
    // Bounds of 0.5 by 0.5 on a 4000 x 2000 asset are 2000 x 1000; a 100 x 100 box gives scale
    // 0.05 and a region of 100 x 50 at (0, 25).
    const double regionW = boundsW * assetWidth, regionH = boundsH * assetHeight;
    const double scale = std::min(available.width() / regionW, available.height() / regionH);
    const double w = regionW * scale, h = regionH * scale;
    layout.outcome = RegionThumbnailLayout::Outcome::shown;
    layout.region = QRectF((available.width() - w) / 2, (available.height() - h) / 2, w, h);
    // Dividing by the bounds gives the size of the whole picture. In the same example, with left
    // and top at 0.25, it is 200 x 100 at (-50, -25).
    layout.picture = QRectF(-left * w / boundsW, -top * h / boundsH, w / boundsW, h / boundsH);
    if (geometry.is<SpatialSelectionGeometry_Polygon>()) {
        for (const QPointF &p : points)
            layout.clip.append({(p.x() - left) / boundsW * w, (p.y() - top) / boundsH * h});
    } else {
        layout.clip = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    }
    return layout;
}

QList<QPointF> triangulatePolygon(const QList<QPointF> &polygon)
{
    QList<QPointF> out;
    if (polygon.size() < 3)
        return out;
    // Ear clipping over a counter-clockwise copy (y down: positive area).
    QList<QPointF> ring = polygon;
    // Twice the polygon's area; only the sign is used. After the reversal a convex corner has a
    // positive cross product, which the ear test relies on.
    double area = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF &a = ring[i], &b = ring[(i + 1) % ring.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    if (area < 0)
        std::reverse(ring.begin(), ring.end());
    qsizetype guard = ring.size() * ring.size();
    while (ring.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (qsizetype i = 0; i < ring.size(); ++i) {
            const qsizetype n = ring.size();
            const QPointF a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
            if (cross(a, b, c) <= 0)
                continue; // a reflex or flat corner is no ear
            bool empty = true;
            for (qsizetype j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + n - 1) % n || j == (i + 1) % n)
                    continue;
                empty = !inside(ring[j], a, b, c);
            }
            if (!empty)
                continue;
            // The ear is cut by removing its tip b. The indices after it shift, so the search
            // starts again on the smaller ring.
            out << a << b << c;
            ring.removeAt(i);
            clipped = true;
            break;
        }
        if (!clipped)
            break; // not a simple polygon: what is left is dropped rather than drawn wrong
    }
    // A ring still longer than 3 was given up above, and a flat last triangle covers nothing, so
    // neither is added.
    if (ring.size() == 3 && cross(ring[0], ring[1], ring[2]) > 0)
        out << ring[0] << ring[1] << ring[2];
    return out;
}

void RegionThumbnailGeometry::setAssetWidth(int w)
{
    if (w == m_assetWidth)
        return;
    m_assetWidth = w;
    relayout();
}

void RegionThumbnailGeometry::setAssetHeight(int h)
{
    if (h == m_assetHeight)
        return;
    m_assetHeight = h;
    relayout();
}

void RegionThumbnailGeometry::setAvailable(QSizeF size)
{
    if (size == m_available)
        return;
    m_available = size;
    relayout();
}

void RegionThumbnailGeometry::setGeometry(const SpatialSelectionGeometry &geometry)
{
    // Points compared in order, value by value: an equal outline keeps its clip.
    if (geometry == m_geometry)
        return;
    m_geometry = geometry;
    relayout();
}

// The first publish announces the input just stored, even when the layout turns out the same. The
// layout is computed after it, so it also takes in an input that a change handler set meanwhile.
// The second publish announces the outputs.
void RegionThumbnailGeometry::relayout()
{
    publish();
    const RegionThumbnailLayout next = regionThumbnailLayout(m_geometry, m_assetWidth, m_assetHeight, m_available);
    if (next.outcome == m_layout.outcome && next.region == m_layout.region && next.picture == m_layout.picture && next.clip == m_layout.clip)
        return;
    m_layout = next;
    publish();
}
