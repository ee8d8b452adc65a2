/*
 * Keeps the fold state of panel sections for a scope and gives QML one object per section.
 * PanelSectionState asks the scope's PanelSectionStates for its key and listens to changed. The
 * first question about a key starts a read of the settings, and the answer arrives later through
 * that signal. A toggle changes the state in memory first and then writes it to the settings.
 */
#include "panel_sections.h"

#include "core/settings/settings_scope.h"
#include "core/settings/settings_store.h"
#include "core/providers/app_scope.h"

#include <QLoggingCategory>

PanelSectionStates &PanelSectionStates::of(AppScope &scope)
{
    // The set is a direct child of the scope, so it is found again here and is deleted with the
    // scope.
    if (auto *existing = scope.findChild<PanelSectionStates *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new PanelSectionStates(scope);
}

PanelSectionStates::PanelSectionStates(AppScope &scope) : QObject(&scope), m_scope(scope)
{
    connect(&scope, &AppScope::librarySwitched, this, [this] {
        // Another library's folds: read afresh, and nothing in flight lands here.
        ++m_generation;
        // The keys are copied because listeners of changed call isCollapsed, which fills m_asked
        // again during the loop.
        const QStringList keys(m_asked.begin(), m_asked.end());
        m_collapsed.clear();
        m_asked.clear();
        for (const QString &key : keys)
            emit changed(key);
    });
}

bool PanelSectionStates::isCollapsed(const QString &key)
{
    // The key is marked before the read starts, so repeated questions do not start another one.
    if (!m_asked.contains(key)) {
        m_asked.insert(key);
        load(key, m_generation);
    }
    return m_collapsed.value(key, false);
}

QCoro::Task<void> PanelSectionStates::load(QString key, quint64 generation)
{
    QPointer<PanelSectionStates> self(this);
    std::optional<QString> stored;
    try {
        auto store = SettingsScope::of(m_scope).store();
        auto read = store->getSetting(settingKey(key));
        stored = co_await read;
    } catch (const std::exception &) {
        co_return; // unreadable: unfolded
    }
    // A key that already has a value was toggled during the read, and the toggle wins over the
    // older stored value.
    if (!self || self->m_generation != generation || self->m_collapsed.contains(key))
        co_return;
    const bool folded = stored && *stored == QStringLiteral("true");
    self->m_collapsed.insert(key, folded);
    // Unfolded needs no signal, since isCollapsed has been answering false all along.
    if (folded)
        emit self->changed(key);
}

void PanelSectionStates::toggle(const QString &key)
{
    const bool folded = !isCollapsed(key);
    m_collapsed.insert(key, folded);
    emit changed(key);
    auto store = SettingsScope::of(m_scope).store();
    // The lambda takes its values as parameters, which the coroutine keeps; captures would die
    // with the temporary lambda at the first suspension.
    [](std::shared_ptr<SettingsStore> store, QString key, QString value) -> QCoro::Task<void> {
        try {
            co_await store->setSetting(key, value);
        } catch (const std::exception &) {
            // Only the fold on screen changed.
        }
    }(store, settingKey(key), folded ? QStringLiteral("true") : QStringLiteral("false"));
}

void PanelSectionState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    follow();
    emit scopeChanged();
}

void PanelSectionState::setSectionKey(const QString &key)
{
    if (key == m_key)
        return;
    m_key = key;
    read();
    emit sectionKeyChanged();
}

void PanelSectionState::follow()
{
    // The former scope's signal must be dropped first, or its folds would still trigger reads
    // here.
    disconnect(m_connection);
    if (m_scope)
        m_connection = connect(&PanelSectionStates::of(*m_scope), &PanelSectionStates::changed, this, [this](const QString &key) {
            if (key == m_key)
                read();
        });
    read();
}

void PanelSectionState::read()
{
    const bool folded = m_scope && !m_key.isEmpty() && PanelSectionStates::of(*m_scope).isCollapsed(m_key);
    if (folded == m_collapsed)
        return;
    m_collapsed = folded;
    emit collapsedChanged();
}

void PanelSectionState::toggle()
{
    if (m_scope && !m_key.isEmpty())
        PanelSectionStates::of(*m_scope).toggle(m_key);
}

AppScope *PanelSectionState::scope() const { return m_scope; }
