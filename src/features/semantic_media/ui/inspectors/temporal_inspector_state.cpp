/*
 * Connects an inspector to its scope's contextual selection and offers the helpers its actions
 * use. setScope() moves the subscription and calls followSelection(), which a subclass overrides
 * to take what it shows; the setters call publish() after a real change.
 */
#include "temporal_inspector_state.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "widgets/qml_dialog.h"
#include "semantic_message_bar.h"

// Keeps the pointer, not the text, so logPrefix must outlive the object, as a string literal does.
TemporalInspectorState::TemporalInspectorState(const char *logPrefix, QObject *parent) : QObject(parent), m_logPrefix(logPrefix) {}

AppScope *TemporalInspectorState::scope() const
{
    return m_scope;
}

void TemporalInspectorState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // Without this, the old scope's selection would go on driving the inspector.
    disconnect(m_selectionWatch);
    m_scope = scope;
    if (m_scope)
        m_selectionWatch = connect(m_scope->contextualSelection(), &ContextualSelectionNotifier::stateChanged, this,
                                   [this] { followSelection(); });
    // The signal reports later changes only, so the current selection is read now; with a null
    // scope this clears the inspector.
    followSelection();
    publish();
}

DialogHost *TemporalInspectorState::dialogs() const
{
    return m_dialogs;
}

void TemporalInspectorState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    publish();
}

void TemporalInspectorState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    publish();
}

void TemporalInspectorState::showMessage(const QString &message)
{
    showSemanticMessage(*this, m_logPrefix, message);
    emit messageShown(message);
}

QCoro::Task<bool> TemporalInspectorState::confirmDelete(QString title, QString message)
{
    QPointer<DialogHost> dialogs = m_dialogs;
    // With no dialog host nobody can be asked, which counts as a refusal.
    if (!dialogs)
        co_return false;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("message"), message);
    properties.insert(QStringLiteral("confirmLabel"), QStringLiteral("Delete"));
    properties.insert(QStringLiteral("cancelLabel"), QStringLiteral("Cancel"));
    properties.insert(QStringLiteral("isDestructive"), true);
    const QVariant answer = co_await dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
    // An answer without a value converts to false, so it deletes nothing.
    co_return answer.toBool();
}
