/*
 * Checks, hit-tests, moves, resizes and converts region shapes (points, polygons, rectangles) in
 * coordinates where the image spans 0 to 1 on both axes. The functions share no state and pick the
 * rule for a shape's kind through visit or as. Pixels matter just for validity and resizing, where
 * sourceSize turns "one source pixel" into a fraction. Moved polygons and rectangles are rebuilt
 * through the same two clamping helpers that the conversions use; whether the result may be saved
 * is a separate question, answered by validRegionGeometry.
 */
#include "spatial_region_geometry.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr double kPointHitRadius = 0.015;
constexpr double kCollinear = 1e-12;
constexpr qsizetype kMaxPolygonVertices = 4096;

// Twice the signed area of the triangle o, a, b: the sign tells on which side of the line o–a the
// point b lies, and zero puts all three on one line.
double cross(QPointF o, QPointF a, QPointF b)
{
    return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
}

// The near-zero cross product only places c on the endless line through a and b; the box test then
// limits it to the closed segment, ends included.
bool onSegment(QPointF a, QPointF b, QPointF c)
{
    return std::abs(cross(a, b, c)) < kCollinear && std::min(a.x(), b.x()) <= c.x() && c.x() <= std::max(a.x(), b.x()) &&
           std::min(a.y(), b.y()) <= c.y() && c.y() <= std::max(a.y(), b.y());
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

QList<QPointF> pointsOf(const QList<SpatialPoint> &points)
{
    QList<QPointF> out;
    out.reserve(points.size());
    for (const auto &p : points)
        out.append(QPointF(p.x, p.y));
    return out;
}

bool validRectangle(const SpatialSelectionGeometry_Rectangle &r, QSizeF size)
{
    // Refused first because comparisons with NaN are false: a NaN x would slip through the border
    // tests below.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return false;
    const double limit = 1 + kRegionEdgeTolerance;
    if (r.x < 0 || r.y < 0 || r.x + r.width > limit || r.y + r.height > limit)
        return false;
    // On a source 1920 pixels wide, a width of 0.0005 is 0.96 pixel and is refused, while 0.001 is
    // 1.92 and passes. A zero or negative width or height fails here too.
    return r.width * size.width() >= 1 && r.height * size.height() >= 1;
}

bool validPolygon(const QList<SpatialPoint> &v, QSizeF size)
{
    const qsizetype n = v.size();
    if (n < 3 || n > kMaxPolygonVertices)
        return false;
    std::set<std::pair<double, double>> distinct;
    for (const auto &p : v) {
        // Must come before the insertion: NaN breaks the ordering that std::set relies on.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1)
            return false;
        distinct.emplace(p.x, p.y);
    }
    // A ring that repeats its first vertex at the end is refused here; the closing edge is implied
    // by the modulo below.
    if (qsizetype(distinct.size()) != n)
        return false;
    const QList<QPointF> pts = pointsOf(v);
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = i + 1; j < n; ++j) {
            // Neighbouring edges share a vertex and would always count as touching; the first and
            // last edge are neighbours too. In a triangle every pair is skipped, so a flat one is
            // left to the area test.
            if (j == i + 1 || (i == 0 && j == n - 1))
                continue;
            if (spatial_detail::segmentsIntersect(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n]))
                return false;
        }
    }
    // Shoelace sum, twice the signed area; abs makes the winding irrelevant. A square of side 0.1
    // sums to 0.02, which on a 100 by 100 source is 0.02 * 10000 / 2 = 100 square pixels.
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = pts[i];
        const QPointF b = pts[(i + 1) % n];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) * size.width() * size.height() / 2 >= 1;
}

bool contains(const SpatialSelectionGeometry &shape, QPointF p)
{
    return shape.visit(
        [&](const SpatialSelectionGeometry_Point &s) { return hitTestPointProximity(p, QPointF(s.x, s.y), kPointHitRadius); },
        [&](const SpatialSelectionGeometry_Polygon &s) { return hitTestPolygonBody(p, pointsOf(s.points)); },
        [&](const SpatialSelectionGeometry_Rectangle &s) {
            return s.x <= p.x() && p.x() <= s.x + s.width && s.y <= p.y() && p.y() <= s.y + s.height;
        });
}

// The delta that keeps [lo, hi] inside [0, 1]; none when the span is wider than the image.
double boundedDelta(double delta, double lo, double hi)
{
    // For a span from 0.2 to 0.5 the delta may run from -0.2 to 0.5, so a request of 0.7 becomes
    // 0.5. A span partly outside is pulled in even by a zero delta.
    const double lower = -lo;
    const double upper = 1 - hi;
    // std::clamp needs ordered bounds, so this case has to leave before it.
    if (lower > upper)
        return 0;
    return std::clamp(delta, lower, upper);
}

} // namespace

namespace spatial_detail {

bool segmentsIntersect(QPointF p1, QPointF p2, QPointF p3, QPointF p4)
{
    // Each pair of signs tells whether one segment's ends lie on opposite sides of the other's
    // line. For the diagonals (0,0)–(1,1) and (0,1)–(1,0) they are 1, -1 and -1, 1: a true
    // crossing.
    const double d1 = cross(p1, p2, p3);
    const double d2 = cross(p1, p2, p4);
    const double d3 = cross(p3, p4, p1);
    const double d4 = cross(p3, p4, p2);
    if (d1 * d2 < 0 && d3 * d4 < 0)
        return true;
    // Touching ends and overlaps in line give zero products, which the strict test above misses.
    return onSegment(p1, p2, p3) || onSegment(p1, p2, p4) || onSegment(p3, p4, p1) || onSegment(p3, p4, p2);
}

} // namespace spatial_detail

// A point is never valid as a region, though it can still be hit-tested, moved and clamped.
bool validRegionGeometry(const SpatialSelectionGeometry &shape, QSizeF sourceSize)
{
    return shape.visit([](const SpatialSelectionGeometry_Point &) { return false; },
                       [&](const SpatialSelectionGeometry_Polygon &s) { return validPolygon(s.points, sourceSize); },
                       [&](const SpatialSelectionGeometry_Rectangle &s) { return validRectangle(s, sourceSize); });
}

QList<SpatialSelection> hitTestAllSpatialSelections(QPointF point, const QList<SpatialSelection> &selections)
{
    QList<SpatialSelection> hits;
    for (auto it = selections.crbegin(); it != selections.crend(); ++it)
        if (contains(it->geometry, point))
            hits.append(*it);
    return hits;
}

std::optional<SpatialSelection> hitTestSpatialSelections(QPointF point, const QList<SpatialSelection> &selections)
{
    // Taking the head of the full list keeps both functions agreed on which region is on top.
    const auto hits = hitTestAllSpatialSelections(point, selections);
    if (hits.isEmpty())
        return std::nullopt;
    return hits.first();
}

SpatialSelectionGeometry moveRegionGeometry(const SpatialSelectionGeometry &shape, QPointF delta)
{
    QList<QPointF> pts = shape.visit(
        [](const SpatialSelectionGeometry_Point &s) { return QList<QPointF>{QPointF(s.x, s.y)}; },
        [](const SpatialSelectionGeometry_Polygon &s) { return pointsOf(s.points); },
        [](const SpatialSelectionGeometry_Rectangle &s) {
            // Two opposite corners are enough to find the bounds.
            return QList<QPointF>{QPointF(s.x, s.y), QPointF(s.x + s.width, s.y + s.height)};
        });
    // A polygon without vertices has no bounds, and pts[0] below would read past the end.
    if (pts.isEmpty())
        return shape;
    double minX = pts[0].x(), maxX = pts[0].x(), minY = pts[0].y(), maxY = pts[0].y();
    for (const QPointF &p : pts) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // One delta for the whole shape keeps its form, where clamping each vertex would flatten it at
    // the border. The axes are limited separately, so a shape stopped at one side can still slide
    // along it.
    const double dx = boundedDelta(delta.x(), minX, maxX);
    const double dy = boundedDelta(delta.y(), minY, maxY);
    return shape.visit(
        [&](const SpatialSelectionGeometry_Point &s) { return SpatialSelectionGeometry::point(s.x + dx, s.y + dy); },
        [&](const SpatialSelectionGeometry_Polygon &) {
            for (QPointF &p : pts)
                p += QPointF(dx, dy);
            return spatialPolygonGeometryFromOffsets(pts);
        },
        [&](const SpatialSelectionGeometry_Rectangle &s) {
            // The conversion clamps the sides, so a right side stored slightly past 1 is trimmed
            // when the shape is too wide to be shifted inside.
            return spatialRectangleGeometryFromRect(PlainRect{s.x + dx, s.y + dy, s.x + s.width + dx, s.y + s.height + dy});
        });
}

PlainRect resizeRegionRectangle(PlainRect r, RectHitRegion zone, QPointF delta, QSizeF sourceSize)
{
    const double minW = 1 / sourceSize.width();
    const double minH = 1 / sourceSize.height();
    using Z = RectHitRegion;
    const auto is = [zone](std::initializer_list<Z> zones) { return std::find(zones.begin(), zones.end(), zone) != zones.end(); };
    // The four tests are independent, so a corner matches two of them and moves both its sides; a
    // zone in none of the lists leaves the rectangle as it was. With right at 0.5 on a source 100
    // pixels wide, left stops at 0.49. The inner max and min keep the clamp bounds ordered when
    // the opposite side is under a pixel from the border.
    if (is({Z::leftEdge, Z::topLeftCorner, Z::bottomLeftCorner}))
        r.left = std::clamp(r.left + delta.x(), 0.0, std::max(0.0, r.right - minW));
    if (is({Z::rightEdge, Z::topRightCorner, Z::bottomRightCorner}))
        r.right = std::clamp(r.right + delta.x(), std::min(1.0, r.left + minW), 1.0);
    if (is({Z::topEdge, Z::topLeftCorner, Z::topRightCorner}))
        r.top = std::clamp(r.top + delta.y(), 0.0, std::max(0.0, r.bottom - minH));
    if (is({Z::bottomEdge, Z::bottomLeftCorner, Z::bottomRightCorner}))
        r.bottom = std::clamp(r.bottom + delta.y(), std::min(1.0, r.top + minH), 1.0);
    return r;
}

SpatialSelectionGeometry spatialRectangleGeometryFromRect(PlainRect r)
{
    const double left = clamp01(r.left);
    const double top = clamp01(r.top);
    // The size comes from the clamped sides: left -0.1 and right 0.4 give x 0 and width 0.4, not
    // 0.5.
    return SpatialSelectionGeometry::rectangle(left, top, clamp01(r.right) - left, clamp01(r.bottom) - top);
}

// Vertices are clamped one by one, which can merge them: (1.1, 0.5) and (1.3, 0.5) both become (1,
// 0.5), and validPolygon then refuses the shape.
SpatialSelectionGeometry spatialPolygonGeometryFromOffsets(const QList<QPointF> &points)
{
    QList<SpatialPoint> vertices;
    vertices.reserve(points.size());
    for (const QPointF &p : points)
        vertices.append(SpatialPoint{clamp01(p.x()), clamp01(p.y())});
    return SpatialSelectionGeometry::polygon(vertices);
}

std::optional<PlainRect> spatialRectangleRect(const SpatialSelectionGeometry &shape)
{
    if (const auto *r = shape.as<SpatialSelectionGeometry_Rectangle>())
        return PlainRect{r->x, r->y, r->x + r->width, r->y + r->height};
    return std::nullopt;
}

std::optional<QList<QPointF>> spatialPolygonPoints(const SpatialSelectionGeometry &shape)
{
    if (const auto *p = shape.as<SpatialSelectionGeometry_Polygon>())
        return pointsOf(p->points);
    return std::nullopt;
}

// Cuts off what lies outside instead of shifting the shape inside, as moveRegionGeometry does.
SpatialSelectionGeometry spatialGeometryClampedToImage(const SpatialSelectionGeometry &shape)
{
    return shape.visit(
        [](const SpatialSelectionGeometry_Point &s) { return SpatialSelectionGeometry::point(clamp01(s.x), clamp01(s.y)); },
        [](const SpatialSelectionGeometry_Polygon &s) { return spatialPolygonGeometryFromOffsets(pointsOf(s.points)); },
        [](const SpatialSelectionGeometry_Rectangle &s) {
            return spatialRectangleGeometryFromRect(PlainRect{s.x, s.y, s.x + s.width, s.y + s.height});
        });
}
