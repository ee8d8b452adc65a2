// The in-card video's rules: the scrub band's height for a card, the texture's longest side.
// Pure.
#pragma once

namespace HoverCardVideo {

inline constexpr int kMaxTexture = 640;
// A quarter of the card's height, held to 44..88 px.
double bandHeight(double cardHeight);

} // namespace HoverCardVideo
