// Where a region stored in normalised source coordinates ((0, 0) the image's top-left corner,
// (1, 1) its bottom-right) lies in a view that draws the image contained and centred, and back;
// with the hit tests that work in either space.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QList>

#include <optional>
#include <stdexcept>

// A rectangle by its four sides, so a side computed by one step is exactly what the next reads.
struct PlainRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const PlainRect &) const = default;
};

// A contract broken by the caller: the argument's name, its value and what was wrong with it.
class SpatialArgumentError : public std::invalid_argument {
public:
    SpatialArgumentError(QString name, QString value, QString message);
    const QString &name() const { return m_name; }
    const QString &value() const { return m_value; }
    const QString &message() const { return m_message; }

private:
    QString m_name;
    QString m_value;
    QString m_message;
};

// The zone of a rectangle under a pointer.
enum class RectHitRegion {
    none,
    body,
    topEdge,
    rightEdge,
    bottomEdge,
    leftEdge,
    topLeftCorner,
    topRightCorner,
    bottomRightCorner,
    bottomLeftCorner,
};

// How far a stored side may lie past the image's edge and still be drawn there: the region
// validity test saves rectangles that far.
inline constexpr double kRegionEdgeTolerance = 1e-9;

class SpatialMediaProjection {
public:
    explicit SpatialMediaProjection(PlainRect contentRect) : m_contentRect(contentRect) {}
    // The image's rectangle in a view, contained and centred. Both sizes must be finite and positive.
    static PlainRect computeContentRect(QSizeF sourceSize, PlainRect viewportRect);
    // A projection over a view of `viewSize` at the origin.
    static SpatialMediaProjection forView(QSizeF sourceSize, QSizeF viewSize);

    const PlainRect &contentRect() const { return m_contentRect; }

    QPointF normalizedPointToDisplay(QPointF normalized) const;
    QList<QPointF> normalizedPolygonToDisplay(const QList<QPointF> &normalized) const;
    // A side up to kRegionEdgeTolerance past 1 is drawn at the image's edge.
    PlainRect normalizedRectToDisplay(PlainRect normalized) const;
    // Absent outside the content rectangle (its border belongs to the image).
    std::optional<QPointF> displayPointToNormalized(QPointF display) const;
    QPointF displayPointToNormalizedClamped(QPointF display) const;

private:
    QPointF toNormalized(double x, double y) const;
    PlainRect m_contentRect;
};

RectHitRegion hitTestRectRegion(QPointF point, PlainRect rect, double cornerTolerance, double edgeTolerance);
bool hitTestPointProximity(QPointF point, QPointF target, double radius);
bool hitTestPolygonBody(QPointF point, const QList<QPointF> &vertices);
