/*
 * Connects a page's named fields to the providers that own them. Setting the context drops the old
 * fields and connections, lets the subclass register new ones in attach, then reads the primary
 * provider. Values are read through a field's getter; writes go through run, which counts them,
 * logs a failure and bumps the revision so that bindings read again.
 */
#include "settings_page_state.h"

#include "core/providers/app_scope.h"
#include "core/providers/provider.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/signal_wait.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettingsPages, "quonta.settings.pages")

SettingsPageState::SettingsPageState(QObject *parent) : QObject(parent) {}

AppScope *SettingsPageState::scope() const { return m_context ? m_context->scope() : nullptr; }

void SettingsPageState::setContext(SettingsContext *context)
{
    if (context == m_context)
        return;
    m_connections.disconnectAll();
    m_fields.clear();
    m_primary = nullptr;
    m_context = context;
    if (AppScope *s = scope()) {
        m_attaching = true;
        attach(SettingsScope::of(*s));
        m_attaching = false;
    }
    if (m_primary) {
        // Connected before the read, so a state change the read itself causes is not missed.
        m_connections << connect(m_primary.data(), &AsyncProviderBase::stateChanged, this, &SettingsPageState::bump);
        m_primary->read();
    }
    emit contextChanged();
    // Makes up for the bumps that were ignored during attach.
    bump();
}

void SettingsPageState::bump()
{
    if (m_attaching)
        return;
    ++m_revision;
    emit revisionChanged();
}

bool SettingsPageState::loading() const { return m_primary && m_primary->isLoading(); }

bool SettingsPageState::failed() const { return m_primary && m_primary->hasError(); }

QString SettingsPageState::errorText() const { return m_primary ? m_primary->errorMessage() : QString(); }

QVariant SettingsPageState::value(const QString &field) const
{
    const auto it = m_fields.constFind(field);
    if (it == m_fields.constEnd() || !it->get) {
        // Before the context is set nothing is known yet.
        if (m_context)
            qCWarning(lcSettingsPages) << "No settings field" << field;
        return {};
    }
    return it->get();
}

void SettingsPageState::set(const QString &field, const QVariant &value)
{
    const auto it = m_fields.constFind(field);
    if (it == m_fields.constEnd() || !it->set) {
        qCWarning(lcSettingsPages) << "No settings field to write" << field;
        return;
    }
    run(field, it->set(value));
}

void SettingsPageState::run(const QString &field, QCoro::Task<void> task)
{
    ++m_running;
    // The lambda captures nothing: the coroutine's frame keeps its parameters, while captures
    // would die with the temporary lambda at the first suspension.
    [](QPointer<SettingsPageState> self, QString name, QCoro::Task<void> write) -> QCoro::Task<void> {
        bool ok = true;
        try {
            co_await write;
        } catch (const std::exception &e) {
            ok = false;
            qCWarning(lcSettingsPages).noquote() << "Failed to store the setting " + name + ": " + ::errorText(e);
        }
        // The page may have been destroyed while the write was pending.
        if (!self)
            co_return;
        --self->m_running;
        if (!ok)
            emit self->writeFailed(name);
        // Read again, stored or not: a refused value goes back to the stored one.
        self->bump();
        if (self->m_running == 0)
            emit self->runsEnded();
    }(this, field, std::move(task));
}

QCoro::Task<void> SettingsPageState::idle()
{
    QPointer<SettingsPageState> self(this);
    // The count is checked again after each signal, as another write may have begun before this
    // resumes.
    while (self && self->m_running > 0)
        co_await quonta::nextSignal(self.data(), &SettingsPageState::runsEnded);
}
