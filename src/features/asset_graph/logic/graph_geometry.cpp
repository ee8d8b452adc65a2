/*
 * Computes the canvas layout from plain numbers: ids become slots, slots a fitting scale, and
 * pairs of box corners the segments to draw. Only GraphSlots keeps state; the free functions
 * depend on their arguments alone. An edge is shortened first, then dashed if its style asks for
 * it, and gets its arrowhead last.
 */
#include "graph_geometry.h"

#include <algorithm>
#include <cmath>

namespace GraphGeometry {

QPointF slot(int n)
{
    // Index 10 falls in column 2 of row 1, at (610, 240).
    return {double(n % 8) * 260 + 90, double(n / 8) * 150 + 90};
}

void GraphSlots::place(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    // Nothing is ever removed, so the map's size is the next free index, and a repeated id is
    // skipped. Placing b and a gives a slot 0 and b slot 1; an id added later gets slot 2 even if
    // it sorts first.
    for (const QString &id : std::as_const(ids))
        if (!m_positions.contains(id))
            m_positions.insert(id, slot(int(m_positions.size())));
}

std::optional<QPointF> GraphSlots::position(const QString &id) const
{
    const auto it = m_positions.constFind(id);
    if (it == m_positions.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<double> fitScale(QSizeF viewport, const QList<QPointF> &positions)
{
    if (positions.isEmpty() || viewport.width() <= 0 || viewport.height() <= 0)
        return std::nullopt;
    double right = 0, bottom = 0;
    for (const QPointF &p : positions) {
        right = std::max(right, p.x() + kBoxWidth + 30);
        bottom = std::max(bottom, p.y() + kBoxHeight + 28);
    }
    // The tighter side decides. One box at (90, 90) needs 300 by 190 with its margins, so a 240 by
    // 190 viewport gives 0.8, while 600 by 380 would give 2 and is held at 1.2.
    return std::clamp(std::min(viewport.width() / right, viewport.height() / bottom), kMinScale, kMaxFitScale);
}

EdgeStyle edgeStyle(const QString &relationshipType)
{
    if (relationshipType == QLatin1String("derivation"))
        return EdgeStyle::derivation;
    if (relationshipType == QLatin1String("child"))
        return EdgeStyle::child;
    // Any other type, unknown ones included, is drawn as a plain line without an arrowhead.
    return EdgeStyle::related;
}

QList<QLineF> dashedLine(QPointF start, QPointF end)
{
    const QPointF delta = end - start;
    const double length = std::hypot(delta.x(), delta.y());
    QList<QLineF> dashes;
    if (length < 1)
        return dashes;
    const QPointF u = delta / length;
    for (double d = 0; d < length; d += 14)
        dashes.append(QLineF(start + u * d, start + u * std::min(d + 9, length)));
    return dashes;
}

QList<QLineF> arrowhead(QPointF end, double angle)
{
    // Both sides run back from the tip, turned 0.5 radians either way; at angle 0 they end about
    // 8.8 behind it and 4.8 to each side.
    return {QLineF(end, end - kArrowLength * QPointF(std::cos(angle + kArrowSpread), std::sin(angle + kArrowSpread))),
            QLineF(end, end - kArrowLength * QPointF(std::cos(angle - kArrowSpread), std::sin(angle - kArrowSpread)))};
}

std::optional<EdgeStrokes> edgeStrokes(QPointF sourceTopLeft, QPointF targetTopLeft, const QString &relationshipType)
{
    const QPointF centreOffset(kBoxWidth / 2, kBoxHeight / 2);
    const QPointF from = sourceTopLeft + centreOffset, to = targetTopLeft + centreOffset;
    const QPointF delta = to - from;
    const double distance = std::hypot(delta.x(), delta.y());
    if (distance < 1)
        return std::nullopt;
    const QPointF u = delta / distance;
    EdgeStrokes edge;
    edge.style = edgeStyle(relationshipType);
    // Neighbours in a row have centres 260 apart, leaving a line of 144. Distinct slots lie at
    // least 150 apart, more than both insets together, so the ends cannot cross.
    edge.line = QLineF(from + kLineInset * u, to - kLineInset * u);
    if (edge.style == EdgeStyle::derivation)
        edge.strokes = dashedLine(edge.line.p1(), edge.line.p2());
    else
        edge.strokes.append(edge.line);
    // Added after the dashing, so the head stays solid on a derivation too.
    if (edge.style != EdgeStyle::related)
        edge.strokes += arrowhead(edge.line.p2(), std::atan2(u.y(), u.x()));
    return edge;
}

} // namespace GraphGeometry
