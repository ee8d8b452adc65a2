/*
 * Places a card 360 px wide beside a tag, as pure arithmetic on the arguments. placeCard chooses
 * side, left edge and scale origin from the maximum card height, before the content is known;
 * fitCard starts from that choice and settles top and height for the measured content.
 */
#include "hover_card_placement.h"

#include <algorithm>

namespace taghover {

CardPlacement placeCard(const QRectF &trigger, const QSizeF &window)
{
    CardPlacement p;
    const double centre = trigger.left() + trigger.width() / 2;
    // Kept 16 px from both edges; in a window narrower than the card the left margin wins.
    p.left = std::max(16.0, std::min(centre - kCardWidth / 2, window.width() - kCardWidth - 16));
    p.above = trigger.top() + trigger.height() + kCardMaxHeight > window.height() - 24;
    if (p.above)
        p.bottomOffset = window.height() - trigger.top() + 10;
    else
        p.top = trigger.top() + trigger.height() + 10;
    // A tag centred at 100 in a window 1000 wide gives left 16 and origin (100 - 16) / 360 * 2 -
    // 1, about -0.53.
    p.originX = std::clamp((centre - p.left) / kCardWidth * 2 - 1, -1.0, 1.0);
    return p;
}

CardBox fitCard(const QRectF &trigger, const QSizeF &window, double contentHeight)
{
    const CardPlacement p = placeCard(trigger, window);
    CardBox box;
    box.height = std::max(0.0, std::min({contentHeight, kCardMaxHeight, window.height() - 2 * kCardEdgeMargin}));
    const double belowTop = trigger.bottom() + 10;
    const double aboveTop = window.height() - p.bottomOffset - box.height;
    const bool fitsBelow = belowTop + box.height <= window.height() - kCardEdgeMargin;
    // When p.above is false, bottomOffset is 0 and aboveTop has no meaning, so p.above is tested
    // first.
    box.above = p.above && (aboveTop >= kCardEdgeMargin || !fitsBelow);
    box.top = box.above ? std::max(kCardEdgeMargin, aboveTop) : belowTop;
    return box;
}

} // namespace taghover
