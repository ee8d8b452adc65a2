/*
 * Runs the folder protection flows from dialog to toast. protect and manage ask the user, then
 * pass the choice to changeWithFeedback, which runs changeLevel with the real engine calls;
 * changeLevel wraps applyLevel, locks the folder, refreshes the lists and reports a failure with a
 * retry. Taking protection away goes from manage to disable instead. The engine steps are
 * coroutines, each awaited before the next starts, so their order in the code is the order they
 * run in. The scope and the view can go during a wait, so they are held as QPointer and tested
 * again.
 */
#include "widgets/folder_protection_actions.h"

#include "api/encryption.h"
#include "api/folders.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/security_dialogs.h"

#include <QQmlEngine>

namespace FolderProtectionActions {

namespace {

// Only these two levels change the files themselves; "ui_only", "none" and an empty level answer
// false. A new level that encrypts has to be added here, or applyLevel would record it without
// encrypting.
bool encrypts(const QString &level)
{
    return level == QLatin1String("fast_header") || level == QLatin1String("full_encryption");
}

// Folds an absent level and "none" into the empty string, the form applyLevel reads as unprotected
// and the one manage compares the dialog's choice with.
QString currentLevel(const Folder &folder)
{
    const QString level = folder.securityLevel.value_or(QString());
    return level == QLatin1String("none") ? QString() : level;
}

void toast(QPointer<QObject> view, const QString &message, SnackBarOptions options = {})
{
    if (!view)
        return;
    if (auto *snackBar = quonta::providedToQml<QuontaSnackBar>(qmlEngine(view)))
        snackBar->showMessage(message, std::move(options));
}

QString quotedName(const QString &pattern, const QString &name)
{
    return fillMessage(pattern, {{QStringLiteral("name"), name}});
}

// The change, with its failure toasted with Retry in the view's language.
QCoro::Task<bool> changeWithFeedback(QPointer<AppScope> scope, QPointer<QObject> view, QString folderId, QString oldLevel,
                                     QString password, QString newLevel)
{
    if (!scope)
        co_return false;
    // Holds the view weakly, since a failure can arrive after the view has closed; then neither
    // the error nor the retry is shown. The texts are looked up at that moment, not when the
    // change starts.
    auto failed = [view](QString error, std::function<void()> retry) {
        if (!view)
            return;
        const AppLocalizations &texts = Localization::textsFor(view);
        SnackBarOptions options;
        options.actionLabel = texts.retry();
        options.onAction = std::move(retry);
        options.duration = std::chrono::seconds(10);
        toast(view, fillMessage(texts.folderProtectionFailed(), {{QStringLiteral("error"), error}}), std::move(options));
    };
    auto changing = changeLevel(engineCalls(scope), folderId, oldLevel, password, newLevel, failed);
    co_return co_await changing;
}

} // namespace

// Only lock and refresh need the scope, and they capture the QPointer, so the Calls can outlive
// it, for example inside a retry. Once it is gone both finish without doing anything.
Calls engineCalls(QPointer<AppScope> scope)
{
    Calls calls;
    calls.setLevel = [](QString id, QString level) { return api::setFolderPassword({.folderId = id, .securityLevel = level}); };
    calls.encrypt = [](QString id, QString password, QString level) -> QCoro::Task<void> {
        auto encrypting = api::encryptFolderAssets({.folderId = id, .masterPassword = password, .securityLevel = level});
        co_await encrypting;
    };
    calls.decrypt = [](QString id, QString password) -> QCoro::Task<void> {
        auto decrypting = api::decryptFolderAssets({.folderId = id, .masterPassword = password});
        co_await decrypting;
    };
    calls.removeProtection = [](QString id) { return api::removeFolderPassword(std::move(id)); };
    calls.lock = [scope](QString id) -> QCoro::Task<void> {
        if (!scope)
            co_return;
        auto locking = FoldersScope::of(*scope).folderUnlockStateProvider()->lock(id);
        co_await locking;
    };
    calls.refresh = [scope] {
        if (scope)
            FoldersScope::of(*scope).foldersWithCountsProvider()->invalidate();
    };
    return calls;
}

// Nothing is caught here: a step that throws leaves the later ones undone. From "" to
// "fast_header" runs setLevel, encrypt; from "ui_only" to "full_encryption" encrypt, setLevel;
// from "full_encryption" to "ui_only" decrypt, setLevel. So when a change fails on the files, the
// new level is not recorded.
QCoro::Task<void> applyLevel(Calls calls, QString folderId, QString oldLevel, QString password, QString newLevel)
{
    if (oldLevel.isEmpty()) {
        auto record = calls.setLevel(folderId, newLevel);
        co_await record;
        if (encrypts(newLevel)) {
            auto encrypt = calls.encrypt(folderId, password, newLevel);
            co_await encrypt;
        }
        co_return;
    }
    if (!encrypts(newLevel)) {
        if (encrypts(oldLevel)) {
            auto decrypt = calls.decrypt(folderId, password);
            co_await decrypt;
        }
    } else {
        auto encrypt = calls.encrypt(folderId, password, newLevel);
        co_await encrypt;
    }
    auto record = calls.setLevel(folderId, newLevel);
    co_await record;
}

QCoro::Task<bool> changeLevel(Calls calls, QString folderId, QString oldLevel, QString password, QString newLevel,
                              std::function<void(QString error, std::function<void()> retry)> failed)
{
    // The text is kept for later because C++ forbids co_await inside a catch block, and the lock
    // below has to be awaited.
    std::optional<QString> error;
    try {
        auto applying = applyLevel(calls, folderId, oldLevel, password, newLevel);
        co_await applying;
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    // Locked whatever came of it: a folder whose files are partly encrypted is not left open.
    try {
        auto locking = calls.lock(folderId);
        co_await locking;
    } catch (const std::exception &e) {
        // The first failure wins: a lock error is reported only if the level change itself went
        // through.
        if (!error)
            error = errorText(e);
    }
    if (calls.refresh)
        calls.refresh();
    if (!error)
        co_return true;
    // The retry copies all it needs, because this coroutine's frame is gone by the time the user
    // presses it. It passes `failed` on, so a second failure offers a retry again.
    if (failed)
        failed(*error, [calls, folderId, oldLevel, password, newLevel, failed] {
            // The returned task is dropped: a QCoro task starts at once and runs on without its
            // handle.
            changeLevel(calls, folderId, oldLevel, password, newLevel, failed);
        });
    co_return false;
}

QCoro::Task<void> disable(Calls calls, QString folderId, QString level, QString password)
{
    // Any level but "ui_only" is decrypted, "none" included. A throw here skips the lock and the
    // removal and reaches the caller, as nothing is caught in this function.
    if (level != QLatin1String("ui_only")) {
        auto decrypt = calls.decrypt(folderId, password);
        co_await decrypt;
    }
    // Locked while it is still protected (the engine locks only protected folders), which
    // drops the password of this run; then the protection goes.
    auto locking = calls.lock(folderId);
    co_await locking;
    auto remove = calls.removeProtection(folderId);
    co_await remove;
    if (calls.refresh)
        calls.refresh();
}

QCoro::Task<bool> protect(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder)
{
    if (!dialogs || !scope || !view)
        co_return false;
    auto ask = SetPasswordDialog::show(dialogs, scope, view, folder.id, false);
    const std::optional<SetPasswordResult> chosen = co_await ask;
    // The scope may go while the dialog is open, so it is tested again; the view is needed only
    // for the toasts, not for the change.
    if (!chosen || !scope)
        co_return false;
    auto changing = changeWithFeedback(scope, view, folder.id, QString(), chosen->password, chosen->securityLevel);
    const bool done = co_await changing;
    if (done && view)
        toast(view, quotedName(Localization::textsFor(view).folderProtectedDone(), folder.name));
    co_return done;
}

QCoro::Task<bool> manage(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, Folder folder, QString password)
{
    // The host is used again after the first dialog has been awaited, so the raw pointer is
    // wrapped before any wait.
    QPointer<DialogHost> host(dialogs);
    if (!host || !scope || !view)
        co_return false;
    const AppLocalizations &texts = Localization::textsFor(view);
    QVariantMap question{{QStringLiteral("title"), texts.manageProtectionTitle()},
                         {QStringLiteral("message"), texts.manageProtectionMessage()},
                         {QStringLiteral("confirmLabel"), texts.manageProtectionUpdate()},
                         {QStringLiteral("cancelLabel"), texts.manageProtectionDisable()},
                         {QStringLiteral("isDestructive"), false}};
    auto asking = host->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), question);
    const QVariant answer = co_await asking;
    // The primary button answers true (update), the text button false (disable); a dismissal
    // answers neither.
    if (answer.typeId() != QMetaType::Bool || !host || !scope || !view)
        co_return false;
    const QString oldLevel = currentLevel(folder);
    if (answer.toBool()) {
        auto ask = SetPasswordDialog::show(host, scope, view, folder.id, true, oldLevel);
        const std::optional<SetPasswordResult> chosen = co_await ask;
        if (!chosen || chosen->securityLevel == oldLevel || !scope)
            co_return false;
        // An empty password from the dialog means the one the folder was opened with is used.
        const QString key = chosen->password.isEmpty() ? password : chosen->password;
        auto changing = changeWithFeedback(scope, view, folder.id, oldLevel, key, chosen->securityLevel);
        const bool done = co_await changing;
        if (done && view)
            toast(view, quotedName(Localization::textsFor(view).folderProtectionUpdatedDone(), folder.name));
        co_return done;
    }
    try {
        auto disabling = disable(engineCalls(scope), folder.id, oldLevel.isEmpty() ? QStringLiteral("none") : oldLevel, password);
        co_await disabling;
    } catch (const std::exception &e) {
        if (view)
            toast(view, fillMessage(Localization::textsFor(view).folderProtectionDisableFailed(), {{QStringLiteral("error"), errorText(e)}}));
        co_return false;
    }
    if (view)
        toast(view, quotedName(Localization::textsFor(view).folderProtectionDisabledDone(), folder.name));
    co_return true;
}

} // namespace FolderProtectionActions
