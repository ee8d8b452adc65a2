#include "widgets/folder_protection_actions.h"

#include "api/encryption.h"
#include "api/folders.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/library_security.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/security_dialogs.h"
#include "widgets/unlock_folder_dialog.h"

#include <QQmlEngine>

namespace FolderProtectionActions {

namespace {

bool encrypts(const QString &level)
{
    return level == QLatin1String("fast_header") || level == QLatin1String("full_encryption");
}

QString currentLevel(const Folder &folder)
{
    const QString level = folder.securityLevel.value_or(QString());
    return level == QLatin1String("none") ? QString() : level;
}

void toastFailure(QPointer<QObject> view, const std::exception &e)
{
    if (!view)
        return;
    const AppLocalizations &texts = Localization::textsFor(view);
    if (auto *snackBar = quonta::providedToQml<QuontaSnackBar>(qmlEngine(view)))
        snackBar->showMessage(fillMessage(texts.folderProtectionFailed(), {{QStringLiteral("error"), errorText(e)}}));
}

// The master password for a step that decrypts: the one remembered for this run, else asked.
QCoro::Task<std::optional<QString>> masterPassword(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view,
                                                   QString folderName, QString level)
{
    if (!scope)
        co_return std::nullopt;
    const std::optional<QString> remembered = SettingsScope::of(*scope).masterPasswordSessionProvider()->state();
    if (remembered && !remembered->isEmpty())
        co_return remembered;
    auto ask = UnlockFolderDialog::show(dialogs, scope, view, folderName, level);
    const std::optional<QString> typed = co_await ask;
    if (typed && scope)
        SettingsScope::of(*scope).masterPasswordSessionProvider()->setState(*typed);
    co_return typed;
}

QCoro::Task<void> lockAgain(AppScope &scope, QString folderId)
{
    QPointer<AppScope> guard(&scope);
    auto lock = FoldersScope::of(scope).folderUnlockStateProvider()->lock(folderId);
    co_await lock;
    if (guard)
        FoldersScope::of(*guard).foldersWithCountsProvider()->invalidate();
}

} // namespace

QCoro::Task<void> applyLevel(AppScope &scope, Folder folder, QString password, QString newLevel)
{
    QPointer<AppScope> guard(&scope);
    const QString oldLevel = currentLevel(folder);
    if (oldLevel.isEmpty()) {
        auto record = api::setFolderPassword({.folderId = folder.id, .securityLevel = newLevel});
        co_await record;
        if (encrypts(newLevel)) {
            auto encrypt = api::encryptFolderAssets({.folderId = folder.id, .masterPassword = password, .securityLevel = newLevel});
            co_await encrypt;
        }
    } else {
        // Each file goes from its own level to the new one: decrypted for the app lock,
        // re-encrypted (never twice) for the other level.
        if (!encrypts(newLevel) && encrypts(oldLevel)) {
            auto decrypt = api::decryptFolderAssets({.folderId = folder.id, .masterPassword = password});
            co_await decrypt;
        } else if (encrypts(newLevel)) {
            auto encrypt = api::encryptFolderAssets({.folderId = folder.id, .masterPassword = password, .securityLevel = newLevel});
            co_await encrypt;
        }
        auto record = api::setFolderPassword({.folderId = folder.id, .securityLevel = newLevel});
        co_await record;
    }
    if (guard)
        co_await lockAgain(*guard, folder.id);
}

QCoro::Task<bool> protect(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder)
{
    if (!dialogs || !scope || !view)
        co_return false;
    QPointer<DialogHost> host(dialogs);
    const QString oldLevel = currentLevel(folder);
    auto ask = SetPasswordDialog::show(dialogs, scope, view, folder.id, !oldLevel.isEmpty(), oldLevel);
    const std::optional<SetPasswordResult> chosen = co_await ask;
    if (!chosen || !scope)
        co_return false;
    QString password = chosen->password;
    // Lowering an encrypted folder to the app lock decrypts its files, which takes the password
    // the dialog does not ask for at that level.
    if (password.isEmpty() && encrypts(oldLevel) && !encrypts(chosen->securityLevel)) {
        auto confirm = masterPassword(host, scope, view, folder.name, oldLevel);
        const std::optional<QString> confirmed = co_await confirm;
        if (!confirmed || !scope)
            co_return false;
        password = *confirmed;
    }
    try {
        auto apply = applyLevel(*scope, folder, password, chosen->securityLevel);
        co_await apply;
    } catch (const std::exception &e) {
        toastFailure(view, e);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> removeProtection(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder)
{
    if (!dialogs || !scope || !view)
        co_return false;
    const QString oldLevel = currentLevel(folder);
    auto ask = UnlockFolderDialog::show(dialogs, scope, view, folder.name, oldLevel);
    const std::optional<QString> password = co_await ask;
    if (!password || !scope)
        co_return false;
    try {
        if (encrypts(oldLevel)) {
            auto decrypt = api::decryptFolderAssets({.folderId = folder.id, .masterPassword = *password});
            co_await decrypt;
        }
        auto remove = api::removeFolderPassword(folder.id);
        co_await remove;
        if (scope)
            co_await lockAgain(*scope, folder.id);
    } catch (const std::exception &e) {
        toastFailure(view, e);
        co_return false;
    }
    co_return true;
}

} // namespace FolderProtectionActions
