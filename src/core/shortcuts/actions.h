// Actions answer one intent type each; a view installs one by declaring it inside an item (its
// QObject parent), and a key's intent goes to the nearest one above the focused item.
#pragma once

#include "core/navigation/filter_history.h"
#include "core/shortcuts/intents.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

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
    // False to let the key go on as if no layer bound it (to the focused item), without looking
    // further up: an action that only acts in some states declines in the others.
    virtual bool accepts(const Intent &) const { return true; }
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
// installs the action opens them (StaticApp: the settings window on its General page).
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

// Ctrl+F: the keyboard focus goes to the window's global search field.
class GlobalSearchAction : public ShortcutAction {
    Q_OBJECT
    QML_ELEMENT
    // The field that takes the focus (the title bar's search field); none: nothing happens.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using ShortcutAction::ShortcutAction;
    IntentType intentType() const override { return ::intentType<GlobalSearchIntent>(); }
    void invoke(const Intent &intent) override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

signals:
    void targetChanged();

private:
    QPointer<QQuickItem> m_target;
};

// Ctrl+N: a new folder, inside the folder the grid shows when the main filter is one folder,
// else at the top of the tree. Started without waiting; a failure is logged and shown.
class NewItemAction : public ShortcutAction {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    using ShortcutAction::ShortcutAction;
    IntentType intentType() const override { return ::intentType<NewItemIntent>(); }
    void invoke(const Intent &intent) override;

    AppScope *scope() const;
    void setScope(AppScope *scope);

signals:
    void scopeChanged();
    // The engine made the folder (its id); the folder tree opens it for renaming when it exists.
    void folderCreated(const QString &folderId);

private:
    QPointer<AppScope> m_scope;
};

// Right and Left in the detail view: the next or previous asset the grid has loaded, in place of
// the current detail entry (no new history entry). Nothing wraps; an asset the grid no longer
// lists moves nowhere.
class StepAssetAction : public ShortcutAction {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("NextAssetAction or PreviousAssetAction")
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    StepAssetAction(int step, QObject *parent) : ShortcutAction(parent), m_step(step) {}
    void invoke(const Intent &intent) override;

    AppScope *scope() const;
    void setScope(AppScope *scope);

signals:
    void scopeChanged();

private:
    int m_step;
    QPointer<AppScope> m_scope;
};

class NextAssetAction : public StepAssetAction {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NextAssetAction(QObject *parent = nullptr) : StepAssetAction(1, parent) {}
    IntentType intentType() const override { return ::intentType<NextAssetIntent>(); }
};

class PreviousAssetAction : public StepAssetAction {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PreviousAssetAction(QObject *parent = nullptr) : StepAssetAction(-1, parent) {}
    IntentType intentType() const override { return ::intentType<PreviousAssetIntent>(); }
};

// What the detail view's keys need of its media player: the playback feature's player offers
// this face (positions in microseconds).
class DetailPlayerControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The detail view's player offers it")

public:
    using QObject::QObject;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual qint64 positionUs() const = 0;
    // The target as computed, before the start or past the end included: the player decides.
    virtual void seekUs(qint64 positionUs) = 0;
};

// Space, Shift+Right and Shift+Left on the detail player: toggle, and 5 s either way.
class DetailPlayerAction : public ShortcutAction {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PlayPauseAction, SeekForwardAction or SeekBackwardAction")
    // None while the detail view shows no media: the key is taken and nothing happens.
    Q_PROPERTY(DetailPlayerControl *player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    using ShortcutAction::ShortcutAction;
    DetailPlayerControl *player() const { return m_player; }
    void setPlayer(DetailPlayerControl *player);

signals:
    void playerChanged();

private:
    QPointer<DetailPlayerControl> m_player;
};

class PlayPauseAction : public DetailPlayerAction {
    Q_OBJECT
    QML_ELEMENT

public:
    using DetailPlayerAction::DetailPlayerAction;
    IntentType intentType() const override { return ::intentType<PlayPauseIntent>(); }
    void invoke(const Intent &intent) override;
};

constexpr qint64 kDetailSeekStepUs = 5'000'000;

class SeekForwardAction : public DetailPlayerAction {
    Q_OBJECT
    QML_ELEMENT

public:
    using DetailPlayerAction::DetailPlayerAction;
    IntentType intentType() const override { return ::intentType<SeekForwardIntent>(); }
    void invoke(const Intent &intent) override;
};

class SeekBackwardAction : public DetailPlayerAction {
    Q_OBJECT
    QML_ELEMENT

public:
    using DetailPlayerAction::DetailPlayerAction;
    IntentType intentType() const override { return ::intentType<SeekBackwardIntent>(); }
    void invoke(const Intent &intent) override;
};
