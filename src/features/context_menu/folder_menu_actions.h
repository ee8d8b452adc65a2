// What the picked row of a folder's menu does. The router hands "unlock" and
// "manage_protection" to the protection actions and the folder's own ids to
// `FolderBasicActions`; the ids of the view that opened the menu (new folders, rename, move,
// expansion, order) are that view's. A failure is toasted, shown only while the view is there.
#pragma once

#include "core/folders/folder_with_count.h"
#include "features/icon_picker/icon_picker_controller.h"
#include "menu_context.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

namespace FolderBasicActions {
// "open_folder", "move_folder_referenced_to_managed", "set_auto_tag", "toggle_pin",
// "change_icon", "change_color", "delete".
bool supports(const QString &id);
QCoro::Task<void> handle(MenuContext context, QString id, QString folderId);
}

namespace FolderProtectionAction {
// Protects an unprotected folder; a protected one, after its password (the one it was opened
// with in this run, else asked), has its protection updated or taken away.
QCoro::Task<void> handle(MenuContext context, QString folderId);
}

namespace FolderUnlockAction {
// Asks a protected folder's password and unlocks it for the rest of the run.
QCoro::Task<void> handle(MenuContext context, QString folderId);
}

namespace MenuActions {
// The folder menu's ids this window carries out, its view's ids apart.
const QSet<QString> &folderActions();
QCoro::Task<void> handleFolderAction(MenuContext context, QString id, QString folderId);
}

// The folder with `folderId` in the sidebar's current forest.
std::optional<FolderWithCount> currentFolder(const MenuContext &context, const QString &folderId);

// The icon picker's window services (library, dialogs, texts, theme) for a menu's action.
IconPickerController::Dependencies iconPickerDependencies(const MenuContext &context);
