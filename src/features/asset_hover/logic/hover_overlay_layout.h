// The box of a full hover overlay (image, video, audio): its size from the media's proportions,
// the window and the preview settings, and its place beside the pointer that opened it. Pure;
// every overlay computes it again on each layout pass with the settings of that moment.
#pragma once

#include "core/settings/view_settings.h"

#include <QPointF>
#include <QSizeF>

// What the layout reads besides its arguments: the preview settings (none while they load)
// and the home page's content area, for the content-panel sizing mode.
struct HoverLayoutInputs {
    std::optional<PreviewSettingsState> settings;
    double contentAreaOffset = 210;
    double contentAreaWidth = 0;

    double previewSize() const { return settings ? settings->hoverPreviewSize : 0.85; }
    HoverPreviewSizingMode sizingMode() const { return settings ? settings->hoverPreviewSizingMode : HoverPreviewSizingMode::screen; }
};

struct HoverOverlayLayout {
    double width = 0;
    double height = 0;
    double viewportWidth = 0;
    double viewportHeight = 0;
    bool operator==(const HoverOverlayLayout &) const = default;

    struct HorizontalBounds {
        double start = 0;
        double end = 0;
        bool operator==(const HorizontalBounds &) const = default;
    };

    static constexpr double kEdgeMargin = 24;
    static constexpr double kVerticalReserve = 48;

    // The area a box is sized for: the overlay's own constraints when finite and above 0, else
    // the window.
    static QSizeF overlaySizeFor(QSizeF window, QSizeF constraints);
    static HoverOverlayLayout calculateSize(QSizeF cardSize, const HoverLayoutInputs &in, QSizeF area,
                                            double mediaHeight, double mediaWidth);
    static HoverOverlayLayout calculateAudioSize(const HoverLayoutInputs &in, QSizeF area);
    static QPointF calculatePosition(QPointF anchor, const HoverLayoutInputs &in, const HoverOverlayLayout &layout);
    static HorizontalBounds horizontalBounds(const HoverLayoutInputs &in, QSizeF area, HoverPreviewSizingMode mode);
    static double clampStartToBounds(const HorizontalBounds &bounds, double start, double width);
};
