/*
 * Converts between normalised image coordinates and the view's coordinates, and hit tests
 * rectangles, points and polygons. computeContentRect fits the image into the viewport, and the
 * resulting rectangle is the only state a projection has; each conversion is a scale and offset
 * against it. Conversions to display validate their input and throw SpatialArgumentError, while
 * those from display return none or clamp when the point lies outside. The hit tests are free
 * functions that use no projection, so their tolerances are in whatever units the caller's points
 * have.
 */
#include "spatial_media_projection.h"

#include <algorithm>
#include <cmath>

namespace {

QString number(double v)
{
    // 17 significant digits tell any two doubles apart, so an error shows a value just past 1 as
    // such and not as 1.
    return QString::number(v, 'g', 17);
}

QString pointText(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(number(p.x()), number(p.y()));
}

QString rectText(const PlainRect &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(number(r.left), number(r.top), number(r.right), number(r.bottom));
}

void validateNormalizedPoint(QPointF p)
{
    // The bounds are inclusive and, unlike those for rectangles, have no tolerance.
    const auto inside = [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; };
    if (!inside(p.x()) || !inside(p.y()))
        throw SpatialArgumentError(QStringLiteral("normalized"), pointText(p), QStringLiteral("must be within [0, 1]"));
}

// Checked with the tolerance a saved region may have, then clamped to the image.
PlainRect validatedNormalizedRect(const PlainRect &r)
{
    // Tested separately because each comparison below is false for NaN and would let it through.
    const bool finite = std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
    const double limit = 1 + kRegionEdgeTolerance;
    if (!finite || r.left < 0 || r.top < 0 || r.right > limit || r.bottom > limit || r.left > r.right || r.top > r.bottom)
        throw SpatialArgumentError(QStringLiteral("normalizedRect"), rectText(r), QStringLiteral("must be within [0, 1]"));
    // A right side of 1.0000000005 is within the tolerance and becomes 1. The tolerance is for the
    // far sides only: a left of -0.0000000001 has already been refused. Equal opposite sides pass,
    // so an empty rectangle is allowed.
    return PlainRect{std::min(r.left, 1.0), std::min(r.top, 1.0), std::min(r.right, 1.0), std::min(r.bottom, 1.0)};
}

void validateSize(QSizeF size, const QString &name)
{
    const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
    if (!positive(size.width()) || !positive(size.height()))
        throw SpatialArgumentError(name, QStringLiteral("(%1, %2)").arg(number(size.width()), number(size.height())),
                                   QStringLiteral("must have finite positive dimensions"));
}

void validateTolerance(double value, const QString &name, const QString &message)
{
    if (!std::isfinite(value) || value < 0)
        throw SpatialArgumentError(name, number(value), message);
}

// Finds the nearest point of the segment by projecting p on its line and clamping to the ends. For
// a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, so the nearest point is b and the
// result 9 + 16 = 25. Left squared, so callers compare with a squared limit.
double distanceSquaredToSegment(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length = dx * dx + dy * dy;
    double cx = a.x();
    double cy = a.y();
    // When both ends coincide there is no direction to project on; the distance to a is used and
    // the division by zero avoided.
    if (length != 0) {
        const double t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length, 0.0, 1.0);
        cx = a.x() + dx * t;
        cy = a.y() + dy * t;
    }
    return (p.x() - cx) * (p.x() - cx) + (p.y() - cy) * (p.y() - cy);
}

} // namespace

SpatialArgumentError::SpatialArgumentError(QString name, QString value, QString message)
    : std::invalid_argument(QStringLiteral("Invalid argument %1 (%2): %3").arg(name, value, message).toStdString()),
      m_name(std::move(name)), m_value(std::move(value)), m_message(std::move(message))
{
}

PlainRect SpatialMediaProjection::computeContentRect(QSizeF sourceSize, PlainRect viewportRect)
{
    validateSize(sourceSize, QStringLiteral("sourceSize"));
    const QSizeF viewport(viewportRect.right - viewportRect.left, viewportRect.bottom - viewportRect.top);
    validateSize(viewport, QStringLiteral("viewportRect.size"));
    QSizeF drawn;
    // A viewport wider in proportion than the image is limited by height, otherwise by width. A
    // 100 by 200 image in a 400 by 400 viewport compares 1 with 0.5, is drawn 200 by 400, and ends
    // up at left 100, right 300.
    if (viewport.width() / viewport.height() > sourceSize.width() / sourceSize.height())
        drawn = QSizeF(sourceSize.width() * viewport.height() / sourceSize.height(), viewport.height());
    else
        drawn = QSizeF(viewport.width(), sourceSize.height() * viewport.width() / sourceSize.width());
    const double left = viewportRect.left + (viewport.width() - drawn.width()) / 2;
    const double top = viewportRect.top + (viewport.height() - drawn.height()) / 2;
    return PlainRect{left, top, left + drawn.width(), top + drawn.height()};
}

SpatialMediaProjection SpatialMediaProjection::forView(QSizeF sourceSize, QSizeF viewSize)
{
    return SpatialMediaProjection(computeContentRect(sourceSize, PlainRect{0, 0, viewSize.width(), viewSize.height()}));
}

QPointF SpatialMediaProjection::normalizedPointToDisplay(QPointF n) const
{
    validateNormalizedPoint(n);
    const auto &c = m_contentRect;
    return QPointF(c.left + n.x() * (c.right - c.left), c.top + n.y() * (c.bottom - c.top));
}

// One vertex outside [0, 1] throws for the whole polygon; no partial list is returned. Order and
// count are kept.
QList<QPointF> SpatialMediaProjection::normalizedPolygonToDisplay(const QList<QPointF> &normalized) const
{
    QList<QPointF> out;
    out.reserve(normalized.size());
    for (const QPointF &p : normalized)
        out.append(normalizedPointToDisplay(p));
    return out;
}

PlainRect SpatialMediaProjection::normalizedRectToDisplay(PlainRect normalized) const
{
    const PlainRect n = validatedNormalizedRect(normalized);
    const auto &c = m_contentRect;
    const double w = c.right - c.left;
    const double h = c.bottom - c.top;
    return PlainRect{c.left + n.left * w, c.top + n.top * h, c.left + n.right * w, c.top + n.bottom * h};
}

// Does no range check of its own; the two callers reject or clamp first. It divides by the content
// rectangle's width and height, so neither may be zero.
QPointF SpatialMediaProjection::toNormalized(double x, double y) const
{
    const auto &c = m_contentRect;
    return QPointF((x - c.left) / (c.right - c.left), (y - c.top) / (c.bottom - c.top));
}

std::optional<QPointF> SpatialMediaProjection::displayPointToNormalized(QPointF d) const
{
    const auto &c = m_contentRect;
    // Written as a negated inside test so that a NaN coordinate, for which the comparisons are
    // false, gives none.
    if (!(c.left <= d.x() && d.x() <= c.right && c.top <= d.y() && d.y() <= c.bottom))
        return std::nullopt;
    return toNormalized(d.x(), d.y());
}

// Moves a point outside the picture to the nearest place on its border. With content from (100, 0)
// to (300, 400), (350, 200) becomes (1, 0.5).
QPointF SpatialMediaProjection::displayPointToNormalizedClamped(QPointF d) const
{
    const auto &c = m_contentRect;
    return toNormalized(std::clamp(d.x(), c.left, c.right), std::clamp(d.y(), c.top, c.bottom));
}

// Tests corners, then edges, then the body, so the smaller targets win where zones overlap. For a
// rectangle (0, 0, 100, 50) with corner tolerance 10 and edge tolerance 5, (6, 6) is the top left
// corner, (50, -4) the top edge, (50, -6) none and (50, 25) the body.
RectHitRegion hitTestRectRegion(QPointF p, PlainRect r, double cornerTolerance, double edgeTolerance)
{
    validateTolerance(edgeTolerance, QStringLiteral("edgeTolerance"), QString());
    validateTolerance(cornerTolerance, QStringLiteral("cornerTolerance"), QString());
    const double c2 = cornerTolerance * cornerTolerance;
    // Corner zones are discs around the corner, compared squared to avoid a root; a point exactly
    // at the tolerance counts.
    const auto near = [&](double x, double y) { return (p.x() - x) * (p.x() - x) + (p.y() - y) * (p.y() - y) <= c2; };
    if (near(r.left, r.top))
        return RectHitRegion::topLeftCorner;
    if (near(r.right, r.top))
        return RectHitRegion::topRightCorner;
    if (near(r.right, r.bottom))
        return RectHitRegion::bottomRightCorner;
    if (near(r.left, r.bottom))
        return RectHitRegion::bottomLeftCorner;
    const double e = edgeTolerance;
    // The rectangle grown by the edge tolerance. Without this, a point level with an edge but far
    // beyond its end would count as on it, since the edge tests look at one coordinate only.
    const bool alongX = r.left - e <= p.x() && p.x() <= r.right + e;
    const bool alongY = r.top - e <= p.y() && p.y() <= r.bottom + e;
    if (!alongX || !alongY)
        return RectHitRegion::none;
    // On a rectangle thinner than the tolerances several edges match; the order here decides, top
    // first and left last.
    if (std::abs(p.y() - r.top) <= e)
        return RectHitRegion::topEdge;
    if (std::abs(p.x() - r.right) <= e)
        return RectHitRegion::rightEdge;
    if (std::abs(p.y() - r.bottom) <= e)
        return RectHitRegion::bottomEdge;
    if (std::abs(p.x() - r.left) <= e)
        return RectHitRegion::leftEdge;
    if (r.left <= p.x() && p.x() <= r.right && r.top <= p.y() && p.y() <= r.bottom)
        return RectHitRegion::body;
    return RectHitRegion::none;
}

bool hitTestPointProximity(QPointF p, QPointF q, double radius)
{
    validateTolerance(radius, QStringLiteral("radius"), QStringLiteral("must be finite and non-negative"));
    const double dx = p.x() - q.x();
    const double dy = p.y() - q.y();
    // The circle's border counts as a hit, and a radius of 0 matches coinciding points.
    return dx * dx + dy * dy <= radius * radius;
}

// Even-odd test: a ray from p towards larger x flips the state at each side it crosses, so an odd
// number of crossings means inside. Points on the outline count as inside, and fewer than three
// vertices enclose nothing.
bool hitTestPolygonBody(QPointF p, const QList<QPointF> &v)
{
    const qsizetype n = v.size();
    if (n < 3)
        return false;
    constexpr double kBoundary = 1e-9;
    bool inside = false;
    for (qsizetype i = 0; i < n; ++i) {
        // Pairs each vertex with the one before it; for i = 0 that is the last, which closes the
        // outline.
        const QPointF a = v[(i + n - 1) % n];
        const QPointF b = v[i];
        // Decided before the crossing count, whose result for a point on a side would depend on
        // rounding.
        if (distanceSquaredToSegment(p, a, b) <= kBoundary * kBoundary)
            return true;
        // One end must be strictly below p in value and the other not, so a ray through a shared
        // vertex is not counted twice on a passing outline. Horizontal sides never qualify, which
        // keeps the divisor below from being zero.
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double xCross = a.x() + (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y());
            if (p.x() < xCross)
                inside = !inside;
        }
    }
    return inside;
}
