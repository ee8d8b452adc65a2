/*
 * Places the draft bar by reducing a shape to outline points, mapping each one from image to
 * layout box to view, and fitting a bar around their bounding box. The shape is clamped to the
 * image first, so a part dragged outside it does not pull the bar away. A shape with no outline
 * gives an empty rectangle.
 */
#include "region_draft_placement.h"

#include "spatial_media_projection.h"
#include "spatial_region_geometry.h"

#include <algorithm>

QRectF regionDraftBarRect(const SpatialSelectionGeometry &shape, QSizeF sourceSize, QSizeF viewportSize,
                          const QMatrix4x4 &viewTransform, QSizeF viewSize)
{
    const auto projection = SpatialMediaProjection::forView(sourceSize, viewportSize);
    QList<QPointF> outline;
    const SpatialSelectionGeometry clamped = spatialGeometryClampedToImage(shape);
    if (auto rect = spatialRectangleRect(clamped))
        outline = {{rect->left, rect->top}, {rect->right, rect->top}, {rect->right, rect->bottom}, {rect->left, rect->bottom}};
    else if (auto points = spatialPolygonPoints(clamped))
        outline = *points;
    else if (const auto *point = clamped.as<SpatialSelectionGeometry_Point>())
        outline = {{point->x, point->y}};
    if (outline.isEmpty())
        return {};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF p = viewTransform.map(projection.normalizedPointToDisplay(outline[i]));
        if (i == 0) {
            minX = maxX = p.x();
            minY = maxY = p.y();
        }
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const double w = std::clamp(viewSize.width() - 16, 0.0, 320.0);
    // In a view 400 wide w is 320, so an outline from 100 to 200 gives (300 - 320) / 2 = -10,
    // raised to 8. The inner max keeps the upper bound from dropping below 8, which std::clamp
    // requires.
    const double left = std::clamp((minX + maxX - w) / 2, 8.0, std::max(8.0, viewSize.width() - w - 8));
    double top = maxY + 12;
    if (maxY + 12 + kRegionDraftBarHeight > viewSize.height() - 8)
        top = minY - kRegionDraftBarHeight - 12;
    top = std::clamp(top, 8.0, std::max(8.0, viewSize.height() - kRegionDraftBarHeight - 8));
    return QRectF(left, top, w, kRegionDraftBarHeight);
}
