/*
 * Computes an overlay box in two steps: its size from the settings, the area and the media's
 * proportions, then its place beside the anchor. The layout carries the area's size from the first
 * step to the second. Both steps take their left and right limits from horizontalBounds, so they
 * need the same inputs for the box to fit the limits it was sized for.
 */
#include "hover_overlay_layout.h"

#include <algorithm>
#include <cmath>

namespace {

bool usable(double v) { return std::isfinite(v) && v > 0; }

} // namespace

QSizeF HoverOverlayLayout::overlaySizeFor(QSizeF window, QSizeF constraints)
{
    // Each side is chosen on its own, so an unbounded height takes the window's while a finite
    // width stays.
    return {usable(constraints.width()) ? constraints.width() : window.width(),
            usable(constraints.height()) ? constraints.height() : window.height()};
}

HoverOverlayLayout::HorizontalBounds HoverOverlayLayout::horizontalBounds(const HoverLayoutInputs &in, QSizeF area,
                                                                          HoverPreviewSizingMode mode)
{
    const double start = std::min(kEdgeMargin, area.width());
    // In an area too narrow for both margins the end meets the start, so the bounds never turn
    // around.
    const double end = std::max(start, area.width() - kEdgeMargin);
    if (mode == HoverPreviewSizingMode::contentPanel && in.contentAreaWidth > 0) {
        const double candidateStart = std::max(start, in.contentAreaOffset + kEdgeMargin);
        const double candidateEnd = std::min(end, in.contentAreaOffset + in.contentAreaWidth - kEdgeMargin);
        // A panel with no room between its margins is ignored: 40 px wide at offset 210, it would
        // run from 234 to 226.
        if (candidateEnd > candidateStart)
            return {candidateStart, candidateEnd};
    }
    return {start, end};
}

HoverOverlayLayout HoverOverlayLayout::calculateSize(QSizeF cardSize, const HoverLayoutInputs &in, QSizeF area,
                                                     double mediaHeight, double mediaWidth)
{
    const double fraction = in.previewSize();
    // Media without a height counts as square.
    const double aspect = mediaHeight > 0 ? std::max(0.1, mediaWidth / mediaHeight) : 1.0;
    const HorizontalBounds bounds = horizontalBounds(in, area, in.sizingMode());
    const double availableWidth = std::max(1.0, bounds.end - bounds.start);
    const double availableHeight = std::max(1.0, area.height() - kVerticalReserve);

    double width = availableWidth * fraction;
    // In a 1000 x 800 area at 0.85 the limits are 809.2 wide and 639.2 high, so a square picture
    // is cut to 639.2.
    if (width / aspect > fraction * availableHeight)
        width = fraction * availableHeight * aspect;
    // A small box never shrinks below the card it grew out of; the area still caps it below.
    const double smallest = std::min(std::max(cardSize.width() * 1.1, 200.0), availableWidth);
    if (width < smallest)
        width = smallest;
    // Checked after the minimum width, which may have made the box too high again.
    if (width / aspect > availableHeight)
        width = availableHeight * aspect;
    if (width > availableWidth)
        width = availableWidth;
    // The lower limit is itself capped, because std::clamp needs its low bound not to exceed its
    // high one.
    width = std::clamp(width, std::min(100.0, availableWidth), availableWidth);
    return {width, width / aspect, area.width(), area.height()};
}

HoverOverlayLayout HoverOverlayLayout::calculateAudioSize(const HoverLayoutInputs &in, QSizeF area)
{
    const HorizontalBounds bounds = horizontalBounds(in, area, in.sizingMode());
    const double width = std::min(std::max(1.0, bounds.end - bounds.start), 580.0);
    const double height = std::min(std::max(1.0, area.height() - kVerticalReserve), 250.0);
    return {width, height, area.width(), area.height()};
}

double HoverOverlayLayout::clampStartToBounds(const HorizontalBounds &bounds, double start, double width)
{
    // A box that fills or exceeds the bounds starts at their left edge.
    if (!(bounds.end - width > bounds.start))
        return bounds.start;
    return std::clamp(start, bounds.start, bounds.end - width);
}

QPointF HoverOverlayLayout::calculatePosition(QPointF anchor, const HoverLayoutInputs &in, const HoverOverlayLayout &layout)
{
    const HorizontalBounds bounds = horizontalBounds(in, {layout.viewportWidth, layout.viewportHeight}, in.sizingMode());
    const double rightStart = anchor.x();
    const double leftStart = anchor.x() - layout.width;
    const double roomLeft = anchor.x() - bounds.start;
    const double roomRight = bounds.end - anchor.x();
    const bool fitsLeft = layout.width <= roomLeft;
    const bool fitsRight = layout.width <= roomRight;
    double chosen;
    // With bounds 24..976, an anchor at 300 and a 400 px box, there is 676 on the right and 276 on
    // the left, so it opens rightwards from 300. If neither side fits, the roomier one is taken
    // and the clamp then shifts the box over the anchor.
    if (fitsRight && (!fitsLeft || roomRight >= roomLeft))
        chosen = rightStart;
    else if (fitsLeft)
        chosen = leftStart;
    else
        chosen = roomRight >= roomLeft ? rightStart : leftStart;
    const double left = clampStartToBounds(bounds, chosen, layout.width);
    double top = anchor.y() - layout.height / 2;
    if (top < kEdgeMargin)
        top = kEdgeMargin;
    // For an anchor at y 700, a 400 px box in an 800 px viewport would reach 900, so its top moves
    // from 500 to 376.
    if (top + layout.height > layout.viewportHeight - kEdgeMargin)
        top = layout.viewportHeight - layout.height - kEdgeMargin;
    return {left, top};
}
