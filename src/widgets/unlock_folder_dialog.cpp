/*
 * Gets the master password from a dialog and unlocks a folder with it. While the dialog is open it
 * tries passwords through a PasswordCheck, which answers by signals; the text the dialog closes
 * with is what show returns and unlockSession passes on. The library, the view and the check can
 * disappear during an await, so they are held weakly and tested again afterwards.
 */
#include "widgets/unlock_folder_dialog.h"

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

#include <QQmlEngine>

PasswordCheck::PasswordCheck(Verify verify, QObject *parent) : QObject(parent), m_verify(std::move(verify)) {}

void PasswordCheck::verify(const QString &password)
{
    // The task is not awaited; it runs on by itself and reports through the signals.
    run(password);
}

QCoro::Task<void> PasswordCheck::run(QString password)
{
    QPointer<PasswordCheck> self(this);
    bool correct = false;
    try {
        // `m_verify` is a member, so it is called before the await; after it, `self` decides
        // whether a signal may be emitted.
        auto check = m_verify(std::move(password));
        correct = co_await check;
    } catch (const std::exception &e) {
        if (self)
            emit self->failed(errorText(e));
        co_return;
    }
    if (self)
        emit self->verified(correct);
}

namespace UnlockFolderDialog {

QCoro::Task<std::optional<QString>> show(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view,
                                         QString folderName, QString securityLevel, QString customTitle,
                                         QString customMessage)
{
    if (!dialogs || !scope || !view)
        co_return std::nullopt;
    // The check goes with the dialog: a closed dialog drops a check still running.
    auto *check = new PasswordCheck([scope](QString password) -> QCoro::Task<bool> {
        // Caught in PasswordCheck::run, which turns it into the failed signal.
        if (!scope)
            throw StateError(QStringLiteral("The library was closed"));
        // The local shared pointer keeps the security object alive until the verification has
        // finished.
        const std::shared_ptr<LibrarySecurity> security = SettingsScope::of(*scope).librarySecurityProvider();
        auto verify = security->verifyPassword(std::move(password));
        co_return co_await verify;
    });
    QPointer<PasswordCheck> owned(check);
    QVariantMap properties;
    properties.insert(QStringLiteral("folderName"), folderName);
    properties.insert(QStringLiteral("securityLevel"), securityLevel);
    properties.insert(QStringLiteral("check"), QVariant::fromValue(check));
    properties.insert(QStringLiteral("customTitle"), customTitle);
    properties.insert(QStringLiteral("customMessage"), customMessage);
    auto asked = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("UnlockFolderDialog"), properties);
    const QVariant answer = co_await asked;
    // The check may already be deleted by now; otherwise it has no parent from here and is
    // released.
    if (owned)
        owned->deleteLater();
    const QString password = answer.typeId() == QMetaType::QString ? answer.toString() : QString();
    // An empty text counts as a dismissed dialog.
    if (password.isEmpty() || !view)
        co_return std::nullopt;
    co_return password;
}

QCoro::Task<bool> unlockSession(QPointer<AppScope> scope, QPointer<QObject> view, QString folderId, QString password)
{
    if (!scope)
        co_return false;
    try {
        auto unlock = FoldersScope::of(*scope).folderUnlockStateProvider()->unlock(folderId, password);
        co_await unlock;
    } catch (const std::exception &e) {
        // The view supplies both the language and the engine of the toast; without it the failure
        // is answered by false alone.
        if (view) {
            const AppLocalizations &texts = Localization::textsFor(view);
            if (auto *snackBar = quonta::providedToQml<QuontaSnackBar>(qmlEngine(view)))
                snackBar->showMessage(fillMessage(texts.unlockFolderVerifyError(), {{QStringLiteral("error"), errorText(e)}}));
        }
        co_return false;
    }
    // False here does not mean locked: the unlock succeeded, but the view that asked for it is
    // gone.
    co_return bool(view);
}

QCoro::Task<bool> askAndUnlock(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, QString folderId,
                               QString folderName, QString securityLevel)
{
    auto asking = show(dialogs, scope, view, folderName, securityLevel);
    const std::optional<QString> password = co_await asking;
    // show ends by testing the view but not the scope, so a library closed meanwhile is caught
    // here.
    if (!password || !scope || !view)
        co_return false;
    auto unlocking = unlockSession(scope, view, folderId, *password);
    co_return co_await unlocking;
}

} // namespace UnlockFolderDialog
