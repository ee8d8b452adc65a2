#pragma once

#include "engine_dispatch.h"

namespace qe {
class AppState;
// Every engine module fills in the handlers it implements, over the application state it is
// handed (the one the runtime serves), never reaching for it on its own.
void registerModules(Handlers &handlers, AppState &app);
// Stops what the modules run in the background (server, timers) and closes the library.
void shutdownModules(AppState &app);
} // namespace qe
