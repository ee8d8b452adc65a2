// The rule editor dialog's state over the opening's draft: the name, the WHEN, IF and THEN lists
// as rows, whether the draft may be saved, the save (one at a time) and Run Now of the stored
// rule; the trigger and action pickers it opens. The builder and the full-screen flow both read
// the one draft the seed stands for.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "features/automation/logic/automation_rule_draft_controller.h"
#include "features/context_menu/menu_host.h"
#include "smart_folder_hud.h"
#include "smart_folder_rule_list.h"
#include "plugin_records.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppLocalizations;
class AppScope;
class SmartFolderEditor;
Q_MOC_INCLUDE("core/providers/app_scope.h")
Q_MOC_INCLUDE("smart_folder_editor.h")

struct RuleEditorTriggerRow {
    QString draftId;
    int index = 0;
    QString label;
    QString group;
    bool available = true;
    bool schedule = false;
    QString interval;
    QString unit;
    QString anchor;
    QString misfire;
    // The kind takes an event origin: "any_event", "root_event_only" or "automation_derived_only".
    bool takesOrigin = false;
    QString origin;
    QString issue;
    friend bool operator==(const RuleEditorTriggerRow &, const RuleEditorTriggerRow &) = default;
};

struct RuleEditorActionRow {
    int index = 0;
    QString label;
    // "rating", "color", "tagselector", "folderselector", "multilinetext", "text"; empty: no editor.
    QString editor;
    QString text;
    int rating = 1;
    bool unavailable = false;
    bool highRisk = false;
    // The lines under the title, in the error colour.
    QStringList notes;
    QString issue;
    bool first = false;
    bool last = false;
    // A plug-in action: the capability it is bound to, and whether that one may run here.
    PluginActionStatus plugin;
    friend bool operator==(const RuleEditorActionRow &, const RuleEditorActionRow &) = default;
};

// One entry of a picker: a trigger kind or an action key.
struct RuleEditorPickerEntry {
    Q_GADGET
    QML_VALUE_TYPE(ruleEditorPickerEntry)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString section MEMBER section)
    Q_PROPERTY(bool available MEMBER available)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool iconOutlined MEMBER iconOutlined)
public:
    QString key;
    QString title;
    QString subtitle;
    QString section;
    bool available = true;
    bool selected = false;
    // The catalogue category's icon.
    QString icon;
    bool iconOutlined = false;
    friend bool operator==(const RuleEditorPickerEntry &, const RuleEditorPickerEntry &) = default;
};

struct RuleEditorChoice {
    QString value;
    QString label;
    friend bool operator==(const RuleEditorChoice &, const RuleEditorChoice &) = default;
};

class RuleEditorTriggerRows : public ListModel<RuleEditorTriggerRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the rule editor")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RuleEditorTriggerRows(QObject *parent);
};

class RuleEditorActionRows : public ListModel<RuleEditorActionRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the rule editor")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RuleEditorActionRows(QObject *parent);
};

class RuleEditorState : public QObject, public SmartFolderRuleList {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the rule editor's opener")
    Q_PROPERTY(bool isEditing READ isEditing CONSTANT)
    Q_PROPERTY(QString ruleKey READ ruleKey CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString conditionSummary READ conditionSummary NOTIFY conditionSummaryChanged)
    // The trigger set has issues: the WHEN step asks to resolve them.
    Q_PROPERTY(bool triggerSetIssues READ triggerSetIssues NOTIFY triggerSetIssuesChanged)
    Q_PROPERTY(RuleEditorTriggerRows *triggers READ triggers CONSTANT)
    // The IF step's rows, drawn by the smart folders' rule rows over this draft's conditions.
    Q_PROPERTY(SmartFolderRuleRows *conditionRows READ conditionRows CONSTANT)
    Q_PROPERTY(AppScope *scope READ scope CONSTANT)
    Q_PROPERTY(RuleEditorActionRows *actions READ actions CONSTANT)
    Q_PROPERTY(QStringList tagNames READ tagNames NOTIFY tagNamesChanged)
    // The library's unlocked top-level folders by name, and their ids in the same order.
    Q_PROPERTY(QStringList folderNames READ folderNames NOTIFY folderNamesChanged)
    // The installed capabilities of the action picker: "loading", "ready" or "failed".
    Q_PROPERTY(QString pluginsState READ pluginsState NOTIFY pluginsStateChanged)

public:
    struct Dependencies {
        // The rule's save; empty: the library's AutomationManager.
        std::function<QCoro::Task<void>(AutomationRule rule, bool isNew)> persist;
        // The clock in milliseconds since the epoch; empty: the system's.
        std::function<qint64()> now;
        // The installed plug-ins' JSON and the build of one capability's action; empty: the engine's.
        std::function<QCoro::Task<QString>()> listPlugins;
        std::function<QCoro::Task<RuleAction>(LocalPlugin)> buildPluginAction;
    };

    RuleEditorState(MenuContext context, std::shared_ptr<AutomationRuleDraftController> draft,
                    std::shared_ptr<const AppLocalizations> texts, Dependencies deps = {}, QObject *parent = nullptr);
    ~RuleEditorState() override;

    bool isEditing() const { return m_draft->seed().rule.has_value(); }
    QString ruleKey() const { return m_draft->seed().key; }
    QString name() const { return m_draft->name(); }
    void setName(const QString &name) { m_draft->setName(name); }
    bool canSave() const { return m_canSave; }
    bool saving() const { return m_saving; }
    bool running() const { return m_running; }
    QString conditionSummary() const { return m_conditionSummary; }
    bool triggerSetIssues() const { return m_triggerSetIssues; }
    RuleEditorTriggerRows *triggers() const { return m_triggerRows; }
    SmartFolderRuleRows *conditionRows() const { return m_smartRows; }
    AppScope *scope() const;

    // The rows' editor works on this draft's conditions.
    Q_INVOKABLE void attachConditionEditor(SmartFolderEditor *editor);
    // A condition on tags, equal to nothing yet, joined by "and".
    Q_INVOKABLE void addCondition();
    QList<SmartFolderRule> editedRules() const override { return m_draft->conditions(); }
    void replaceRule(int index, const SmartFolderRule &rule) override;
    void removeRuleAt(int index) override { removeCondition(index); }
    void refuse(const QString &message) override { m_context.toast(message); }
    RuleEditorActionRows *actions() const { return m_actionRows; }
    QStringList tagNames() const { return m_tagNames; }
    QStringList folderNames() const;
    Q_INVOKABLE int tagIndex(const QString &name) const { return int(m_tagNames.indexOf(name)); }
    Q_INVOKABLE int folderIndex(const QString &id) const;
    Q_INVOKABLE QString folderId(int index) const { return index >= 0 && index < m_folders.size() ? m_folders.at(index).value : QString(); }
    AutomationRuleDraftController &draft() const { return *m_draft; }
    std::shared_ptr<AutomationRuleDraftController> sharedDraft() const { return m_draft; }

    // The pickers' entries for a search; `replacing`: the trigger position being replaced, -1.
    Q_INVOKABLE QList<RuleEditorPickerEntry> triggerEntries(const QString &query, int replacing) const;
    Q_INVOKABLE QList<RuleEditorPickerEntry> actionEntries(const QString &query) const;
    // The installed capabilities that match the search, package by package.
    Q_INVOKABLE QList<CapabilityPresentation> pluginCapabilities(const QString &query) const;
    // Reads the installed capabilities again (each opening of the action picker).
    Q_INVOKABLE void loadPlugins();
    QCoro::Task<void> readPlugins();
    QString pluginsState() const { return m_pluginsState; }
    // The action of the installed capability of that identity, built from its own six texts.
    QCoro::Task<void> addPluginAction(QString identity);

    // -1 adds a trigger; a position replaces that one.
    Q_INVOKABLE void chooseTrigger(int position);
    Q_INVOKABLE void removeTrigger(int index);
    // The trigger's one value becomes that origin; what it was stored as stays.
    Q_INVOKABLE void setTriggerOrigin(int index, const QString &origin);
    Q_INVOKABLE void setSchedule(int index, const QString &interval, const QString &unit, const QString &anchor, const QString &misfire);
    Q_INVOKABLE void addAction();
    Q_INVOKABLE void removeAction(int index);
    Q_INVOKABLE void moveAction(int index, int by);
    Q_INVOKABLE void setActionText(int index, const QString &text);
    Q_INVOKABLE void setActionRating(int index, int rating);
    Q_INVOKABLE void removeCondition(int index);
    Q_INVOKABLE void save();
    Q_INVOKABLE void runNow();
    // The flow over the whole window, on this draft.
    Q_INVOKABLE void expandFlow();
    const AppLocalizations &texts() const { return *m_texts; }

    // The same, awaitable. `chooseTriggerFor` and `addActionFrom` take the picker's answer.
    QCoro::Task<void> chooseTriggerAt(std::optional<int> position);
    QCoro::Task<void> addActionFromPicker();
    void chooseTriggerKind(std::optional<int> position, const QString &triggerKey);
    void addCatalogAction(const QString &actionKey);
    // True when the rule was stored (the dialog then closes).
    QCoro::Task<bool> saveRule();

signals:
    void nameChanged();
    void canSaveChanged();
    void savingChanged();
    void runningChanged();
    void conditionSummaryChanged();
    void triggerSetIssuesChanged();
    void tagNamesChanged();
    void folderNamesChanged();
    void pluginsStateChanged();
    // A save went through: the dialog closes.
    void closeRequested();

private:
    void rebuild();
    void rebuildNames();
    void setActionValue(int index, CatalogDraftValue value);
    void publish()
    {
        if (m_primed)
            m_notifier.publish(*this);
    }

    MenuContext m_context;
    std::shared_ptr<AutomationRuleDraftController> m_draft;
    std::shared_ptr<const AppLocalizations> m_texts;
    Dependencies m_deps;
    PropertyNotifier m_notifier;
    bool m_primed = false;
    RuleEditorTriggerRows *m_triggerRows;
    SmartFolderRuleRows *m_smartRows;
    RuleEditorActionRows *m_actionRows;
    bool m_canSave = false;
    bool m_saving = false;
    bool m_running = false;
    QString m_conditionSummary;
    bool m_triggerSetIssues = false;
    QStringList m_tagNames;
    QList<RuleEditorChoice> m_folders;
    QHash<QString, QString> m_tagNamesById;
    QList<LocalPlugin> m_plugins;
    QString m_pluginsState = QStringLiteral("loading");
    QHash<QString, QString> m_folderNamesById;
};

// What a view opens the rule editor with (the automations title bar's New Rule, a card's Edit).
class RuleEditorOpener : public MenuHost {
    Q_OBJECT
    QML_ELEMENT
public:
    using MenuHost::MenuHost;
    // An empty id, or one the library's rules lack: a new rule.
    Q_INVOKABLE void open(const QString &ruleId);
};

namespace automation {

// Opens the rule editor over the window: for the stored rule `ruleId`, or a new rule without one.
QCoro::Task<void> openRuleEditor(MenuContext context, std::optional<AutomationRule> rule);

} // namespace automation
