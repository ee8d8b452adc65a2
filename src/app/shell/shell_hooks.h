// The global shortcut actions the shell hands to features that are not part of it.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Shell;

// The global shortcuts' actions. The frame triggers them; features that own the targets (the
// search field, the command palette, the settings window, the folder tree) follow the signals.
class ShellActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through Shell.actions")
public:
    enum class SettingsTarget { CommandPalette, Settings };
    Q_ENUM(SettingsTarget)

    // `shell`: whose scope's navigation history goBack() walks.
    ShellActions(Shell *shell, QObject *parent) : QObject(parent), m_shell(shell) {}

    Q_INVOKABLE void globalSearch();
    Q_INVOKABLE void openSettings(ShellActions::SettingsTarget target);
    Q_INVOKABLE void newItem();
    // Back in the navigation history when it can go back; else nothing.
    Q_INVOKABLE void goBack();

signals:
    void globalSearchRequested();
    void commandPaletteRequested();
    void settingsRequested(const QString &category);
    void newItemRequested();

private:
    Shell *m_shell;
};
