/*
 * Asks for a library's protection level and master password, and for what should happen to
 * encrypted files on their way to the trash. SetPasswordDialog::show builds a form from callbacks
 * bound to the open library, hands it to the QML dialog and turns the answer into a result. The
 * form's submit starts run, which either reuses or confirms an existing master password or checks
 * and sets a new one, and ends in accepted or an error message. The window, library or form can go
 * away during any wait, so the coroutines hold QPointers and test them after resuming.
 */
#include "widgets/security_dialogs.h"

#include "api/folders.h"
#include "core/providers/app_scope.h"
#include "core/settings/library_security.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/unlock_folder_dialog.h"

SecurityLevelInfo SecurityLevelInfo::get(const QString &level, const QColor &fallback, const AppLocalizations &texts)
{
    static const QColor amber(QStringLiteral("#FFC107"));
    static const QColor redAccent(QStringLiteral("#FF5252"));
    const QString icon = QStringLiteral("lock");
    if (level == QLatin1String("fast_header"))
        return {icon, amber, texts.securityLevelFastEncryption()};
    if (level == QLatin1String("full_encryption"))
        return {icon, redAccent, texts.securityLevelFullEncryption()};
    // Any other level, "ui_only" and unknown words included, gets the caller's colour and the app
    // lock label.
    return {icon, fallback, texts.securityLevelAppLock()};
}

QVariantMap SecurityLevels::info(const QString &level, const QColor &fallback) const
{
    const SecurityLevelInfo i = SecurityLevelInfo::get(level, fallback, Localization::textsFor(this));
    return {{QStringLiteral("icon"), i.icon}, {QStringLiteral("color"), i.color}, {QStringLiteral("label"), i.label}};
}

// Returns the first problem found, or nothing when the password may be used. The order decides the
// message: an empty password is reported as empty, not as too short, and a short one is reported
// before a mismatch. A length equal to the minimum passes; size() counts UTF-16 units, so an emoji
// usually counts as two or more.
std::optional<QString> newMasterPasswordError(const QString &password, const QString &confirmation,
                                              const AppLocalizations &texts)
{
    if (password.isEmpty())
        return texts.setPasswordEmpty();
    if (password.size() < kMinimumMasterPasswordLength)
        return texts.setPasswordTooShort();
    if (password != confirmation)
        return texts.setPasswordMismatch();
    return std::nullopt;
}

SetPasswordForm::SetPasswordForm(Dependencies deps, const AppLocalizations &texts, QString initialLevel, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_texts(texts),
      m_level(initialLevel.isEmpty() ? QStringLiteral("ui_only") : std::move(initialLevel))
{
    if (m_deps.watchMasterPassword)
        m_deps.watchMasterPassword(this, [this] { emit changed(); });
    // Runs inside the constructor up to its first real wait. Without a linkedFileCount callback it
    // finishes here, before anyone can have connected to changed.
    loadCounts();
}

bool SetPasswordForm::hasMasterPassword() const
{
    // A state still loading reads as false here, which is good enough for display; run waits for
    // the settled state before it acts on a false.
    return m_deps.hasMasterPassword && m_deps.hasMasterPassword().value_or(false);
}

void SetPasswordForm::setSecurityLevel(const QString &level)
{
    // The last message stays until the next failure, whatever is chosen meanwhile.
    if (level == m_level)
        return;
    m_level = level;
    emit changed();
}

QCoro::Task<void> SetPasswordForm::loadCounts()
{
    QPointer<SetPasswordForm> self(this);
    qint64 linked = 0;
    try {
        if (m_deps.linkedFileCount) {
            auto count = m_deps.linkedFileCount();
            linked = co_await count;
        }
    } catch (const std::exception &) {
        linked = 0; // a failed count shows the chooser without the note
    }
    if (!self)
        co_return;
    self->m_linked = int(linked);
    // Reached after a failed count too, so the loading state ends either way.
    self->m_countsLoading = false;
    emit self->changed();
}

void SetPasswordForm::fail(QString message)
{
    m_error = std::move(message);
    emit changed();
}

void SetPasswordForm::submit(const QString &password, const QString &confirmation)
{
    // The returned task is dropped and the coroutine carries on by itself; its outcome arrives
    // through accepted or changed.
    run(password, confirmation);
}

QCoro::Task<void> SetPasswordForm::run(QString password, QString confirmation)
{
    QPointer<SetPasswordForm> self(this);
    // Fixed before the first wait, so choosing another level meanwhile does not alter this
    // request: pressed at "full_encryption" and switched to "ui_only", it still accepts
    // "full_encryption".
    const QString level = m_level;
    // A Protect pressed while the library's state still loads waits for it: taken as "no master
    // password", it would ask the engine to set a second one, which it refuses.
    bool withMaster = hasMasterPassword();
    if (!withMaster && m_deps.settledMasterPassword) {
        auto settled = m_deps.settledMasterPassword();
        withMaster = co_await settled;
        if (!self || self->m_dismissed)
            co_return;
    }
    // With a master password in place the two typed fields are ignored. "ui_only" needs no
    // password and is accepted with an empty one; the other levels take the session's password or
    // ask for it.
    if (withMaster) {
        QString chosen;
        if (level != QLatin1String("ui_only")) {
            const std::optional<QString> remembered = m_deps.sessionPassword ? m_deps.sessionPassword() : std::nullopt;
            if (remembered && !remembered->isEmpty()) {
                chosen = *remembered;
            } else {
                auto confirm = m_deps.confirmMasterPassword(level);
                const std::optional<QString> confirmed = co_await confirm;
                // A cancelled confirmation ends the run without a message or signal, leaving the
                // form as it was.
                if (!confirmed || !self || self->m_dismissed)
                    co_return;
                chosen = *confirmed;
                self->m_deps.rememberPassword(chosen);
            }
        }
        emit self->accepted(chosen, level);
        co_return;
    }
    if (const auto problem = newMasterPasswordError(password, confirmation, m_texts)) {
        fail(*problem);
        co_return;
    }
    try {
        auto set = m_deps.setMasterPassword(password);
        co_await set;
    } catch (const std::exception &e) {
        // The engine's own words, in the box where the user is looking.
        if (self && !self->m_dismissed)
            self->fail(fillMessage(self->m_texts.setPasswordFailed(), {{QStringLiteral("error"), errorText(e)}}));
        co_return;
    }
    if (!self || self->m_dismissed)
        co_return;
    // Remembered only after the engine took it, so a refused password never enters the session
    // from here.
    self->m_deps.rememberPassword(password);
    emit self->accepted(password, level);
}

namespace SetPasswordDialog {

namespace {
// The shared pointer is taken by value so that the coroutine itself keeps the provider alive until
// the state has settled.
QCoro::Task<bool> settledMasterPassword(std::shared_ptr<LibrarySecurity> security)
{
    try {
        auto state = security->future();
        co_return (co_await state).hasMasterPassword;
    } catch (const std::exception &) {
        co_return false; // a state that could not be read counts as none, as it is shown
    }
}
} // namespace

// Binds the form's callbacks to one library. Without a scope the three security state callbacks
// stay unset, and the form then acts as if there were no master password. The callbacks that use
// scope check it on each call, because the library can close while the dialog is open.
SetPasswordForm::Dependencies dependenciesFor(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view,
                                              QString folderId)
{
    QPointer<DialogHost> host(dialogs);
    SetPasswordForm::Dependencies d;
    // The form holds the library's security state for as long as it lives: the provider goes
    // when nobody holds it, and one made afresh for each question would only ever be loading.
    const std::shared_ptr<LibrarySecurity> security =
        scope ? SettingsScope::of(*scope).librarySecurityProvider() : std::shared_ptr<LibrarySecurity>();
    if (security) {
        security->read();
        d.hasMasterPassword = [security]() -> std::optional<bool> {
            const auto &state = security->peek();
            // No value means not known yet, which is different from a known false.
            if (!state.hasValue())
                return std::nullopt;
            return state.value().hasMasterPassword;
        };
        d.settledMasterPassword = [security] { return settledMasterPassword(security); };
        d.watchMasterPassword = [security](QObject *context, std::function<void()> changed) {
            // The form is the connection's context, so the connection ends with the form and the
            // callback cannot reach a deleted one.
            QObject::connect(security.get(), &AsyncProviderBase::stateChanged, context, std::move(changed));
        };
    }
    d.sessionPassword = [scope]() -> std::optional<QString> {
        return scope ? SettingsScope::of(*scope).masterPasswordSessionProvider()->state() : std::nullopt;
    };
    d.rememberPassword = [scope](QString password) {
        if (scope)
            SettingsScope::of(*scope).masterPasswordSessionProvider()->setState(std::move(password));
    };
    d.setMasterPassword = [scope](QString password) -> QCoro::Task<void> {
        if (!scope)
            throw StateError(QStringLiteral("The library was closed"));
        const std::shared_ptr<LibrarySecurity> security = SettingsScope::of(*scope).librarySecurityProvider();
        auto set = security->setMasterPassword(std::move(password));
        co_await set;
    };
    d.confirmMasterPassword = [host, scope, view](QString level) -> QCoro::Task<std::optional<QString>> {
        if (!view)
            co_return std::nullopt;
        const AppLocalizations &texts = Localization::textsFor(view);
        auto ask = UnlockFolderDialog::show(host.data(), scope, view, texts.libraryWord(), std::move(level),
                                            texts.setPasswordConfirmTitle(), texts.setPasswordConfirmMessage());
        co_return co_await ask;
    };
    d.linkedFileCount = [folderId]() -> QCoro::Task<qint64> {
        const FolderAssetCounts counts = co_await api::getRecursiveAssetCounts(folderId);
        co_return counts.referencedCount;
    };
    return d;
}

QCoro::Task<std::optional<SetPasswordResult>> show(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view,
                                                   QString folderId, bool isUpdate, QString initialSecurityLevel)
{
    if (!dialogs || !scope || !view)
        co_return std::nullopt;
    auto *form = new SetPasswordForm(dependenciesFor(dialogs, scope, view, folderId), Localization::textsFor(view),
                                     initialSecurityLevel);
    // The form has no parent, so this function deletes it once the dialog has answered; the
    // pointer covers a form already destroyed by then.
    QPointer<SetPasswordForm> owned(form);
    QVariantMap properties;
    properties.insert(QStringLiteral("form"), QVariant::fromValue(form));
    properties.insert(QStringLiteral("isUpdate"), isUpdate);
    auto asked = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("SetPasswordDialog"), properties);
    const QVariant answer = co_await asked;
    if (owned) {
        owned->dismiss();
        owned->deleteLater();
    }
    const QVariantMap map = answer.toMap();
    // The level marks an accepted answer, not the password, which is legitimately empty for
    // "ui_only" under an existing master password. A dismissed dialog gives an invalid answer,
    // hence an empty map and no result.
    if (!map.contains(QStringLiteral("securityLevel")) || !view)
        co_return std::nullopt;
    co_return SetPasswordResult{map.value(QStringLiteral("password")).toString(), map.value(QStringLiteral("securityLevel")).toString()};
}

} // namespace SetPasswordDialog

QString toString(EncryptedTrashStrategy strategy)
{
    return strategy == EncryptedTrashStrategy::decryptAndTrash ? QStringLiteral("EncryptedTrashStrategy.decryptAndTrash")
                                                               : QStringLiteral("EncryptedTrashStrategy.deletePermanently");
}

namespace EncryptedTrashDialog {

QCoro::Task<std::optional<EncryptedTrashStrategy>> show(DialogHost *dialogs, int count)
{
    if (!dialogs)
        co_return std::nullopt;
    auto asked = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("EncryptedTrashDialog"),
                               {{QStringLiteral("count"), count}});
    const QVariant answer = co_await asked;
    // Only a real string counts, since toString would also convert other types such as numbers.
    const QString choice = answer.typeId() == QMetaType::QString ? answer.toString() : QString();
    if (choice == QLatin1String("decryptAndTrash"))
        co_return EncryptedTrashStrategy::decryptAndTrash;
    if (choice == QLatin1String("deletePermanently"))
        co_return EncryptedTrashStrategy::deletePermanently;
    // Dismissal, another type and an unknown word all end here, so permanent deletion is returned
    // only for its exact word.
    co_return std::nullopt;
}

} // namespace EncryptedTrashDialog
