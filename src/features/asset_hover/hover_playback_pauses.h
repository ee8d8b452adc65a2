// What ends every hover preview's playback at once: an internal drag starting and a grid zoom
// beginning clear the window's hovered asset and pause the shared hover player (its release
// follows later), so no preview plays on under the drag or the changing tiles.
#pragma once

class AppScope;

namespace hover_playback {
// Once per window, when its scope is composed.
void installPauses(AppScope &scope);
} // namespace hover_playback
