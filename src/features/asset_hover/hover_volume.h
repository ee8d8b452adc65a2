// The volume every hover box's controls show and set: the shared player's, else the global
// preview volume, else 100; a change goes to the player and is kept as the global preview
// volume the next preview starts with (neither awaited).
#pragma once

class AppScope;
class HoverPlayer;

namespace hover_volume {

double current(const HoverPlayer *player, AppScope *scope);
void apply(HoverPlayer *player, AppScope *scope, double volume);

} // namespace hover_volume
