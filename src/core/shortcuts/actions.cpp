#include "core/shortcuts/actions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShortcutActions, "quonta.shortcuts.actions")

void GoBackAction::invoke(const Intent &)
{
    // At the first entry nothing at all happens; the history's back handlers are not asked.
    if (!m_history || m_history->currentIndex() <= 0)
        return;
    qCDebug(lcShortcutActions) << "ACTION: GoBackAction - Navigating back";
    m_history->goBack();
}

void GoBackAction::setHistory(FilterHistory *history)
{
    if (m_history == history)
        return;
    m_history = history;
    emit historyChanged();
}

void OpenSettingsAction::invoke(const Intent &intent)
{
    const auto *open = std::get_if<OpenSettingsIntent>(&intent);
    if (open && open->target == OpenSettingsTarget::commandPalette) {
        qCInfo(lcShortcutActions) << "SHORTCUT: Command Palette Invoked";
        emit commandPaletteRequested();
        return;
    }
    qCInfo(lcShortcutActions) << "SHORTCUT: Open Settings Invoked";
    emit settingsRequested();
}
