/*
 * Derives what a master password page shows from an asynchronous security provider plus a few
 * local flags, and runs the set, change and disable requests against that provider. Provider
 * updates and flag changes meet in changed(), which publishes the new state, while view() works
 * out the current page on demand. Requests run as coroutines that can outlive the page, so they
 * hold it through a QPointer and test it again after a wait before touching it. Results come back
 * as toasts, and m_busy blocks a second request while one is running.
 */
#include "security_page_state.h"

#include "core/providers/app_scope.h"
#include "core/settings/library_security.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/user_errors.h"
#include "features/settings/logic/backup_security_rules.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/unlock_folder_dialog.h"

SecurityPageState::SecurityPageState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

SecurityPageState::~SecurityPageState() { disconnect(m_follow); }

void SecurityPageState::setContext(SettingsContext *context)
{
    if (context == m_context)
        return;
    // The old provider is dropped before the new context is examined, so a null context or one
    // without a scope leaves m_security empty and view() answers "loading".
    disconnect(m_follow);
    m_context = context;
    m_security.reset();
    if (AppScope *scope = context ? context->scope() : nullptr) {
        m_security = SettingsScope::of(*scope).librarySecurityProvider();
        m_follow = connect(m_security.get(), &AsyncProviderBase::stateChanged, this, &SecurityPageState::changed);
        // Reading comes after connecting, so a state change caused by the read already reaches
        // changed().
        m_security->read();
    }
    emit contextChanged();
    changed();
}

void SecurityPageState::changed() { m_notifier.publish(*this); }

// The order of the tests matters: loading and error win over the local forms. With no password
// stored, m_settingUp decides between "setup" and "setForm"; with one stored and both flags false,
// the result is "status".
QString SecurityPageState::view() const
{
    if (!m_security || m_security->peek().isLoading())
        return QStringLiteral("loading");
    if (m_security->peek().hasError())
        return QStringLiteral("error");
    // hasValue() is tested first so that value() is not called on an empty state.
    const bool hasPassword = m_security->peek().hasValue() && m_security->peek().value().hasMasterPassword;
    if (!hasPassword && !m_settingUp)
        return QStringLiteral("setup");
    if (m_settingUp)
        return QStringLiteral("setForm");
    return m_changing ? QStringLiteral("changeForm") : QStringLiteral("status");
}

QString SecurityPageState::errorText() const
{
    return m_security && m_security->peek().hasError() ? m_security->peek().errorMessage() : QString();
}

void SecurityPageState::setBusy(bool busy)
{
    m_busy = busy;
    changed();
}

void SecurityPageState::startSetup()
{
    m_settingUp = true;
    changed();
}

void SecurityPageState::startChange()
{
    if (m_busy)
        return;
    m_changing = true;
    changed();
}

void SecurityPageState::cancelForm()
{
    m_settingUp = false;
    m_changing = false;
    changed();
    emit clearFields(true);
}

// A failure the engine coded gets its sentence in the user's language; else the engine's text.
QString SecurityPageState::reason(const std::exception &e) const { return reasonText(Localization::textsFor(this), e); }

QString SecurityPageState::reasonText(const AppLocalizations &texts, const std::exception &e)
{
    if (!userErrorKeyOf(failureCode(e)).isEmpty())
        return userErrorMessage(texts, e, "Master password call failed");
    // The global qualifier is needed because the member errorText() hides the free function of the
    // same name.
    return ::errorText(e);
}

// A wrong current password gets its own complete sentence; other failures get the general prefix
// followed by the reason.
QString SecurityPageState::changeFailureText(const AppLocalizations &texts, const std::exception &e)
{
    return failureCode(e) == EngineErrorCode::wrongPassword ? texts.text(QStringLiteral("securityIncorrectCurrent"))
                                                            : texts.text(QStringLiteral("securityChangeFailed")) + reasonText(texts, e);
}

void SecurityPageState::submitSet(const QString &password, const QString &confirmation)
{
    if (m_busy || !m_security)
        return;
    const AppLocalizations &texts = Localization::textsFor(this);
    // Input is checked before the page turns busy, so a rejected entry only shows a toast and the
    // form stays as it was.
    if (const auto problem = checkSetPassword(password, confirmation)) {
        emit toast(texts.text(passwordProblemKey(*problem)));
        return;
    }
    setBusy(true);
    // The lambda captures nothing and takes its data as parameters, which are copied into the
    // coroutine frame. Captures would be lost with the temporary lambda at the first suspension.
    // The shared pointer keeps the provider alive even if setContext() releases it meanwhile.
    [](QPointer<SecurityPageState> self, std::shared_ptr<LibrarySecurity> security, QString typed) -> QCoro::Task<void> {
        std::optional<QString> failure;
        try {
            auto set = security->setMasterPassword(typed);
            co_await set;
        } catch (const std::exception &e) {
            if (self)
                failure = Localization::textsFor(self.data()).text(QStringLiteral("securitySetFailed")) + self->reason(e);
        }
        if (!self)
            co_return;
        // Cleared before setBusy(false), whose publish then covers both changes. After a failure
        // the flag stays set, so the form remains open for another try.
        if (!failure)
            self->m_settingUp = false;
        self->setBusy(false);
        if (failure) {
            emit self->toast(*failure);
            co_return;
        }
        emit self->clearFields(false);
        emit self->toast(Localization::textsFor(self.data()).text(QStringLiteral("securitySetDone")));
    }(this, m_security, password);
}

void SecurityPageState::submitChange(const QString &current, const QString &password, const QString &confirmation)
{
    if (m_busy || !m_security)
        return;
    const AppLocalizations &texts = Localization::textsFor(this);
    if (const auto problem = checkChangePassword(current, password, confirmation)) {
        emit toast(texts.text(passwordProblemKey(*problem)));
        return;
    }
    setBusy(true);
    [](QPointer<SecurityPageState> self, std::shared_ptr<LibrarySecurity> security, QString old, QString typed) -> QCoro::Task<void> {
        std::optional<QString> failure;
        try {
            auto change = security->changeMasterPassword(old, typed);
            co_await change;
        } catch (const std::exception &e) {
            if (self)
                failure = changeFailureText(Localization::textsFor(self.data()), e);
        }
        if (!self)
            co_return;
        // As in submitSet(), the form flag drops before the publish, and only on success.
        if (!failure)
            self->m_changing = false;
        self->setBusy(false);
        if (failure) {
            emit self->toast(*failure);
            co_return;
        }
        emit self->clearFields(true);
        emit self->toast(Localization::textsFor(self.data()).text(QStringLiteral("securityChangeDone")));
    }(this, m_security, current, password);
}

// Asks for the password, then for confirmation, and only then calls the provider. The page is not
// busy while the dialogs are open, so the conditions are tested again after each one.
void SecurityPageState::disable()
{
    if (m_busy || !m_security || !m_context || !m_context->dialogs() || !m_context->scope())
        return;
    [](QPointer<SecurityPageState> self) -> QCoro::Task<void> {
        const AppLocalizations &texts = Localization::textsFor(self.data());
        auto unlock = UnlockFolderDialog::show(self->m_context->dialogs(), self->m_context->scope(), self.data(),
                                               texts.text(QStringLiteral("securityGlobalName")), QString());
        const std::optional<QString> password = co_await unlock;
        if (self)
            emit self->dialogClosed();
        // An empty optional means no password was obtained, which ends the flow without a toast.
        if (!password || !self || !self->m_context || !self->m_context->dialogs() || self->m_busy)
            co_return;
        const AppLocalizations &now = Localization::textsFor(self.data());
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), now.text(QStringLiteral("securityDisableTitle")));
        properties.insert(QStringLiteral("message"), now.text(QStringLiteral("securityDisableMessage")));
        properties.insert(QStringLiteral("confirmLabel"), now.text(QStringLiteral("securityDisableConfirm")));
        properties.insert(QStringLiteral("isDestructive"), true);
        auto ask = self->m_context->dialogs()->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
        const QVariant answer = co_await ask;
        if (self)
            emit self->dialogClosed();
        // Only a real boolean true confirms; an invalid answer, or a string such as "true", counts
        // as a refusal.
        if (!self || !self->m_security || self->m_busy || !(answer.typeId() == QMetaType::Bool && answer.toBool()))
            co_return;
        // A local owner keeps the provider alive through the wait, even if the context changes.
        const std::shared_ptr<LibrarySecurity> security = self->m_security;
        self->setBusy(true);
        std::optional<QString> failure;
        try {
            auto off = security->disableMasterPassword(*password);
            co_await off;
        } catch (const std::exception &e) {
            if (self)
                failure = Localization::textsFor(self.data()).text(QStringLiteral("securityDisableFailed")) + self->reason(e);
        }
        if (!self)
            co_return;
        self->setBusy(false);
        emit self->toast(failure ? *failure : Localization::textsFor(self.data()).text(QStringLiteral("securityDisableDone")));
    }(this);
}
