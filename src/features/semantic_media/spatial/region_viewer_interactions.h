// What the plain image viewer knows of an image's saved regions while the regions tool is
// closed: the names of the region assets under the pointer, and a double click on a region that
// opens the tool on it. Both undo the viewer's transform (zoom, pan, flips, rotation) and then
// the picture's fit in its layout box.
#pragma once

#include "features/semantic_media/data/semantic_media_repository.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class AppScope;

// The point of the image under `position` (in the viewer's own coordinates), in normalised
// source coordinates; none outside the picture or when the transform cannot be undone.
// `viewTransform` maps the layout box of `viewportSize` into the viewer.
std::optional<QPointF> regionViewerImagePoint(const QMatrix4x4 &viewTransform, QSizeF sourceSize, QSizeF viewportSize, QPointF position);

// The names of the region assets of every saved region under `point`, the top-most region's
// first, each name once, joined by " · "; empty when none.
QString regionHoverLabel(QPointF point, const QList<SpatialSelection> &selections, const RegionAssetsBySelection &regionAssets);

// Where the label's top-left corner sits beside the pointer `hover` in a box of `box`, kept
// inside it (never left of or above 8).
inline constexpr double kRegionHoverLabelMaxWidth = 200;
QPointF regionHoverLabelPosition(QPointF hover, QSizeF box);

// A double click at `position`: on a saved region (its regions and region assets loaded), the
// regions tool opens on the image with that region selected, and, unless several region assets
// share it, edited with its name field focused; while the image's editor has a draft the click
// is only swallowed. False when the click is not taken (the viewer zooms).
bool beginRegionEditAt(AppScope &scope, const QString &assetId, QSizeF sourceSize, QSizeF viewportSize, const QMatrix4x4 &viewTransform,
                       QPointF position);
