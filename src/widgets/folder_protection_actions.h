// Protecting a folder, changing its protection and taking it away: the dialogs, then the engine
// steps in their order (record the level, encrypt or decrypt its files, lock it again). The
// folder structure's menus call these; each answers whether it ran to its end, and tells the
// user in a toast when a step failed (the later steps are then not taken).
#pragma once

#include "engine_types_folders.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class AppScope;
class DialogHost;

namespace FolderProtectionActions {

// Protects `folder` (or changes its level when it is protected already) through
// SetPasswordDialog.
QCoro::Task<bool> protect(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder);
// Takes the protection away, after the master password: files are decrypted first.
QCoro::Task<bool> removeProtection(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder);
// The engine steps alone, with a password already confirmed (what the two above run).
QCoro::Task<void> applyLevel(AppScope &scope, Folder folder, QString password, QString newLevel);

} // namespace FolderProtectionActions
