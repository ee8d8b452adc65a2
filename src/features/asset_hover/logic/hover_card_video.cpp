/*
 * Sizes the scrub band: a 240 px card gets 60.
 */
#include "hover_card_video.h"

#include <algorithm>

namespace HoverCardVideo {

double bandHeight(double cardHeight)
{
    return std::clamp(cardHeight * 0.25, 44.0, 88.0);
}

} // namespace HoverCardVideo
