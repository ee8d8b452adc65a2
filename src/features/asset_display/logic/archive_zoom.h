// The zoom and pan of a screenshot capture in the web-link viewer: the picture fitted to the
// area's width times the zoom, panned by an offset that never shows a gap at its right or bottom
// edge nor moves its corner past its resting place. Pure.
#pragma once

#include <QPointF>
#include <QSizeF>

struct ArchiveZoom {
    static constexpr double kMin = 0.35;
    static constexpr double kMax = 4.0;
    static constexpr double kButtonStep = 0.15;
    static constexpr double kWheelStep = 0.08;
    static constexpr double kDragThreshold = 1.01; // drags pan only above this zoom

    double zoom = 1.0;
    QPointF pan;       // each coordinate at most 0
    QSizeF viewport;   // the area at the last layout
    QSizeF content;    // the picture's size as last measured (0 by 0 until then), at `zoom`

    // The picture's size at zoom `z`: the measured size scaled, or the area's width by its
    // height before a measurement.
    QSizeF scaledContent(double z) const;
    // The picture's left edge before panning: centred while narrower than the area.
    static double baseLeft(const QSizeF &content, const QSizeF &viewport);
    QPointF clampPan(QPointF offset, double z) const;
    QPointF clampPan(QPointF offset) const { return clampPan(offset, zoom); }
    // The pan that keeps the picture's point under `focal` in place from the stored zoom to `z`.
    QPointF zoomAdjustedPan(QPointF focal, double z) const;

    // Operations, each one state change.
    void setZoom(double z, const QPointF *focal = nullptr);
    void panBy(QPointF delta) { pan = clampPan(pan + delta); }
    // A wheel turn: with Control a zoom step about the pointer (up zooms in), else a scroll.
    void wheel(QPointF angleOrPixelDelta, bool control, QPointF pointer);
    // A drag pans only while zoomed in.
    bool takesDrags() const { return zoom > kDragThreshold; }
    // A new measurement of the picture (at least half a pixel apart) is kept and the pan clamped.
    void measured(QSizeF size);
    // A new asset, new links or another capture.
    void reset() { *this = ArchiveZoom{1.0, {}, viewport, {}}; }
    // The zoom in whole percent, as the pill shows it.
    int percent() const;
};
