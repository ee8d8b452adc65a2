#include "modules.h"

#include "app_state.h"
#include "events.h"

namespace qe {

void registerInitModule(Handlers &h);
void registerApiServerModule(Handlers &h);

void registerModules(Handlers &h)
{
    registerInitModule(h);
    registerApiServerModule(h);
}

void shutdownModules()
{
    Events::instance().closeAll();
    AppState::instance().closeLibrary();
}

} // namespace qe
