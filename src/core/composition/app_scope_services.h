// What the window's domains call outside the state layer, handed in when the scope is made: the
// window service, the decoded-image cache, the icon resolver and the grid feature's notifier live
// above the state layer, so the composition root passes them in as functions. A test passes the
// ones it watches; a domain whose hook is empty does without it.
#pragma once

#include "core/app_settings/app_settings_scope.h"
#include "core/grid/grid_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"

struct AppScope::Services {
    AppSettingsScope::Dependencies appSettings;
    GridScope::Dependencies grid;
    SettingsScope::Dependencies settings;
};
