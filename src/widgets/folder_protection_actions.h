// Protecting a folder, changing its protection and taking it away: the dialogs, then the engine
// steps in their order (record the level, encrypt or decrypt its files, lock it again). The
// folder menus call these; each answers whether it ran to its end and tells the user in a toast
// what was done or which step failed.
#pragma once

#include "engine_types_folders.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>

class AppScope;
class DialogHost;

namespace FolderProtectionActions {

// The engine and state steps a protection change takes, so their order can be followed.
struct Calls {
    std::function<QCoro::Task<void>(QString folderId, QString level)> setLevel;
    std::function<QCoro::Task<void>(QString folderId, QString password, QString level)> encrypt;
    std::function<QCoro::Task<void>(QString folderId, QString password)> decrypt;
    std::function<QCoro::Task<void>(QString folderId)> removeProtection;
    // Locks the folder for this run (its password forgotten).
    std::function<QCoro::Task<void>(QString folderId)> lock;
    // The folder lists read again.
    std::function<void()> refresh;
};
Calls engineCalls(QPointer<AppScope> scope);

// The steps from `oldLevel` (empty: unprotected) to `newLevel`: a new protection records the
// level, then encrypts; a change brings the files to the new level first (decrypted for the app
// lock, re-encrypted otherwise, each file once), then records it.
QCoro::Task<void> applyLevel(Calls calls, QString folderId, QString oldLevel, QString password, QString newLevel);
// The level change, and the folder locked and read again whatever came of it. On failure
// `failed` hears the engine's text and a retry that runs the change again (the engine goes on
// from where it stopped) and reports the same way; answers whether it succeeded.
QCoro::Task<bool> changeLevel(Calls calls, QString folderId, QString oldLevel, QString password, QString newLevel,
                              std::function<void(QString error, std::function<void()> retry)> failed);
// Decrypts the files (unless the level is the app lock), locks the folder (which forgets its
// password), takes the protection away and reads the folders again.
QCoro::Task<void> disable(Calls calls, QString folderId, QString level, QString password);

// Protects an unprotected `folder` through SetPasswordDialog, then tells the user.
QCoro::Task<bool> protect(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder);
// A protected folder, with the master password it was opened with: "Manage Protection" asks
// whether to update the level (SetPasswordDialog again; the same level changes nothing) or to
// take the protection away.
QCoro::Task<bool> manage(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder, QString password);

} // namespace FolderProtectionActions
