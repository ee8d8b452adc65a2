/*
 * Keeps the editable copy of one rule and leaves every projection, build and check to the function
 * table in the seed's catalogue. The constructor turns the stored rule into drafts, the setters
 * replace them and emit changed(), and canSave() rebuilds the triggers, compares them with the
 * stored ones and passes the result to the draft policy. The seed must carry a catalogue, since
 * catalog() dereferences it without a check. Controllers are reached through a family that is
 * created once per AppScope and found again by object name.
 */
#include "automation_rule_draft_controller.h"

#include "api/automation_catalog.h"
#include "automation_draft_policy.h"
#include "core/providers/app_scope.h"

#include <QUuid>

AutomationCatalogCalls AutomationCatalogCalls::engine()
{
    AutomationCatalogCalls c;
    c.projectTrigger = [](AutomationConfiguredTrigger t) { return api::projectAutomationTrigger(std::move(t)); };
    c.projectAction = [](RuleAction a) { return api::projectAutomationAction(std::move(a)); };
    c.buildTriggerSet = [](QList<AutomationTriggerDraft> d) { return api::buildAutomationTriggerSet(std::move(d)); };
    c.buildAction = [](AutomationActionDraft d) { return api::buildAutomationAction(std::move(d)); };
    c.validateTriggerSet = [](QList<AutomationTriggerDraft> d) { return api::validateAutomationTriggerSet(std::move(d)); };
    c.validateTriggerDraft = [](AutomationTriggerDraft d) { return api::validateAutomationTriggerDraft(std::move(d)); };
    c.validateActionDraft = [](AutomationActionDraft d) { return api::validateAutomationActionDraft(std::move(d)); };
    // The argument order differs from the order of the request's fields, so they are filled by
    // name.
    c.compatibility = [](QList<AutomationTriggerDraft> t, QString key) {
        return api::checkAutomationActionCompatibilityForTriggerSet({.actionKey = std::move(key), .triggers = std::move(t)});
    };
    c.now = [] { return QDateTime::currentDateTimeUtc(); };
    c.newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    return c;
}

// Scans the list and returns a copy of the first match, so the result does not depend on the
// catalogue's lifetime.
std::optional<AutomationTriggerDescriptor> AutomationCatalogState::trigger(RuleTrigger kind) const
{
    for (const AutomationTriggerDescriptor &d : triggers)
        if (d.trigger == kind)
            return d;
    return std::nullopt;
}

std::optional<AutomationTriggerDescriptor> AutomationCatalogState::triggerByKey(const QString &key) const
{
    for (const AutomationTriggerDescriptor &d : triggers)
        if (d.key == key)
            return d;
    return std::nullopt;
}

std::optional<AutomationActionDescriptor> AutomationCatalogState::action(const QString &key) const
{
    for (const AutomationActionDescriptor &d : actions)
        if (d.key == key)
            return d;
    return std::nullopt;
}

std::shared_ptr<const AutomationCatalogState> AutomationCatalogState::fromEngine()
{
    // The engine's catalogue is the same for every library and never changes while it runs, so
    // it is read once; an engine not initialised yet answers empty lists, which are not kept.
    static std::shared_ptr<const AutomationCatalogState> kept;
    if (kept)
        return kept;
    auto state = std::make_shared<AutomationCatalogState>();
    state->triggers = api::listAutomationTriggerDescriptors();
    state->actions = api::listAutomationActionDescriptors();
    state->calls = AutomationCatalogCalls::engine();
    // Both lists must be filled before the state is kept; otherwise the next call reads the engine
    // again, while this caller holds the incomplete state it was given.
    if (!state->triggers.isEmpty() && !state->actions.isEmpty())
        kept = state;
    return state;
}

AutomationRuleDraftController::AutomationRuleDraftController(AutomationRuleDraftSeed seed, QObject *parent)
    : QObject(parent), m_seed(std::move(seed))
{
    // Read through m_seed, because the parameter has already been moved from.
    const AutomationCatalogCalls &calls = catalog().calls;
    if (m_seed.rule) {
        const AutomationRule &rule = *m_seed.rule;
        m_name = rule.name;
        for (const AutomationConfiguredTrigger &t : rule.triggers)
            m_triggers.append(calls.projectTrigger(t));
        m_conditions = rule.condition.rules;
        for (const RuleAction &a : rule.actions)
            m_actions.append(calls.projectAction(a));
    }
    // A new rule, and a stored one without triggers, starts with an import trigger. The default is
    // added without emitting changed().
    if (m_triggers.isEmpty())
        m_triggers.append(newTriggerDraft(RuleTrigger::onImport));
}

void AutomationRuleDraftController::setName(const QString &name)
{
    // Setting the same name again emits nothing; the list setters below do not compare and emit on
    // each call.
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void AutomationRuleDraftController::setTriggers(QList<AutomationTriggerDraft> triggers)
{
    m_triggers = std::move(triggers);
    emit changed();
}

void AutomationRuleDraftController::setConditions(QList<SmartFolderRule> conditions)
{
    m_conditions = std::move(conditions);
    emit changed();
}

void AutomationRuleDraftController::setActions(QList<AutomationActionDraft> actions)
{
    m_actions = std::move(actions);
    emit changed();
}

void AutomationRuleDraftController::addAction(AutomationActionDraft draft)
{
    m_actions.append(std::move(draft));
    emit changed();
}

AutomationTriggerDraft AutomationRuleDraftController::newTriggerDraft(RuleTrigger kind) const
{
    const AutomationCatalogCalls &calls = catalog().calls;
    const std::optional<AutomationTriggerDescriptor> descriptor = catalog().trigger(kind);
    AutomationTriggerDraft draft;
    // A fresh id for every draft; replaceTrigger overwrites it when the draft takes an existing
    // place.
    draft.draftId = calls.newId();
    // A catalogue without this kind: the kind's own name, which its validation then refuses.
    draft.triggerKey = descriptor ? descriptor->key : toString(kind);
    draft.supported = true;
    // A schedule starts as hourly, anchored at the current minute, with missed runs skipped.
    if (kind == RuleTrigger::onSchedule) {
        QDateTime minute = calls.now().toUTC();
        // QTime built from hour and minute alone drops seconds and milliseconds: 14:37:52.250
        // becomes 14:37:00.000. The conversion to UTC comes first, so the anchor is cut in UTC
        // whatever the clock returns.
        minute.setTime(QTime(minute.time().hour(), minute.time().minute()));
        draft.values = {{QStringLiteral("interval_minutes"), CatalogDraftValue::integer(60)},
                        {QStringLiteral("anchor_utc_millis"), CatalogDraftValue::integer(minute.toMSecsSinceEpoch())},
                        {QStringLiteral("misfire_policy"), CatalogDraftValue::text(QStringLiteral("skip"))}};
    } else if (descriptor && descriptor->takesOriginPolicy) {
        // Only kinds whose descriptor takes an origin policy get this value; the remaining ones
        // keep an empty value list.
        draft.values = {{QStringLiteral("origin_policy"), CatalogDraftValue::text(QStringLiteral("any_event"))}};
    }
    return draft;
}

void AutomationRuleDraftController::replaceTrigger(std::optional<int> position, RuleTrigger kind)
{
    AutomationTriggerDraft fresh = newTriggerDraft(kind);
    // A position outside the list appends as well: with two triggers, position 2 adds a third.
    if (!position || *position < 0 || *position >= m_triggers.size()) {
        m_triggers.append(std::move(fresh));
    } else {
        // The old id must be read before the assignment below overwrites that entry.
        fresh.draftId = m_triggers.at(*position).draftId;
        m_triggers[*position] = std::move(fresh);
    }
    emit changed();
}

bool AutomationRuleDraftController::triggersUnchanged() const
{
    const AutomationTriggerSetBuildResult built = catalog().calls.buildTriggerSet(m_triggers);
    // A set that does not build has no triggers to compare and counts as changed.
    if (!m_seed.rule || !built.triggers)
        return false;
    // List equality respects order, so the same triggers in another order count as changed.
    return *built.triggers == m_seed.rule->triggers;
}

bool AutomationRuleDraftController::canSave() const
{
    // Nothing is cached: each call builds the trigger set anew and then runs the policy's checks
    // on the current drafts.
    return automationDraftCanSave(catalog().calls, m_actions, triggersUnchanged(), m_name, m_triggers);
}

namespace {

// The family hangs under the window's scope, found again by its name.
class DraftFamilyHolder : public QObject {
public:
    // As a child of the scope, the holder is deleted with it, and the family goes too.
    explicit DraftFamilyHolder(QObject *owner)
        : QObject(owner),
          family(QStringLiteral("automationRuleDraftProvider"),
                 [](const AutomationRuleDraftSeed &seed) { return new AutomationRuleDraftController(seed); },
                 FamilyLifetime::AutoDispose)
    {
        // Must stay the same as the name searched for in automationRuleDraftProvider, or each call
        // would create another holder.
        setObjectName(QStringLiteral("automationRuleDraftProvider"));
    }
    AutomationRuleDraftFamily family;
};

} // namespace

AutomationRuleDraftFamily &automationRuleDraftProvider(AppScope &scope)
{
    // Direct children only, so a holder under a nested object is not taken for this scope's own.
    const auto named = scope.findChildren<QObject *>(QStringLiteral("automationRuleDraftProvider"), Qt::FindDirectChildrenOnly);
    for (QObject *child : named)
        if (auto *holder = dynamic_cast<DraftFamilyHolder *>(child))
            return holder->family;
    // The reference stays valid as long as the scope, which owns the new holder.
    return (new DraftFamilyHolder(&scope))->family;
}
