/*
 * Turns the global shortcuts into signals, logging each one first, so the frame needs no knowledge
 * of the feature that responds. Going back is the exception: it calls the filter history of the
 * shell's scope directly.
 */
#include "app/shell/shell_hooks.h"

#include "core/navigation/filter_history.h"
#include "core/providers/app_scope.h"
#include "app/shell/shell.h"
#include "core/navigation/navigation_scope.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShortcuts, "quonta.shell.shortcuts")

void ShellActions::globalSearch()
{
    qCInfo(lcShortcuts) << "SHORTCUT: Global Search Invoked";
    emit globalSearchRequested();
}

void ShellActions::openSettings(SettingsTarget target)
{
    if (target == SettingsTarget::CommandPalette) {
        qCInfo(lcShortcuts) << "SHORTCUT: Command Palette Invoked";
        emit commandPaletteRequested();
    } else {
        qCInfo(lcShortcuts) << "SHORTCUT: Open Settings Invoked";
        emit settingsRequested(QStringLiteral("General"));
    }
}

void ShellActions::newItem()
{
    qCInfo(lcShortcuts) << "SHORTCUT: New Item Invoked";
    emit newItemRequested();
}

void ShellActions::goBack()
{
    // A missing shell and a shell without a scope both end here, without a log line.
    AppScope *scope = m_shell ? m_shell->scope() : nullptr;
    if (!scope)
        return;
    FilterHistory *history = NavigationScope::of(*scope).filterHistoryProvider();
    // Checked before logging, so the log does not report a step that was not attempted.
    if (!history->canGoBack())
        return;
    qCInfo(lcShortcuts) << "ACTION: GoBackAction - Navigating back";
    history->goBack();
}
