// What the picked row of a smart folder's menu does: new folders (at the top or under this
// one) and editing open the window's smart folder editor; rename, pin, icon and colour store
// a changed copy; delete, once confirmed, removes it and takes the grid off it when it was the
// one shown; the pack export writes the assets its own rules match. A failure is toasted while
// the view is there.
#pragma once

#include "engine_types_smart_folders.h"
#include "menu_context.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

namespace SmartFolderActions {
// The ids this window carries out; the sort rows and the copy to disk wait for what they need.
const QSet<QString> &offered();
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, SmartFolder folder);
QCoro::Task<void> openForNew(MenuContext context, std::optional<SmartFolder> parentFolder = std::nullopt);
}

namespace MenuActions {
QCoro::Task<void> handleSmartFolderAction(MenuContext context, QString id, SmartFolder folder);
}
