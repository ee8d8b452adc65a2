// The arithmetic of the board workspace: its view changes, where added assets go and how far a
// resize may go. Pure; the workspace and its tests share it.
#pragma once

#include "domain/board.h"

#include <QSizeF>
#include <QStringList>

namespace board_view {

inline constexpr double kCanvasWidth = 3600;
inline constexpr double kCanvasHeight = 2400;
inline constexpr double kBoundaryMargin = 2400;
inline constexpr double kMinScale = 0.2;
inline constexpr double kMaxScale = 4.0;
inline constexpr double kZoomStep = 1.2;
inline constexpr BoardSize kNewItemSize{240, 180};
inline constexpr BoardSize kMinItemSize{96, 72};
inline constexpr BoardSize kMaxItemSize{1600, 1200};

// The scale times the factor, within the scale limits; the canvas origin stays where it is.
BoardViewportState zoomBy(const BoardViewportState &view, double factor);
// The identity view.
BoardViewportState resetView();
// Every item in sight: the items' bounding box with 96 around it, scaled within 0.25..2.0 and
// centred; the reset view when there are no items or the view has no size yet.
BoardViewportState fitView(const QList<AssetBoardItem> &items, QSizeF viewSize);
// The items for assets new to the board, continuing a grid of four columns after the items
// already there; ids come from `makeId`.
QList<AssetBoardItem> placeNewAssets(const QList<AssetBoardItem> &existing, const QStringList &assetIds,
                                     const std::function<QString()> &makeId);
// The viewer's own gestures: a pan by a pointer movement and a zoom about a point of the view,
// within the scale limits, keeping the canvas and its boundary margin over the whole view.
BoardViewportState panBy(const BoardViewportState &view, double dx, double dy, QSizeF viewSize);
BoardViewportState zoomAround(const BoardViewportState &view, double factor, double px, double py, QSizeF viewSize);
BoardViewportState keepInBounds(const BoardViewportState &view, QSizeF viewSize);

// A pointer movement in view pixels, at the view's scale, on an item's place or size.
AssetBoardItem movedBy(const AssetBoardItem &item, double dx, double dy, double scale);
AssetBoardItem resizedBy(const AssetBoardItem &item, double dx, double dy, double scale);

} // namespace board_view
