// Where the graph canvas puts its boxes and how its lines run: fixed slots (eight columns, in id
// order, kept for the canvas's life), the first fit, and each relation's strokes. Pure.
#pragma once

#include <QHash>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <optional>

namespace GraphGeometry {

inline constexpr double kBoxWidth = 180;
inline constexpr double kBoxHeight = 72;
inline constexpr double kSurfaceWidth = 2300;
inline constexpr double kSurfaceHeight = 2500;
inline constexpr double kMinScale = 0.12;
inline constexpr double kMaxScale = 3;
inline constexpr double kMaxFitScale = 1.2;
inline constexpr double kBoundaryMargin = 1000;
inline constexpr double kLineInset = 58;
inline constexpr double kArrowLength = 10;
inline constexpr double kArrowSpread = 0.5;

// The slot of the n-th id placed.
QPointF slot(int n);

// The positions of every id ever placed on one canvas. `place` gives each id of the list, taken
// in code-unit order, that has none the next free slot; ids that left keep theirs.
class GraphSlots {
public:
    void place(QStringList ids);
    std::optional<QPointF> position(const QString &id) const;
    const QHash<QString, QPointF> &positions() const { return m_positions; }
    int count() const { return int(m_positions.size()); }

private:
    QHash<QString, QPointF> m_positions;
};

// The scale that shows every position from the surface's top-left corner, within 0.12 and 1.2;
// none without positions or without a viewport.
std::optional<double> fitScale(QSizeF viewport, const QList<QPointF> &positions);

enum class EdgeStyle { related, child, derivation };
EdgeStyle edgeStyle(const QString &relationshipType);

struct EdgeStrokes {
    EdgeStyle style = EdgeStyle::related;
    QLineF line;               // from 58 past the source's centre to 58 short of the target's
    QList<QLineF> strokes;     // what is drawn: the line or its dashes, then the arrowhead
};

// The box centres joined, or none when they lie less than 1 apart.
std::optional<EdgeStrokes> edgeStrokes(QPointF sourceTopLeft, QPointF targetTopLeft, const QString &relationshipType);
// Dashes 9 long with gaps of 5; none for a line shorter than 1.
QList<QLineF> dashedLine(QPointF start, QPointF end);
// The two strokes of an arrowhead at `end` for a line whose direction has angle `angle`.
QList<QLineF> arrowhead(QPointF end, double angle);

} // namespace GraphGeometry
