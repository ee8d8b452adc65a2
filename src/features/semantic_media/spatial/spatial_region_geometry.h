// The region editor's rules for the engine's region shapes, in normalised source coordinates:
// whether a shape may be saved, which stored regions lie under a point, moving a shape without
// letting it leave the image, resizing a rectangle by an edge or corner, and conversions.
#pragma once

#include "engine_types_semantic_media.h"
#include "spatial_media_projection.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

// At least one source pixel on each axis (a polygon: one square pixel), inside the image; a
// rectangle's right and bottom sides may pass 1 by kRegionEdgeTolerance, a polygon's vertices
// may not; a polygon has 3 to 4096 distinct vertices and no edge touches a non-adjacent one.
bool validRegionGeometry(const SpatialSelectionGeometry &shape, QSizeF sourceSize);

// The selections whose shape holds the point, the last in the list (drawn on top) first.
QList<SpatialSelection> hitTestAllSpatialSelections(QPointF point, const QList<SpatialSelection> &selections);
std::optional<SpatialSelection> hitTestSpatialSelections(QPointF point, const QList<SpatialSelection> &selections);

// Moved as a whole and stopped at the image's border; on an axis where the shape is wider than
// the image (a saved rectangle may be, by the tolerance) it does not move.
SpatialSelectionGeometry moveRegionGeometry(const SpatialSelectionGeometry &shape, QPointF delta);
// The sides the zone holds moved by the delta, each stopping one source pixel short of the
// opposite side and inside [0, 1].
PlainRect resizeRegionRectangle(PlainRect rect, RectHitRegion zone, QPointF delta, QSizeF sourceSize);

SpatialSelectionGeometry spatialRectangleGeometryFromRect(PlainRect rect);
SpatialSelectionGeometry spatialPolygonGeometryFromOffsets(const QList<QPointF> &points);
std::optional<PlainRect> spatialRectangleRect(const SpatialSelectionGeometry &shape);
std::optional<QList<QPointF>> spatialPolygonPoints(const SpatialSelectionGeometry &shape);
// A stored shape with every coordinate brought into [0, 1], as views project it.
SpatialSelectionGeometry spatialGeometryClampedToImage(const SpatialSelectionGeometry &shape);

namespace spatial_detail {
// Whether the closed segments p1–p2 and p3–p4 share a point.
bool segmentsIntersect(QPointF p1, QPointF p2, QPointF p3, QPointF p4);
} // namespace spatial_detail
