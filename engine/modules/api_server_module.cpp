// The event feed and process shutdown.
#include "app_state.h"
#include "events.h"
#include "modules.h"
#include "runtime.h"

namespace qe {

void registerApiServerModule(Handlers &h)
{
    h.registerEventStream = [](StreamSink sink) { Events::instance().subscribe(sink); };
    h.beginProcessRuntimeShutdown = [] { return true; };
    h.finishProcessRuntimeShutdown = [] { AppState::instance().closeLibrary(); };
}

} // namespace qe
