// What the grid background's and the Trash view's menus do.
#pragma once

#include "menu_context.h"

#include <QCoroTask>

namespace GlobalMenuActions {
QCoro::Task<void> handle(MenuContext context, QString id);
}
