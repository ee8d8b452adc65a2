// Where a tag's hover card opens beside its tag, and the point its entry scale grows from.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace taghover {

inline constexpr double kCardWidth = 360;
inline constexpr double kCardMaxHeight = 480;
inline constexpr int kGraceMs = 150;
inline constexpr int kEntryMs = 300;

struct CardPlacement {
    double left = 0;
    // Below the tag: the card's top edge. Above it: the distance of the card's bottom edge from
    // the window's bottom, so a card shorter than its maximum still ends 10 px above the tag.
    double top = 0;
    double bottomOffset = 0;
    bool above = false;
    // Alignment units: -1 the card's left edge, 1 its right edge.
    double originX = 0;
    bool operator==(const CardPlacement &) const = default;
};

// `trigger` is the tag in window coordinates; `window` the window's size.
CardPlacement placeCard(const QRectF &trigger, const QSizeF &window);

// The card's vertical box once its content is measured. It keeps the side chosen above while the
// card fits there; a card that would leave the window above its tag opens below it when it fits
// there, and one that fits on neither side stays 16 px inside the window, its height cut to the
// window (the card scrolls its content).
struct CardBox {
    double top = 0;
    double height = 0;
    bool above = false;
    bool operator==(const CardBox &) const = default;
};
inline constexpr double kCardEdgeMargin = 16;
CardBox fitCard(const QRectF &trigger, const QSizeF &window, double contentHeight);

} // namespace taghover
