#pragma once

#include "engine_dispatch.h"

namespace qe {
// Every engine module fills in the handlers it implements.
void registerModules(Handlers &handlers);
// Stops what the modules run in the background (server, timers) and closes the library.
void shutdownModules();
} // namespace qe
