// A scope's services with a grid of the test's choosing, made as the composition makes the
// window's: by the scope itself, once every domain is built. `made` points at it afterwards.
#pragma once

#include "core/composition/app_scope_services.h"

namespace testsupport {

template<class Grid, class... Args>
AppScope::Services gridServices(Grid *&made, Args... args)
{
    AppScope::Services services;
    services.grid.makeAssetGrid = [&made, args...](AppScope &scope, QObject *owner) {
        made = new Grid(scope, args..., owner);
        return made;
    };
    return services;
}

} // namespace testsupport
