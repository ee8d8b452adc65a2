// The automations workspace of a window: the library's rules as cards, filtered by the title
// bar's search, the selected rule, and what a card offers (its switch, Run Now and Preview, its
// menu with the deletion). The cards' texts are worked out once per list and language, so a
// keystroke only filters.
#pragma once

#include "automation_card_rows.h"
#include "engine_types_automations.h"
#include "features/context_menu/menu_host.h"

#include <QCoroTask>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class AutomationWorkspacePresentationNotifier;

// The selected rule as its inspector shows it; `shown` is false while none is selected.
struct AutomationInspectorData {
    Q_GADGET
    QML_VALUE_TYPE(automationInspectorData)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString ruleId MEMBER ruleId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool enabled MEMBER enabled)
    // One line per trigger, and "Starts when any of these triggers occurs" after two or more.
    Q_PROPERTY(QStringList triggers MEMBER triggers)
    Q_PROPERTY(bool anyTrigger MEMBER anyTrigger)
    Q_PROPERTY(QString scope MEMBER scope)
    Q_PROPERTY(QString conditions MEMBER conditions)
    Q_PROPERTY(QStringList actions MEMBER actions)
    // Some action invokes an installed capability: a missing one is looked for in Extensions.
    Q_PROPERTY(bool invokesCapability MEMBER invokesCapability)
    // The exact installed capability of each plug-in action, its lines one after another.
    Q_PROPERTY(QStringList identity MEMBER identity)
public:
    bool shown = false;
    QString ruleId;
    QString name;
    bool enabled = false;
    QStringList triggers;
    bool anyTrigger = false;
    QString scope;
    QString conditions;
    QStringList actions;
    bool invokesCapability = false;
    QStringList identity;
    friend bool operator==(const AutomationInspectorData &, const AutomationInspectorData &) = default;
};

class AutomationWorkspaceState : public MenuHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AutomationCardRows *cards READ cards CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // Shown in place of the grid when no card is: empty while there are cards or the list loads.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedIdChanged)
    Q_PROPERTY(AutomationInspectorData inspector READ inspector NOTIFY inspectorChanged)
    // The window's language; a change works the cards' texts out again.
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeNameChanged)

public:
    struct Dependencies {
        // Puts a text on the clipboard; empty: the system clipboard.
        std::function<void(const QString &)> copyText;
        // The catalogue's projection of an action; empty: the engine's.
        std::function<AutomationActionDraft(const RuleAction &)> project;
    };

    explicit AutomationWorkspaceState(QObject *parent = nullptr);
    ~AutomationWorkspaceState() override;

    void setDependencies(Dependencies deps) { m_deps = std::move(deps); }
    // The texts to use instead of the window's (tests).
    void setTexts(std::shared_ptr<const AppLocalizations> texts);

    AutomationCardRows *cards() const { return m_cards; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QString emptyText() const { return m_emptyText; }
    QString selectedId() const { return m_selectedId; }
    AutomationInspectorData inspector() const { return m_inspector; }
    QString localeName() const { return m_localeName; }
    void setLocaleName(const QString &name);

    // An empty id clears the selection.
    Q_INVOKABLE void select(const QString &ruleId);
    Q_INVOKABLE void toggle(const QString &ruleId);
    Q_INVOKABLE void run(const QString &ruleId, bool preview);
    Q_INVOKABLE void showMenu(const QString &ruleId, QPointF position);
    Q_INVOKABLE void requestDelete(const QString &ruleId);

    // The same, awaitable.
    QCoro::Task<void> toggleRule(QString ruleId);
    QCoro::Task<void> runRule(QString ruleId, bool preview);
    // Answers the picked id.
    QCoro::Task<std::optional<QString>> ruleMenu(QString ruleId, QPointF position);
    // True when the rule was deleted.
    QCoro::Task<bool> deleteRule(QString ruleId);

signals:
    void loadingChanged();
    void errorTextChanged();
    void emptyTextChanged();
    void selectedIdChanged();
    void inspectorChanged();
    void localeNameChanged();
    // The card menu's Edit: the view opens the rule's editor.
    void editRequested(const QString &ruleId);

private:
    struct RuleFacts {
        AutomationRule rule;
        QStringList actionKeys;
        QString searchText;
        QString triggerLine;
        QString actionLine;
        bool warning = false;
        // The card, as the search shows or hides it.
        AutomationCardRow card;
    };

    void attach();
    // Reads the rules again and works their texts out.
    void rebuildFacts();
    // Filters by the search and marks the selection.
    void rebuildRows();
    void rebuildInspector();
    const AppLocalizations &texts() const;
    std::optional<AutomationRule> ruleById(const QString &id) const;
    AutomationWorkspacePresentationNotifier *presentation() const;
    MenuContext context() const;

    Dependencies m_deps;
    std::shared_ptr<const AppLocalizations> m_texts;
    AutomationCardRows *m_cards;
    QList<RuleFacts> m_facts;
    bool m_loading = true;
    QString m_errorText;
    QString m_emptyText;
    QString m_selectedId;
    AutomationInspectorData m_inspector;
    QString m_localeName;
    QList<QMetaObject::Connection> m_connections;
    bool m_clearScheduled = false;
    // The facts changed since the cards last took them.
    bool m_cardsStale = true;
};
