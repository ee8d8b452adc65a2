// Actions answer one intent type each; a view installs one by declaring it inside an item (its
// QObject parent), and a key's intent goes to the nearest one above the focused item.
#pragma once

#include "core/navigation/filter_history.h"
#include "core/shortcuts/intents.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ShortcutAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An action answers one intent; install one of its kinds")

public:
    using QObject::QObject;
    // The intent type this action answers.
    virtual IntentType intentType() const = 0;
    // Carries the intent out. Every action here is always enabled: a key that reaches one is
    // consumed even when the action then does nothing. May throw; the key layer reports it.
    virtual void invoke(const Intent &intent) = 0;
};

// Back in the navigation history, unless the history stands at its first entry.
class GoBackAction : public ShortcutAction {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FilterHistory *history READ history WRITE setHistory NOTIFY historyChanged)

public:
    using ShortcutAction::ShortcutAction;
    IntentType intentType() const override { return ::intentType<GoBackIntent>(); }
    void invoke(const Intent &intent) override;

    FilterHistory *history() const { return m_history; }
    void setHistory(FilterHistory *history);

signals:
    void historyChanged();

private:
    QPointer<FilterHistory> m_history;
};

// Ctrl+Shift+P asks for the command palette, Ctrl+Comma for the settings window; the view that
// installs the action opens what it has (the settings window does not exist yet, so nothing
// listens for it).
class OpenSettingsAction : public ShortcutAction {
    Q_OBJECT
    QML_ELEMENT

public:
    using ShortcutAction::ShortcutAction;
    IntentType intentType() const override { return ::intentType<OpenSettingsIntent>(); }
    void invoke(const Intent &intent) override;

signals:
    void commandPaletteRequested();
    void settingsRequested();
};
