// Where the draft bar of a region sits in the view: centred under the region's outline when
// there is room below it, above it otherwise, kept inside the view; 48 high, at most 320 wide.
#pragma once

#include "engine_types_semantic_media.h"

#include <QMatrix4x4>
#include <QRectF>
#include <QSizeF>

inline constexpr double kRegionDraftBarHeight = 48;

// `viewTransform` maps the viewer's layout box (of `viewportSize`, the image contained and
// centred in it) into the view of `viewSize`.
QRectF regionDraftBarRect(const SpatialSelectionGeometry &shape, QSizeF sourceSize, QSizeF viewportSize,
                          const QMatrix4x4 &viewTransform, QSizeF viewSize);
