/*
 * Holds the view state of a dialog that edits one automation rule. Edits go to a shared draft
 * controller, whose change signal runs rebuild(), and that derives the trigger, condition and
 * action rows, the summary and the save flag anew from the draft, the catalogue and the plug-ins
 * that may run now. Pickers, the plug-in listing and saving are coroutines that hold a QPointer to
 * the state, because the dialog can close while they wait. openRuleEditor() at the end creates the
 * draft and the state, shows the dialog and disposes of the state once the dialog has closed.
 */
#include "rule_editor_state.h"

#include "automation_manager.h"
#include "api/plugin_actions.h"
#include "api/plugins.h"
#include "automation_run.h"
#include "automation_run_feedback.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/tags/tags_scope.h"
#include "core/utils/user_errors.h"
#include "features/automation/logic/automation_draft_policy.h"
#include "features/automation/logic/automation_labels.h"
#include "features/automation/logic/automation_rule_summary.h"
#include "features/automation/logic/automation_schedule_fields.h"
#include "localization/app_localizations.h"
#include "plugins/plugin_availability.h"
#include "smart_folder_editor.h"
#include "widgets/qml_dialog.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>

namespace {

const QString kEditor = QStringLiteral("automationEditorLabel");

QString editorText(const AppLocalizations &texts, const QString &key, const QHash<QString, QString> &args = {})
{
    return texts.select(kEditor, key, args);
}

// Gives any draft value a text form for a text field: the integer 4 becomes "4" and a boolean
// becomes "true" or "false".
QString valueText(const CatalogDraftValue &value)
{
    return value.visit([](const CatalogDraftValue_Text &t) { return t.value; },
                       [](const CatalogDraftValue_Integer &i) { return QString::number(i.value); },
                       [](const CatalogDraftValue_Boolean &b) { return b.value ? QStringLiteral("true") : QStringLiteral("false"); });
}

// Falls back to 1 wherever no number can be read, so a rating field gets a number in every case: "
// 3 " gives 3, while "abc", an empty text and a boolean give 1.
qint64 valueInteger(const CatalogDraftValue &value)
{
    return value.visit([](const CatalogDraftValue_Text &t) {
                           bool ok = false;
                           const qint64 n = t.value.trimmed().toLongLong(&ok);
                           return ok ? n : qint64(1);
                       },
                       [](const CatalogDraftValue_Integer &i) { return i.value; }, [](const CatalogDraftValue_Boolean &) { return qint64(1); });
}

// The comparison is exact, and a parameter kind outside this list is edited as plain text, so a
// kind added to the catalogue alone still gets a usable field.
QString editorKind(const QString &parameterKind)
{
    static const QStringList known{QStringLiteral("rating"), QStringLiteral("color"), QStringLiteral("tagselector"),
                                   QStringLiteral("folderselector"), QStringLiteral("multilinetext")};
    return known.contains(parameterKind) ? parameterKind : QStringLiteral("text");
}

// A category outside the three named ones lands in "integration", so no action is left without a
// section in the picker.
QString sectionOf(const QString &category)
{
    static const QStringList named{QStringLiteral("metadata"), QStringLiteral("organization"), QStringLiteral("ui")};
    return named.contains(category) ? category : QStringLiteral("integration");
}

} // namespace

// Rows are keyed by draftId and not by position. When the first of two triggers is removed, the
// second one's triggerIndex drops from 1 to 0 but its key stays the same.
RuleEditorTriggerRows::RuleEditorTriggerRows(QObject *parent)
    : ListModel<RuleEditorTriggerRow>({{"draftId", [](const RuleEditorTriggerRow &r) { return QVariant(r.draftId); }},
                                       {"triggerIndex", [](const RuleEditorTriggerRow &r) { return QVariant(r.index); }},
                                       {"label", [](const RuleEditorTriggerRow &r) { return QVariant(r.label); }},
                                       {"group", [](const RuleEditorTriggerRow &r) { return QVariant(r.group); }},
                                       {"available", [](const RuleEditorTriggerRow &r) { return QVariant(r.available); }},
                                       {"schedule", [](const RuleEditorTriggerRow &r) { return QVariant(r.schedule); }},
                                       {"interval", [](const RuleEditorTriggerRow &r) { return QVariant(r.interval); }},
                                       {"unit", [](const RuleEditorTriggerRow &r) { return QVariant(r.unit); }},
                                       {"anchor", [](const RuleEditorTriggerRow &r) { return QVariant(r.anchor); }},
                                       {"misfire", [](const RuleEditorTriggerRow &r) { return QVariant(r.misfire); }},
                                       {"takesOrigin", [](const RuleEditorTriggerRow &r) { return QVariant(r.takesOrigin); }},
                                       {"origin", [](const RuleEditorTriggerRow &r) { return QVariant(r.origin); }},
                                       {"issue", [](const RuleEditorTriggerRow &r) { return QVariant(r.issue); }}},
                                      [](const RuleEditorTriggerRow &r) { return r.draftId; }, parent)
{
}

// The nested plug-in status is spread over four flat roles, so that a delegate can bind to each
// part by name.
RuleEditorActionRows::RuleEditorActionRows(QObject *parent)
    : ListModel<RuleEditorActionRow>({{"actionIndex", [](const RuleEditorActionRow &r) { return QVariant(r.index); }},
                                      {"label", [](const RuleEditorActionRow &r) { return QVariant(r.label); }},
                                      {"editor", [](const RuleEditorActionRow &r) { return QVariant(r.editor); }},
                                      {"text", [](const RuleEditorActionRow &r) { return QVariant(r.text); }},
                                      {"rating", [](const RuleEditorActionRow &r) { return QVariant(r.rating); }},
                                      {"unavailable", [](const RuleEditorActionRow &r) { return QVariant(r.unavailable); }},
                                      {"highRisk", [](const RuleEditorActionRow &r) { return QVariant(r.highRisk); }},
                                      {"notes", [](const RuleEditorActionRow &r) { return QVariant(r.notes); }},
                                      {"issue", [](const RuleEditorActionRow &r) { return QVariant(r.issue); }},
                                      {"first", [](const RuleEditorActionRow &r) { return QVariant(r.first); }},
                                      {"pluginShown", [](const RuleEditorActionRow &r) { return QVariant(r.plugin.shown); }},
                                      {"pluginAvailable", [](const RuleEditorActionRow &r) { return QVariant(r.plugin.available); }},
                                      {"pluginBinding", [](const RuleEditorActionRow &r) { return QVariant(r.plugin.binding); }},
                                      {"pluginDetail", [](const RuleEditorActionRow &r) { return QVariant(r.plugin.detail); }},
                                      {"last", [](const RuleEditorActionRow &r) { return QVariant(r.last); }}},
                                     // By position: a moved action is another row there.
                                     [](const RuleEditorActionRow &r) { return QString::number(r.index); }, parent)
{
}

// Fills in the dependencies the caller left empty, connects the signal sources and builds
// everything once. The draft and the texts are shared pointers, so both last at least as long as
// this object.
RuleEditorState::RuleEditorState(MenuContext context, std::shared_ptr<AutomationRuleDraftController> draft,
                                 std::shared_ptr<const AppLocalizations> texts, Dependencies deps, QObject *parent)
    : QObject(parent), m_context(std::move(context)), m_draft(std::move(draft)), m_texts(std::move(texts)), m_deps(std::move(deps)),
      m_triggerRows(new RuleEditorTriggerRows(this)),
      m_smartRows(new SmartFolderRuleRows(this)),
      m_actionRows(new RuleEditorActionRows(this))
{
    // Set before any copy of the context is taken, so the copy used for approval while saving
    // carries this object as its view.
    m_context.view = this;
    if (!m_deps.now)
        m_deps.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // The default is a coroutine stored in m_deps, so its closure goes away with this object.
    // Captures must therefore not be read after its co_await, as the state may have been destroyed
    // during the wait.
    if (!m_deps.persist) {
        QPointer<RuleEditorState> self(this);
        m_deps.persist = [self](AutomationRule rule, bool isNew) -> QCoro::Task<void> {
            if (!self || !self->m_context.scope)
                co_return;
            // Copied by value because the approval callback can run after the state is gone.
            const MenuContext context = self->m_context;
            // The last callback lets the manager ask whether the editor still exists while the
            // save is under way.
            auto saving = AutomationManager::of(*context.scope).persistAutomationRule(
                std::move(rule), isNew, [context](AutomationRule r) { return automation::ensureRuleApproval(context, std::move(r)); },
                [self] { return !self.isNull(); });
            co_await saving;
        };
    }
    if (!m_deps.listPlugins)
        m_deps.listPlugins = [] { return api::listLocalPlugins(); };
    if (!m_deps.buildPluginAction)
        m_deps.buildPluginAction = [](LocalPlugin p) {
            return api::buildInstalledPluginAction({.capabilityId = p.capabilityId, .contributionId = p.contributionId,
                                                    .packageDigest = p.packageDigest, .packageVersion = p.packageVersion,
                                                    .pluginId = p.pluginId, .providerId = p.providerId});
        };
    // Setters below only change the draft. This connection is what carries such a change back into
    // the rows.
    connect(m_draft.get(), &AutomationRuleDraftController::changed, this, &RuleEditorState::rebuild);
    if (m_context.scope) {
        // Connected before the reads that follow, so that a state change brought about by a read
        // already reaches rebuildNames().
        connect(TagsScope::of(*m_context.scope).allTagsProvider(), &AsyncProviderBase::stateChanged, this, &RuleEditorState::rebuildNames);
        connect(FoldersScope::of(*m_context.scope).foldersProvider(), &AsyncProviderBase::stateChanged, this, &RuleEditorState::rebuildNames);
        TagsScope::of(*m_context.scope).allTagsProvider()->read();
        FoldersScope::of(*m_context.scope).foldersProvider()->read();
        // Whether each plug-in action may run follows what may run now.
        AsyncProvider<PluginRecordMap> *eligible = PluginAvailability::of(*m_context.scope).eligiblePluginRecordsProvider();
        connect(eligible, &AsyncProviderBase::stateChanged, this, &RuleEditorState::rebuild);
        eligible->read();
    }
    // Fills the name tables first and then runs rebuild(), so the models have their first content
    // before the notifier is primed.
    rebuildNames();
    // Comes after the first build. By now publish() has already been called at least once with
    // m_primed still false.
    m_notifier.prime(*this);
    m_primed = true;
}

RuleEditorState::~RuleEditorState() = default;

// Keeps the order of m_folders, so a position in this list is the same position that folderIndex()
// returns.
QStringList RuleEditorState::folderNames() const
{
    QStringList out;
    for (const RuleEditorChoice &c : m_folders)
        out.append(c.label);
    return out;
}

// Returns -1 for an id that is not on offer, which includes locked and nested folders, since
// m_folders holds neither.
int RuleEditorState::folderIndex(const QString &id) const
{
    for (qsizetype i = 0; i < m_folders.size(); ++i)
        if (m_folders.at(i).value == id)
            return int(i);
    return -1;
}

// Rebuilds the id-to-name tables and the sorted choices from whatever the two providers hold at
// the moment. While a provider has no value its table and choices are empty, and its next state
// change runs this again.
void RuleEditorState::rebuildNames()
{
    m_tagNamesById.clear();
    m_folderNamesById.clear();
    QStringList tags;
    QList<RuleEditorChoice> folders;
    if (m_context.scope) {
        if (const QList<Tag> *all = TagsScope::of(*m_context.scope).allTagsProvider()->peek().valueOrNull()) {
            for (const Tag &t : *all) {
                m_tagNamesById.insert(t.id, t.name);
                // Two tags may share a name. Both ids are kept in the table, but the name is
                // offered once.
                if (!tags.contains(t.name))
                    tags.append(t.name);
            }
        }
        if (const QList<Folder> *list = FoldersScope::of(*m_context.scope).foldersProvider()->peek().valueOrNull()) {
            // Only unlocked folders from the list itself can be chosen. The walk below also names
            // locked and nested ones, so that a condition that already refers to one can be shown
            // by name.
            for (const Folder &f : *list)
                if (!f.isLocked)
                    folders.append({f.id, f.name});
            QList<Folder> pending = *list;
            // Walks the folder tree level by level by taking from the front and appending the
            // children. With A holding B, and C beside A, the order is A, C, B.
            while (!pending.isEmpty()) {
                const Folder f = pending.takeFirst();
                m_folderNamesById.insert(f.id, f.name);
                pending.append(f.children);
            }
        }
    }
    // This compares character codes and is case-sensitive, so "Zoo" comes before "apple".
    std::sort(tags.begin(), tags.end(), [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    // Folder names can repeat, and the stable sort keeps equal names in the provider's order, so
    // folderIndex() does not shift between rebuilds of the same list. The tag names are unique by
    // now and need no such care.
    std::stable_sort(folders.begin(), folders.end(), [](const RuleEditorChoice &a, const RuleEditorChoice &b) {
        return QString::compare(a.label, b.label) < 0;
    });
    m_tagNames = tags;
    m_folders = folders;
    rebuild();
}

// Derives everything the view shows in one pass. It reads the draft and must not modify it,
// because a change signal from the draft would enter this method again.
void RuleEditorState::rebuild()
{
    const AppLocalizations &texts = *m_texts;
    const AutomationCatalogState &catalog = m_draft->catalog();
    const AutomationCatalogCalls &calls = catalog.calls;
    const QList<AutomationTriggerDraft> &triggers = m_draft->triggers();
    // Taken once, so that all schedule rows in this pass are worked out against the same instant.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_deps.now(), Qt::UTC);

    QList<RuleEditorTriggerRow> triggerRows;
    for (qsizetype i = 0; i < triggers.size(); ++i) {
        const AutomationTriggerDraft &d = triggers.at(i);
        const std::optional<AutomationTriggerDescriptor> descriptor = catalog.triggerByKey(d.triggerKey);
        RuleEditorTriggerRow row;
        row.draftId = d.draftId;
        row.index = int(i);
        // A kind the catalogue does not list reads as its key.
        row.label = descriptor ? automation::triggerCatalogLabel(texts, descriptor->trigger) : d.triggerKey;
        // A trigger the catalogue does not know stays in the list with an empty group, so the user
        // can still see and remove or replace it.
        row.group = descriptor ? descriptor->group : QString();
        // Taken from the draft's own flag and not from the descriptor, so it is set even when the
        // catalogue lookup found nothing.
        row.available = d.supported;
        row.schedule = descriptor && descriptor->trigger == RuleTrigger::onSchedule;
        if (row.schedule) {
            const ScheduleFields fields = scheduleFieldsOf(d, now);
            row.interval = fields.interval;
            row.unit = fields.unit;
            row.anchor = fields.anchor;
            row.misfire = fields.misfire;
        }
        row.takesOrigin = descriptor && descriptor->takesOriginPolicy;
        // The default for a trigger without a usable policy. Only the two other known texts
        // replace it below, so an unknown text or a value that is not text reads as "any_event".
        row.origin = QStringLiteral("any_event");
        for (const AutomationTriggerDraftValue &v : d.values)
            if (v.key == QLatin1String("origin_policy")) {
                if (const auto *t = v.value.as<CatalogDraftValue_Text>();
                    t && (t->value == QLatin1String("root_event_only") || t->value == QLatin1String("automation_derived_only")))
                    row.origin = t->value;
                // The first entry with this key decides, even when its value was not accepted.
                break;
            }
        QStringList issues;
        // Every message is shown, one per line, whereas an action row further down shows only its
        // first issue.
        for (const AutomationCatalogIssue &issue : calls.validateTriggerDraft(d))
            issues.append(issue.message);
        row.issue = issues.join(QLatin1Char('\n'));
        triggerRows.append(row);
    }
    m_triggerRows->setItems(triggerRows);
    // Covers problems of the triggers taken together, which the check of each single trigger
    // cannot see. Only the fact that there are some is kept.
    m_triggerSetIssues = !calls.validateTriggerSet(triggers).isEmpty();

    // The order matters: folder names come first, then tag names. Both tables map ids to names, so
    // a mix-up is easy to miss.
    automation::NameTables names{m_folderNamesById, m_tagNamesById};
    const QList<SmartFolderRule> &conditions = m_draft->conditions();
    QList<SmartFolderRuleRowData> smartRows;
    for (qsizetype i = 0; i < conditions.size(); ++i)
        smartRows.append({int(i), conditions.at(i)});
    m_smartRows->setItems(smartRows);
    m_conditionSummary = automation::conditionSummary(texts, SmartFolderQuery{conditions}, names);

    // Used twice below, for the compatibility of unsupported actions and for the save check, so
    // both judge the same state of the triggers.
    const bool unchanged = m_draft->triggersUnchanged();
    QList<RuleEditorActionRow> actionRows;
    const QList<AutomationActionDraft> &actions = m_draft->actions();
    static const PluginRecordMap noRecords;
    // Without a scope the map is empty, and every action bound to a plug-in then comes out as
    // unavailable.
    const PluginRecordMap &eligible =
        m_context.scope ? pluginRecordsOrEmpty(*PluginAvailability::of(*m_context.scope).eligiblePluginRecordsProvider()) : noRecords;
    for (qsizetype j = 0; j < actions.size(); ++j) {
        const AutomationActionDraft &d = actions.at(j);
        const std::optional<AutomationActionDescriptor> descriptor = catalog.action(d.actionKey);
        RuleEditorActionRow row;
        row.index = int(j);
        row.label = automation::actionCatalogLabel(texts, d.actionKey);
        row.first = j == 0;
        row.last = j == actions.size() - 1;
        // A capability runs only while it is among those that may run now (none while they load).
        const std::optional<QString> identity = d.action ? actionPluginIdentity(*d.action) : std::nullopt;
        // Built-in actions have no identity and so no record, which is fine for them. A plug-in
        // action with an identity but no eligible record is marked unavailable on the next line.
        const std::optional<LocalPlugin> record =
            identity && eligible.contains(*identity) ? std::optional<LocalPlugin>(eligible.value(*identity)) : std::nullopt;
        row.unavailable = !d.supported || !descriptor || (identity && !record);
        // When there is a plug-in record, its own risk level decides and the catalogue's risk for
        // the action is ignored.
        row.highRisk = record ? record->risk == QLatin1String("high") : descriptor && descriptor->risk == QLatin1String("high");
        // An unsupported action in a rule whose triggers were not touched is not tested and counts
        // as compatible, so opening an old rule adds no such note. As soon as the triggers change,
        // it is tested like the others.
        const bool compatible = (d.supported || !unchanged) ? calls.compatibility(triggers, d.actionKey).compatible : true;
        // Plug-in actions are left out here because pluginActionStatus() below describes their
        // state.
        if (row.unavailable && !identity)
            row.notes.append(editorText(texts, QStringLiteral("legacyAction")));
        if (d.action)
            row.plugin = pluginActionStatus(*d.action, !row.unavailable, record);
        if (!compatible)
            row.notes.append(editorText(texts, QStringLiteral("incompatible")));
        if (record && record->approvalRequired)
            row.notes.append(editorText(texts, QStringLiteral("approvalRequired")));
        // Only the first parameter can be edited, which matches addCatalogAction() and
        // setActionValue(). An unavailable action, or one without parameters, gets no editor.
        if (!row.unavailable && descriptor && !descriptor->parameters.isEmpty()) {
            const CatalogParameterDescriptor &parameter = descriptor->parameters.first();
            row.editor = editorKind(parameter.kind);
            if (!d.values.isEmpty()) {
                // Text and rating are both filled from the same value, and the editor kind tells
                // the view which to use. An integer 4 gives "4" and 4, while the text "#ff0000"
                // gives a rating of 1 that the colour editor has no use for.
                row.text = valueText(d.values.first().value);
                row.rating = int(valueInteger(d.values.first().value));
            }
        }
        if (!row.unavailable) {
            const QList<AutomationCatalogIssue> issues = calls.validateActionDraft(d);
            // The first issue stands for the action. An invalid colour is shown in the editor's
            // own localized wording instead of the catalogue's message.
            if (!issues.isEmpty())
                row.issue = issues.first().code == QLatin1String("invalid_color") ? editorText(texts, QStringLiteral("color"))
                                                                                   : issues.first().message;
        }
        actionRows.append(row);
    }
    m_actionRows->setItems(actionRows);
    // A result for the view, computed from the same draft as the rows. saveRule() asks the draft
    // again and does not rely on this field.
    m_canSave = automationDraftCanSave(calls, actions, unchanged, m_draft->name(), triggers);
    publish();
}

// Lists the trigger kinds whose label contains the query, ignoring case, with available ones first
// and catalogue order kept in both groups. An empty query matches every label. A `replacing`
// outside the list, such as -1 when adding, means that nothing is marked as selected.
QList<RuleEditorPickerEntry> RuleEditorState::triggerEntries(const QString &query, int replacing) const
{
    const AppLocalizations &texts = *m_texts;
    const AutomationCatalogState &catalog = m_draft->catalog();
    std::optional<RuleTrigger> selected;
    if (replacing >= 0 && replacing < m_draft->triggers().size())
        if (auto d = catalog.triggerByKey(m_draft->triggers().at(replacing).triggerKey))
            selected = d->trigger;
    QList<RuleEditorPickerEntry> available;
    QList<RuleEditorPickerEntry> later;
    const QString needle = query.toLower();
    for (const AutomationTriggerDescriptor &d : catalog.triggers) {
        const QString label = automation::triggerCatalogLabel(texts, d.trigger);
        if (!label.toLower().contains(needle))
            continue;
        RuleEditorPickerEntry e;
        e.key = d.key;
        e.title = label;
        e.available = d.available;
        // An empty optional equals no trigger, so no entry is marked when nothing is being
        // replaced.
        e.selected = selected == d.trigger;
        const automation::CatalogIcon icon = automation::catalogIcon(d.icon);
        e.icon = icon.name;
        e.iconOutlined = icon.outlined;
        e.section = d.available ? QStringLiteral("available") : QStringLiteral("unavailable");
        e.subtitle = editorText(texts, d.available ? QStringLiteral("available") : QStringLiteral("notConnected"));
        (d.available ? available : later).append(e);
    }
    return available + later;
}

// Lists the catalogue's actions for the picker, grouped by section. Available actions that do not
// fit the current triggers are hidden, while unavailable ones stay visible with a reason as their
// subtitle.
QList<RuleEditorPickerEntry> RuleEditorState::actionEntries(const QString &query) const
{
    const AppLocalizations &texts = *m_texts;
    const AutomationCatalogState &catalog = m_draft->catalog();
    const QString needle = query.trimmed().toLower();
    QList<RuleEditorPickerEntry> out;
    QStringList sections;
    QHash<QString, QList<RuleEditorPickerEntry>> bySection;
    for (const AutomationActionDescriptor &d : catalog.actions) {
        // The general entry for invoking a capability is not offered as such. The separate
        // capabilities are listed by pluginCapabilities().
        if (d.key == QLatin1String("installed.capability.invoke"))
            continue;
        const bool compatible = catalog.calls.compatibility(m_draft->triggers(), d.key).compatible;
        if (d.available && !compatible)
            continue;
        RuleEditorPickerEntry e;
        e.key = d.key;
        e.title = automation::actionCatalogLabel(texts, d.key);
        e.available = d.available && compatible;
        e.section = sectionOf(d.category);
        const automation::CatalogIcon icon = automation::catalogIcon(d.icon);
        e.icon = icon.name;
        e.iconOutlined = icon.outlined;
        const QString description = editorText(texts, QStringLiteral("builtIn"), {{QStringLiteral("title"), e.title}});
        if (e.available)
            e.subtitle = description;
        else if (d.key == QLatin1String("legacy.asset.folder.move"))
            e.subtitle = editorText(texts, QStringLiteral("folderMoveUnavailable"));
        else
            e.subtitle = editorText(texts, QStringLiteral("notConnected"));
        // The search covers the built-in description even when the subtitle shows a reason
        // instead, so an unavailable action is found by the same words as an available one. The
        // two empty strings add nothing but spaces at the end.
        const QString haystack = QStringList{e.title, description, d.category, editorText(texts, QStringLiteral("core")), QString(), QString()}
                                     .join(QLatin1Char(' '))
                                     .toLower();
        if (!needle.isEmpty() && !haystack.contains(needle))
            continue;
        // A hash has no order of its own, so this list remembers which section turned up first.
        // Matches with the categories metadata, other, ui, metadata come out as both metadata
        // entries, then integration, then ui.
        if (!sections.contains(e.section))
            sections.append(e.section);
        bySection[e.section].append(e);
    }
    for (const QString &section : sections)
        out += bySection.value(section);
    return out;
}

// Searches the plug-ins that readPlugins() stored, so the result is empty until a listing has
// succeeded. The query is matched before the texts are localized.
QList<CapabilityPresentation> RuleEditorState::pluginCapabilities(const QString &query) const
{
    QList<CapabilityPresentation> out;
    for (const ExtensionPresentation &extension : ExtensionPresentation::group(m_plugins))
        for (const CapabilityPresentation &c : extension.capabilities)
            if (capabilityMatches(c, query))
                out.append(c.localized(*m_texts));
    return out;
}

// A plain entry point that drops the task. The coroutine has already started by then and runs on
// without its caller, as do those behind save() and addAction().
void RuleEditorState::loadPlugins() { readPlugins(); }

// Moves m_pluginsState from "loading" to "ready" or "failed" and publishes both steps, so the view
// can show the wait.
QCoro::Task<void> RuleEditorState::readPlugins()
{
    QPointer<RuleEditorState> self(this);
    m_pluginsState = QStringLiteral("loading");
    publish();
    QList<LocalPlugin> plugins;
    bool failed = false;
    try {
        auto listing = m_deps.listPlugins();
        plugins = LocalPlugin::decodeList(co_await listing);
    } catch (const std::exception &) {
        failed = true;
    }
    // The state may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // After a failure this is an empty list, so capabilities from an earlier listing are dropped
    // and not shown beside the "failed" state.
    m_plugins = plugins;
    m_pluginsState = failed ? QStringLiteral("failed") : QStringLiteral("ready");
    publish();
}

// Adds the capability with this identity to the draft. It must be in the list from readPlugins(),
// be enabled and need no approval, otherwise nothing happens. The identity is taken by value so
// that the coroutine owns it.
QCoro::Task<void> RuleEditorState::addPluginAction(QString identity)
{
    const auto record = std::find_if(m_plugins.cbegin(), m_plugins.cend(), [&](const LocalPlugin &p) { return p.capabilityIdentity() == identity; });
    if (record == m_plugins.cend() || !record->enabled() || record->approvalRequired)
        co_return;
    QPointer<RuleEditorState> self(this);
    try {
        // The capability's own six texts: a package's second capability is that one, not its first.
        auto building = m_deps.buildPluginAction(*record);
        // `record` points into m_plugins, which a new listing can replace during this wait, so
        // only the built action is used afterwards.
        const RuleAction action = co_await building;
        if (self)
            self->m_draft->addAction(self->m_draft->catalog().calls.projectAction(action));
    } catch (const std::exception &e) {
        if (self)
            self->m_context.toast(userErrorMessage(*self->m_texts, e));
    }
}

// A negative position means that a trigger is to be added, and any other names the one to replace.
void RuleEditorState::chooseTrigger(int position)
{
    chooseTriggerAt(position < 0 ? std::nullopt : std::optional<int>(position));
}

QCoro::Task<void> RuleEditorState::chooseTriggerAt(std::optional<int> position)
{
    if (!m_context.dialogs)
        co_return;
    QPointer<RuleEditorState> self(this);
    QVariantMap properties;
    properties.insert(QStringLiteral("state"), QVariant::fromValue(this));
    // Here -1 stands for adding, the same convention that triggerEntries() reads in its
    // `replacing` argument.
    properties.insert(QStringLiteral("replacing"), position.value_or(-1));
    auto shown = m_context.dialogs->show(QStringLiteral("Quonta.AutomationEditor"), QStringLiteral("TriggerPicker"), properties);
    const QVariant answer = co_await shown;
    // Closing the picker without a choice gives no string, and the draft is then left alone.
    if (!self || answer.typeId() != QMetaType::QString)
        co_return;
    self->chooseTriggerKind(position, answer.toString());
}

void RuleEditorState::chooseTriggerKind(std::optional<int> position, const QString &triggerKey)
{
    // The picker also lists kinds that are not available, so the choice is checked against the
    // catalogue before it reaches the draft.
    if (const std::optional<AutomationTriggerDescriptor> d = m_draft->catalog().triggerByKey(triggerKey); d && d->available)
        m_draft->replaceTrigger(position, d->trigger);
}

void RuleEditorState::removeTrigger(int index)
{
    QList<AutomationTriggerDraft> triggers = m_draft->triggers();
    // A rule keeps at least one trigger: with a single one left, the request is ignored.
    if (triggers.size() <= 1 || index < 0 || index >= triggers.size())
        return;
    triggers.removeAt(index);
    m_draft->setTriggers(triggers);
}

void RuleEditorState::setTriggerOrigin(int index, const QString &origin)
{
    QList<AutomationTriggerDraft> triggers = m_draft->triggers();
    static const QStringList known{QStringLiteral("any_event"), QStringLiteral("root_event_only"), QStringLiteral("automation_derived_only")};
    if (index < 0 || index >= triggers.size() || !known.contains(origin))
        return;
    // Writes the whole value list as this one entry, under the key that rebuild() looks for when
    // it fills the row's origin.
    triggers[index].values = {{QStringLiteral("origin_policy"), CatalogDraftValue::text(origin)}};
    m_draft->setTriggers(triggers);
}

// The fields are passed on as typed, and whatever validateTriggerDraft() objects to appears as the
// row's issue on the next rebuild. An empty misfire text counts as no choice.
void RuleEditorState::setSchedule(int index, const QString &interval, const QString &unit, const QString &anchor, const QString &misfire)
{
    QList<AutomationTriggerDraft> triggers = m_draft->triggers();
    if (index < 0 || index >= triggers.size())
        return;
    triggers[index] = scheduleDraftFrom(triggers.at(index), interval, unit, anchor, misfire.isEmpty() ? std::nullopt : std::optional(misfire));
    m_draft->setTriggers(triggers);
}

void RuleEditorState::addAction() { addActionFromPicker(); }

QCoro::Task<void> RuleEditorState::addActionFromPicker()
{
    if (!m_context.dialogs)
        co_return;
    QPointer<RuleEditorState> self(this);
    QVariantMap properties;
    properties.insert(QStringLiteral("state"), QVariant::fromValue(this));
    auto shown = m_context.dialogs->show(QStringLiteral("Quonta.AutomationEditor"), QStringLiteral("ActionPicker"), properties);
    const QVariant answer = co_await shown;
    if (!self || answer.typeId() != QMetaType::QString)
        co_return;
    const QString key = answer.toString();
    // The picker answers with either a catalogue key or a plug-in capability's identity. The
    // catalogue is asked first, and anything it does not know is looked up among the plug-ins.
    if (self->m_draft->catalog().action(key)) {
        self->addCatalogAction(key);
    } else {
        auto adding = self->addPluginAction(key);
        co_await adding;
    }
}

// Starts the new action with a value for its first parameter: 1 for a rating, "#000000" for a
// colour and an empty text for any other kind. No built action is attached, so rebuild() finds no
// plug-in identity for it.
void RuleEditorState::addCatalogAction(const QString &actionKey)
{
    const std::optional<AutomationActionDescriptor> d = m_draft->catalog().action(actionKey);
    if (!d)
        return;
    AutomationActionDraft draft;
    draft.actionKey = d->key;
    draft.supported = true;
    if (!d->parameters.isEmpty()) {
        const CatalogParameterDescriptor &p = d->parameters.first();
        const CatalogDraftValue initial = p.kind == QLatin1String("rating")  ? CatalogDraftValue::integer(1)
                                          : p.kind == QLatin1String("color") ? CatalogDraftValue::text(QStringLiteral("#000000"))
                                                                             : CatalogDraftValue::text(QString());
        draft.values = {{p.key, initial}};
    }
    m_draft->addAction(draft);
}

void RuleEditorState::removeAction(int index)
{
    QList<AutomationActionDraft> actions = m_draft->actions();
    if (index < 0 || index >= actions.size())
        return;
    actions.removeAt(index);
    m_draft->setActions(actions);
}

// `by` is an offset and not a target: index 2 with -1 asks for position 1.
void RuleEditorState::moveAction(int index, int by)
{
    const QList<AutomationActionDraft> moved = moveRuleEditorItem(m_draft->actions(), index, index + by);
    m_draft->setActions(moved);
}

void RuleEditorState::setActionText(int index, const QString &text) { setActionValue(index, CatalogDraftValue::text(text)); }

void RuleEditorState::setActionRating(int index, int rating) { setActionValue(index, CatalogDraftValue::integer(rating)); }

// The parameter's key comes from the catalogue, so an action it does not list, or one without
// parameters, keeps its values as they are.
void RuleEditorState::setActionValue(int index, CatalogDraftValue value)
{
    QList<AutomationActionDraft> actions = m_draft->actions();
    if (index < 0 || index >= actions.size())
        return;
    const std::optional<AutomationActionDescriptor> d = m_draft->catalog().action(actions.at(index).actionKey);
    if (!d || d->parameters.isEmpty())
        return;
    // The one value under the parameter's key; the built action, if any, stays as it was.
    actions[index].values = {{d->parameters.first().key, std::move(value)}};
    m_draft->setActions(actions);
}

AppScope *RuleEditorState::scope() const { return m_context.scope; }

// Makes this object the editor's rule list, so that condition edits can go into the draft through
// replaceRule().
void RuleEditorState::attachConditionEditor(SmartFolderEditor *editor)
{
    if (editor)
        editor->setRuleList(this);
}

// Starts with "tag equals", joined by "and", and leaves the rule's other fields at their defaults
// for the user to fill in.
void RuleEditorState::addCondition()
{
    QList<SmartFolderRule> conditions = m_draft->conditions();
    SmartFolderRule rule;
    rule.conjunction = Conjunction::and_;
    rule.field = FieldType::tag;
    rule.operator_ = Operator::eq;
    conditions.append(rule);
    m_draft->setConditions(conditions);
}

void RuleEditorState::replaceRule(int index, const SmartFolderRule &rule)
{
    QList<SmartFolderRule> conditions = m_draft->conditions();
    if (index < 0 || index >= conditions.size())
        return;
    conditions[index] = rule;
    m_draft->setConditions(conditions);
}

// Unlike the triggers, the conditions may be removed down to an empty list.
void RuleEditorState::removeCondition(int index)
{
    QList<SmartFolderRule> conditions = m_draft->conditions();
    if (index < 0 || index >= conditions.size())
        return;
    conditions.removeAt(index);
    m_draft->setConditions(conditions);
}

void RuleEditorState::save() { saveRule(); }

QCoro::Task<bool> RuleEditorState::saveRule()
{
    // One save at a time: a second click while the first waits would store the rule twice.
    if (m_saving || !m_draft->canSave())
        co_return false;
    // Taken before the first wait, since afterwards `this` may no longer exist.
    QPointer<RuleEditorState> self(this);
    m_saving = true;
    publish();
    bool stored = false;
    try {
        // This reference and `before` point into the draft, which the state may release when it is
        // destroyed. Both are therefore used only up to the co_await below.
        const AutomationCatalogCalls &calls = m_draft->catalog().calls;
        const std::optional<AutomationRule> &before = m_draft->seed().rule;
        const AutomationTriggerSetBuildResult built = calls.buildTriggerSet(m_draft->triggers());
        // The exception leads into the handler below, so a trigger set that does not build is
        // reported and unlocks the editor just like a failed write.
        if (!built.triggers)
            throw std::runtime_error(built.issues.isEmpty() ? "The triggers do not build" : built.issues.first().message.toStdString());
        AutomationRule rule;
        // The seed's key is the stored rule's id, or the one generated when the editor opened. A
        // second attempt after a failed save therefore uses the same id.
        rule.id = m_draft->seed().key;
        rule.name = m_draft->name().trimmed();
        // The enabled flag, the scope and the creation time are not edited here, so a stored rule
        // keeps its own. A new rule starts enabled, global and created now.
        rule.isEnabled = before ? before->isEnabled : true;
        rule.triggers = *built.triggers;
        rule.scope = before ? before->scope : AutomatonScope::global();
        rule.condition.rules = m_draft->conditions();
        rule.actions = buildPersistedActions(calls, m_draft->actions());
        rule.createdAt = before ? before->createdAt : m_deps.now();
        // The second argument says whether the rule is new, which is the case when the seed
        // carried none.
        auto persisting = m_deps.persist(std::move(rule), !before);
        co_await persisting;
        stored = true;
    } catch (const std::exception &e) {
        if (self)
            self->m_context.toast(userErrorMessage(*self->m_texts, e));
    }
    // With the state gone there is nothing left to update, but the caller still learns whether the
    // rule was stored.
    if (!self)
        co_return stored;
    // Cleared after success and failure alike, so that a failed save can be tried again.
    m_saving = false;
    publish();
    // Only a stored rule closes the dialog. After an error it stays open with the edits intact.
    if (stored)
        emit closeRequested();
    co_return stored;
}

void RuleEditorState::runNow()
{
    const std::optional<AutomationRule> &rule = m_draft->seed().rule;
    if (!rule || m_running || !m_context.scope)
        return;
    // The stored rule: unsaved edits take no part in the run.
    QPointer<RuleEditorState> self(this);
    // The callback may arrive after the editor has closed, hence the check of `self`. It publishes
    // only when the flag really changes.
    automation::runAutomationWithFeedback(m_context, rule->id, [self](bool running) {
        if (self && self->m_running != running) {
            self->m_running = running;
            self->publish();
        }
    });
}

// The larger view gets this same state object, so edits made there and in the dialog go into one
// draft. Nothing waits for it to close.
void RuleEditorState::expandFlow()
{
    if (!m_context.dialogs)
        return;
    QVariantMap properties;
    properties.insert(QStringLiteral("state"), QVariant::fromValue(this));
    m_context.dialogs->show(QStringLiteral("Quonta.AutomationEditor"), QStringLiteral("ExpandedFlowWorkspace"), properties);
}

// An empty id leaves the rule unset, which openRuleEditor() takes as a request for a new rule. The
// lookup only peeks at the rules that are already loaded.
void RuleEditorOpener::open(const QString &ruleId)
{
    std::optional<AutomationRule> rule;
    if (m_scope && !ruleId.isEmpty())
        if (const QList<AutomationRule> *rules = AutomationManager::of(*m_scope).peek().valueOrNull())
            for (const AutomationRule &r : *rules)
                if (r.id == ruleId)
                    rule = r;
    automation::openRuleEditor(hostContext(), rule);
}

namespace automation {

// Runs one editing session from opening to clean-up. The rule is passed by value, so the session
// works on its own copy, and no dialog opens unless the context has dialogs, a scope and texts.
QCoro::Task<void> openRuleEditor(MenuContext context, std::optional<AutomationRule> rule)
{
    if (!context.dialogs || !context.scope || !context.texts)
        co_return;
    // Looked up again by locale name to get a shared pointer that the state can hold for its whole
    // life.
    std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations(QLocale(context.texts().localeName()));
    // A new rule gets its id here, before the dialog opens, so the id is fixed for the whole
    // session.
    AutomationRuleDraftSeed seed{rule ? rule->id : QUuid::createUuid().toString(QUuid::WithoutBraces), rule,
                                 AutomationCatalogState::fromEngine()};
    auto draft = automationRuleDraftProvider(*context.scope).get(seed);
    // Created without a parent, so this coroutine is responsible for deleting it.
    auto *state = new RuleEditorState(context, draft, texts);
    QPointer<RuleEditorState> guard(state);
    QVariantMap properties;
    properties.insert(QStringLiteral("state"), QVariant::fromValue(state));
    auto shown = context.dialogs->show(QStringLiteral("Quonta.AutomationEditor"), QStringLiteral("RuleEditorDialog"), properties);
    co_await shown;
    // The guard covers the case that the state was destroyed elsewhere first. deleteLater() puts
    // the deletion off until control is back in the event loop, so code still running on the state
    // at closing time can finish.
    if (guard)
        guard->deleteLater();
}

} // namespace automation
