/*
 * Keeps the rule cards, the search result, the selection and the inspector of one workspace in
 * step with the providers of its scope. Changes flow one way: rebuildFacts() works out texts and
 * warnings per rule, rebuildRows() filters them and settles the selection, and rebuildInspector()
 * describes the selected rule. A provider signal enters this chain at the step it affects and runs
 * on from there. The selection itself lives in the presentation notifier, so select() writes there
 * and the change comes back as a signal. The card actions are coroutines that work on a copied
 * rule or id and tell the user when a switch or a deletion fails.
 */
#include "automation_workspace_state.h"

#include "plugins/plugin_availability.h"

#include "api/automation_catalog.h"
#include "automation_manager.h"
#include "automation_run.h"
#include "automation_schedule_activity.h"
#include "core/providers/app_scope.h"
#include "core/workspace/automation_workspace_presentation.h"
#include "core/workspace/desktop_workspace.h"
#include "features/context_menu/logic/context_menu_item.h"
#include "features/context_menu/logic/menu_definitions.h"
#include "localization/localization.h"
#include "logic/automation_labels.h"
#include "logic/automation_rule_summary.h"
#include "core/folders/folders_scope.h"
#include "core/tags/tags_scope.h"
#include "widgets/context_menu_manager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace {


// What this window can carry out from a card's menu.
const QSet<QString> &availableMenuRows()
{
    // These ids have to match the branches in ruleMenu(): an id listed here without a branch would
    // show a row that does nothing, and a branch without an id here is never reached.
    static const QSet<QString> rows{QStringLiteral("edit"), QStringLiteral("preview"), QStringLiteral("run"), QStringLiteral("toggle"),
                                    QStringLiteral("history"), QStringLiteral("copy_id"), QStringLiteral("delete")};
    return rows;
}

} // namespace

AutomationWorkspaceState::AutomationWorkspaceState(QObject *parent) : MenuHost(parent), m_cards(new AutomationCardRows(this))
{
    // The scope arrives after construction, so the providers are connected when it is set and
    // again each time it changes.
    connect(this, &MenuHost::scopeChanged, this, &AutomationWorkspaceState::attach);
}

AutomationWorkspaceState::~AutomationWorkspaceState() = default;

void AutomationWorkspaceState::setTexts(std::shared_ptr<const AppLocalizations> texts)
{
    m_texts = std::move(texts);
    // The finished texts are stored in the facts, so new texts need the facts worked out again and
    // not just the rows.
    rebuildFacts();
}

void AutomationWorkspaceState::setLocaleName(const QString &name)
{
    if (m_localeName == name)
        return;
    m_localeName = name;
    emit localeNameChanged();
    rebuildFacts();
}

const AppLocalizations &AutomationWorkspaceState::texts() const { return m_texts ? *m_texts : Localization::textsFor(this); }

MenuContext AutomationWorkspaceState::context() const
{
    MenuContext c = hostContext();
    if (m_texts) {
        // The lambda holds its own share of the texts, so the reference it returns stays valid in
        // a menu or dialog that is still open when setTexts() replaces them or this object goes
        // away.
        std::shared_ptr<const AppLocalizations> texts = m_texts;
        c.texts = [texts]() -> const AppLocalizations & { return *texts; };
    }
    return c;
}

AutomationWorkspacePresentationNotifier *AutomationWorkspaceState::presentation() const
{
    return m_scope ? WorkspaceScope::of(*m_scope).automationWorkspacePresentationProvider() : nullptr;
}

void AutomationWorkspaceState::attach()
{
    // Connections to the previous scope's providers are dropped first; otherwise the old library
    // would go on triggering rebuilds, and attaching twice would run each of them twice.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_scope)
        return;
    AutomationManager &manager = AutomationManager::of(*m_scope);
    m_connections << connect(&manager, &AsyncProviderBase::stateChanged, this, &AutomationWorkspaceState::rebuildFacts);
    AutomationWorkspacePresentationNotifier *p = presentation();
    m_connections << connect(p, &AutomationWorkspacePresentationNotifier::automationQueryChanged, this, &AutomationWorkspaceState::rebuildRows);
    m_connections << connect(p, &AutomationWorkspacePresentationNotifier::selectedAutomationIdChanged, this,
                             &AutomationWorkspaceState::rebuildRows);
    // Folder and tag names replace their ids in the inspector once their lists are there.
    m_connections << connect(FoldersScope::of(*m_scope).foldersProvider(), &AsyncProviderBase::stateChanged, this,
                             &AutomationWorkspaceState::rebuildInspector);
    m_connections << connect(TagsScope::of(*m_scope).allTagsProvider(), &AsyncProviderBase::stateChanged, this,
                             &AutomationWorkspaceState::rebuildInspector);
    // A card's warning follows which capabilities may run now.
    PluginAvailability &plugins = PluginAvailability::of(*m_scope);
    m_connections << connect(plugins.eligiblePluginIdentitiesProvider(), &AsyncProviderBase::stateChanged, this,
                             &AutomationWorkspaceState::rebuildFacts);
    // Rule health reads the installed records: each new listing moves it.
    m_connections << connect(plugins.allPluginRecordsProvider(), &AsyncProviderBase::valueChanged, this, [this] {
        if (m_scope && PluginAvailability::of(*m_scope).allPluginRecordsProvider()->peek().hasValue())
            AutomationHealthRevision::of(*m_scope).refresh();
    });
    // The connections above are in place before the lists are read, so a change that reading
    // brings about is not missed. The rebuild methods themselves only peek() at what is there.
    plugins.eligiblePluginIdentitiesProvider()->read();
    plugins.allPluginRecordsProvider()->read();
    manager.read();
    FoldersScope::of(*m_scope).foldersProvider()->read();
    TagsScope::of(*m_scope).allTagsProvider()->read();
    // Shows what the providers already hold, without waiting for one of them to signal.
    rebuildFacts();
}

void AutomationWorkspaceState::rebuildFacts()
{
    if (!m_scope)
        return;
    AutomationManager &manager = AutomationManager::of(*m_scope);
    // The state can hold a value, an error or neither, and the two are tested separately below.
    // With a value the cards are rebuilt even if an error comes with it; with an error alone they
    // are cleared; with neither they stay as they are.
    const AsyncValue<QList<AutomationRule>> &state = manager.peek();
    // A write reads the list again: the cards stay until the new list is there.
    const bool loading = state.isLoading() && m_facts.isEmpty() && m_errorText.isEmpty();
    QString error;
    if (state.hasError())
        error = automation::workspaceText(texts(), QStringLiteral("loadFailed"), {{QStringLiteral("error"), state.errorMessage()}});
    if (state.hasValue()) {
        const AppLocalizations &t = texts();
        const auto project = m_deps.project ? m_deps.project : [](const RuleAction &a) { return api::projectAutomationAction(a); };
        // eligible is a reference, so its fallback must be an object that outlives the statement;
        // hence the static empty set.
        static const QSet<QString> none;
        const QSet<QString> *known = PluginAvailability::of(*m_scope).eligiblePluginIdentitiesProvider()->peek().valueOrNull();
        const QSet<QString> &eligible = known ? *known : none;
        QList<RuleFacts> facts;
        for (const AutomationRule &rule : state.value()) {
            RuleFacts f;
            f.rule = rule;
            for (const RuleAction &action : rule.actions) {
                const AutomationActionDraft draft = project(action);
                f.actionKeys.append(draft.actionKey);
                // A legacy action kept only as its values, or a capability not known to be
                // usable here (none while they load), cannot run as configured.
                const std::optional<QString> identity = actionPluginIdentity(action);
                // One such action marks the whole rule. An action without a plug-in identity is
                // judged by its draft alone, so it gives no warning while the eligible set is
                // still loading.
                if (!draft.supported || (identity && !eligible.contains(*identity)))
                    f.warning = true;
            }
            f.searchText = automation::ruleSearchText(t, rule, f.actionKeys);
            f.triggerLine = automation::cardTriggerLine(t, rule);
            f.actionLine = automation::cardActionLine(t, rule, f.actionKeys);
            f.card = {.id = rule.id, .name = rule.name, .enabled = rule.isEnabled, .triggerLine = f.triggerLine,
                      .actionLine = f.actionLine, .warning = f.warning, .accent = automation::cardAccentIndex(rule.id)};
            facts.append(std::move(f));
        }
        m_facts = std::move(facts);
        // Tells rebuildRows() to hand over new cards. Without it only the filter would run and the
        // old texts would stay on screen.
        m_cardsStale = true;
    } else if (state.hasError()) {
        m_facts.clear();
        m_cardsStale = true;
    }
    if (m_loading != loading) {
        m_loading = loading;
        emit loadingChanged();
    }
    if (m_errorText != error) {
        m_errorText = error;
        emit errorTextChanged();
    }
    // Comes last because rebuildRows() reads m_loading and m_errorText to decide on the empty text
    // and on clearing the selection.
    rebuildRows();
}

void AutomationWorkspaceState::rebuildRows()
{
    AutomationWorkspacePresentationNotifier *p = presentation();
    if (!p)
        return;
    const QString query = automation::normalisedQuery(p->automationQuery());
    const QString selected = p->selectedAutomationId();
    const AppLocalizations &t = texts();
    // A keystroke only moves which cards are kept; the cards themselves change with the facts.
    QList<int> kept;
    kept.reserve(m_facts.size());
    // kept holds positions in m_facts, not ids: if the first and third of three rules match, it is
    // [0, 2]. The cards are built from m_facts in the same order, so the positions fit both lists.
    // An empty query keeps every rule.
    for (int i = 0; i < m_facts.size(); ++i)
        if (query.isEmpty() || m_facts.at(i).searchText.contains(query))
            kept.append(i);
    if (m_cardsStale) {
        QList<AutomationCardRow> cards;
        cards.reserve(m_facts.size());
        for (const RuleFacts &f : std::as_const(m_facts))
            cards.append(f.card);
        m_cards->setRows(std::move(cards), kept);
        m_cardsStale = false;
    } else {
        m_cards->show(kept);
    }
    m_cards->setSelected(selected);
    // The lookup has to follow setRows() or show(), since a negative index is taken to mean that
    // the selected card is not among those shown.
    const bool selectedShown = !selected.isEmpty() && m_cards->indexOf(selected) >= 0;

    QString empty;
    // Nothing kept under a query gives "noMatch", nothing kept without one gives "empty". An error
    // suppresses both, so the two messages do not appear together.
    if (kept.isEmpty() && !m_loading && m_errorText.isEmpty())
        empty = automation::workspaceText(t, query.isEmpty() ? QStringLiteral("empty") : QStringLiteral("noMatch"));
    if (m_emptyText != empty) {
        m_emptyText = empty;
        emit emptyTextChanged();
    }
    // m_selectedId differs from the notifier's selection while that card is not shown: it is empty
    // at once, so the inspector closes before the notifier is cleared.
    const QString shownSelection = selectedShown ? selected : QString();
    if (m_selectedId != shownSelection) {
        m_selectedId = shownSelection;
        emit selectedIdChanged();
    }
    rebuildInspector();
    // A selected rule that left the list (deleted, or hidden by the search) loses the selection
    // once this frame is drawn; while the list loads it may still come back.
    if (!selected.isEmpty() && !selectedShown && !m_loading && !m_clearScheduled) {
        m_clearScheduled = true;
        // Deferring avoids changing the selection inside a rebuild that its own signal may have
        // started. The state is looked at afresh when the timer fires, because another card may
        // have been selected or the lost one may be back. m_clearScheduled keeps it to one pending
        // timer however many rebuilds happen meanwhile.
        QTimer::singleShot(0, this, [this] {
            m_clearScheduled = false;
            AutomationWorkspacePresentationNotifier *p = presentation();
            if (p && !p->selectedAutomationId().isEmpty() && m_cards->indexOf(p->selectedAutomationId()) < 0)
                p->selectAutomation(QString());
        });
    }
}

void AutomationWorkspaceState::rebuildInspector()
{
    AutomationInspectorData data;
    if (const std::optional<AutomationRule> rule = m_selectedId.isEmpty() ? std::nullopt : ruleById(m_selectedId); rule && m_scope) {
        automation::NameTables names;
        if (const QList<Folder> *folders = FoldersScope::of(*m_scope).foldersProvider()->peek().valueOrNull()) {
            // Walks the folder tree level by level without recursion, on a copy because the queue
            // is consumed. With A and B at the top and C inside A, the order is A, B, C, and the
            // names of nested folders end up in the same flat table.
            QList<Folder> pending = *folders;
            while (!pending.isEmpty()) {
                const Folder f = pending.takeFirst();
                names.folders.insert(f.id, f.name);
                pending.append(f.children);
            }
        }
        if (const QList<Tag> *tags = TagsScope::of(*m_scope).allTagsProvider()->peek().valueOrNull())
            for (const Tag &t : *tags)
                names.tags.insert(t.id, t.name);
        const automation::RuleSummary summary = automation::ruleSummary(texts(), *rule, names);
        data.shown = true;
        data.ruleId = rule->id;
        data.name = rule->name;
        data.enabled = rule->isEnabled;
        data.triggers = summary.triggers;
        if (summary.anyTrigger)
            data.triggers.append(automation::workspaceText(texts(), QStringLiteral("startsWhenAny")));
        data.anyTrigger = summary.anyTrigger;
        data.scope = summary.scope;
        data.conditions = summary.conditions;
        data.actions = summary.actions;
        data.invokesCapability = std::any_of(rule->actions.cbegin(), rule->actions.cend(),
                                             [](const RuleAction &a) { return actionPluginIdentity(a).has_value(); });
        for (const QStringList &lines : automation::extensionIdentityLines(texts(), rule->actions))
            data.identity += lines;
    }
    // Several providers lead here and often nothing visible has changed; comparing whole values
    // keeps the view from being told needlessly.
    if (!(m_inspector == data)) {
        m_inspector = data;
        emit inspectorChanged();
    }
}

std::optional<AutomationRule> AutomationWorkspaceState::ruleById(const QString &id) const
{
    // Returns a copy, so a caller can hold the rule across an await while m_facts is replaced. It
    // searches all rules, including those the search hides.
    for (const RuleFacts &f : m_facts)
        if (f.rule.id == id)
            return f.rule;
    return std::nullopt;
}

void AutomationWorkspaceState::select(const QString &ruleId)
{
    if (AutomationWorkspacePresentationNotifier *p = presentation())
        p->selectAutomation(ruleId);
}

// These four let QML start an action without awaiting it. The QCoro task runs on after its handle
// is dropped, and its result is ignored.
void AutomationWorkspaceState::toggle(const QString &ruleId) { toggleRule(ruleId); }
void AutomationWorkspaceState::run(const QString &ruleId, bool preview) { runRule(ruleId, preview); }
void AutomationWorkspaceState::showMenu(const QString &ruleId, QPointF position) { ruleMenu(ruleId, position); }
void AutomationWorkspaceState::requestDelete(const QString &ruleId) { deleteRule(ruleId); }

QCoro::Task<void> AutomationWorkspaceState::toggleRule(QString ruleId)
{
    if (!m_scope)
        co_return;
    const MenuContext c = context();
    AutomationManager &manager = AutomationManager::of(*m_scope);
    try {
        // The callback carries its own copy of the context, since approval may be asked while this
        // call is suspended. Nothing after the await touches this object, so no guard pointer is
        // needed here.
        auto toggling = manager.toggleRule(ruleId, [c](AutomationRule rule) { return automation::ensureRuleApproval(c, std::move(rule)); });
        co_await toggling;
    } catch (const std::exception &e) {
        // The engine's own words: a refused switch must not pass for a done one.
        c.toast(automation::workspaceText(c.texts(), QStringLiteral("toggleFailed"), {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
    }
}

QCoro::Task<void> AutomationWorkspaceState::runRule(QString ruleId, bool preview)
{
    // An id no longer in the list ends the run quietly; the rule passed on is the one the cards
    // were last built from.
    const std::optional<AutomationRule> rule = ruleById(ruleId);
    if (!rule || !m_scope)
        co_return;
    auto running = automation::runRuleFromUi(context(), *rule, preview);
    co_await running;
}

QCoro::Task<std::optional<QString>> AutomationWorkspaceState::ruleMenu(QString ruleId, QPointF position)
{
    QPointer<AutomationWorkspaceState> self(this);
    const std::optional<AutomationRule> rule = ruleById(ruleId);
    if (!rule || !m_scope || !m_dialogs)
        co_return std::nullopt;
    // A right click selects the card before its menu opens.
    select(ruleId);
    const MenuContext c = context();
    // The menu definition may offer more than this window handles; rows outside
    // availableMenuRows() are left out before it opens.
    const QList<ContextMenuItem> items = keepAvailable(MenuDefinitions::automationMenu(c.texts(), rule->isEnabled), availableMenuRows());
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    // The workspace may have gone while the menu was open, so nothing is carried out then, but the
    // pick is still returned. A menu closed without a pick ends here as well.
    if (!picked || !self || !c.mounted())
        co_return picked;
    if (*picked == QLatin1String("edit")) {
        emit self->editRequested(ruleId);
    } else if (*picked == QLatin1String("preview") || *picked == QLatin1String("run")) {
        // The chosen action is awaited, so the caller gets the picked id only after the action has
        // ended.
        auto running = self->runRule(ruleId, *picked == QLatin1String("preview"));
        co_await running;
    } else if (*picked == QLatin1String("toggle")) {
        auto toggling = self->toggleRule(ruleId);
        co_await toggling;
    } else if (*picked == QLatin1String("history")) {
        // The history row opens the activity of all schedules; ruleId is not passed on.
        auto showing = automation::showScheduledActivity(c);
        co_await showing;
    } else if (*picked == QLatin1String("copy_id")) {
        if (self->m_deps.copyText)
            self->m_deps.copyText(ruleId);
        else if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(ruleId);
    } else if (*picked == QLatin1String("delete")) {
        auto deleting = self->deleteRule(ruleId);
        co_await deleting;
    }
    co_return picked;
}

QCoro::Task<bool> AutomationWorkspaceState::deleteRule(QString ruleId)
{
    QPointer<AutomationWorkspaceState> self(this);
    const std::optional<AutomationRule> rule = ruleById(ruleId);
    if (!rule || !m_scope)
        co_return false;
    const MenuContext c = context();
    const QString deleteLabel = automation::workspaceText(c.texts(), QStringLiteral("delete"));
    auto ask = confirmDestructive(c, deleteLabel, rule->name, deleteLabel);
    // The operands run in order: the answer is awaited first, and only then are this object and
    // its scope tested, as either may have gone while the question was open.
    if (!co_await ask || !self || !self->m_scope)
        co_return false;
    try {
        auto deleting = AutomationManager::of(*self->m_scope).deleteRule(ruleId);
        co_await deleting;
    } catch (const std::exception &e) {
        c.toast(automation::workspaceText(c.texts(), QStringLiteral("deleteFailed"), {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
        // A failed deletion returns before the selection is touched, so the rule stays selected.
        co_return false;
    }
    // The deletion has succeeded by now, so the answer is true even if this object went away
    // during it; only clearing the selection depends on self.
    if (self)
        self->select(QString());
    co_return true;
}
