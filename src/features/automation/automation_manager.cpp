/*
 * Loads automation rules through engine calls that can be replaced one by one, and rereads them
 * after each write made here. Loading first moves the rules held as JSON in the preferences into
 * the engine, then fetches the list, so moved rules are already in the first result. Adding,
 * updating and deleting share one path: await the engine, move the window's health revision,
 * invalidate the list. Toggles run through a queue built on a chain of futures. Switching on a
 * rule that trashes assets needs an approval, granted before the enabling write. Coroutines here
 * hold a QPointer to the manager, since it may be destroyed while they wait.
 */
#include "automation_manager.h"

#include "api/automations.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/preferences_store.h"

#include <QDateTime>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPromise>
#include <QCoroFuture>

Q_LOGGING_CATEGORY(lcAutomation, "quonta.automation")

namespace {

const QString kLegacyKey = QStringLiteral("automation_rules");

// The value of an enumeration by its name in the interface ("extension_", "listAny").
template<class E> std::optional<E> named(const QString &name, int count)
{
    // Tries the values 0 to count - 1 and compares what follows the first dot of each one's text,
    // so "FieldType.name" would match "name". A value at or above `count` is not found, so the
    // count passed in has to grow with the enumeration.
    for (int i = 0; i < count; ++i) {
        const QString text = toString(E(i));
        // Without a dot indexOf gives -1, and mid(0) then compares the whole text.
        if (text.mid(text.indexOf(QLatin1Char('.')) + 1) == name)
            return E(i);
    }
    return std::nullopt;
}

// Why one legacy rule cannot move; the rule is dropped for good.
struct BadRule : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString requiredString(const QJsonObject &o, const char *key)
{
    // A missing key reads as an undefined value and is refused like a number or null would be; an
    // empty string passes.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        throw BadRule(std::string("\"") + key + "\" is not a string");
    return v.toString();
}

// Builds a whole rule or throws BadRule, so a half-read rule never reaches the engine. Whatever
// throws here makes migrateLegacyRules drop the element, while an engine refusal keeps it.
AutomationRule legacyRule(const QJsonValue &element, qint64 now)
{
    if (!element.isObject())
        throw BadRule("the rule is not an object");
    const QJsonObject o = element.toObject();
    const QJsonValue triggerValue = o.value(QStringLiteral("trigger"));
    if (!triggerValue.isString())
        throw BadRule("\"trigger\" is not a string");
    // A trigger name that is not known becomes onView and the rule still moves. Only a trigger
    // that is not text at all is refused.
    const RuleTrigger trigger = named<RuleTrigger>(triggerValue.toString(), 23).value_or(RuleTrigger::onView);

    const QJsonValue condition = o.value(QStringLiteral("condition"));
    // An empty "rules" array passes and gives a query without conditions; a missing or non-array
    // one is refused.
    if (!condition.isObject() || !condition.toObject().value(QStringLiteral("rules")).isArray())
        throw BadRule("\"condition\" holds no rules");
    SmartFolderQuery query;
    for (const QJsonValue &r : condition.toObject().value(QStringLiteral("rules")).toArray()) {
        if (!r.isObject())
            throw BadRule("a condition is not an object");
        const QJsonObject c = r.toObject();
        const auto conjunction = named<Conjunction>(requiredString(c, "conjunction"), 2);
        const auto field = named<FieldType>(requiredString(c, "field"), 23);
        const auto op = named<Operator>(requiredString(c, "operator"), 15);
        const QString value = requiredString(c, "value");
        // Unlike the trigger, an unknown name here has no fallback: one bad condition refuses the
        // whole rule, since leaving it out would change which assets the rule matches.
        if (!conjunction || !field || !op)
            throw BadRule("a condition names an unknown value");
        query.rules.append(SmartFolderRule{*conjunction, *field, *op, value});
    }

    const QJsonValue actionsValue = o.value(QStringLiteral("actions"));
    if (!actionsValue.isArray())
        throw BadRule("\"actions\" is not an array");
    QList<RuleAction> actions;
    for (const QJsonValue &a : actionsValue.toArray()) {
        // An element that is not an object becomes an empty one, finds no type below and ends in
        // the throw for unknown actions.
        const QJsonObject action = a.toObject();
        QJsonValue type = action.value(QStringLiteral("runtimeType"));
        // The type may stand under either key; "runtimeType" wins, and "type" is read only when
        // the first is absent or null.
        if (type.isUndefined() || type.isNull())
            type = action.value(QStringLiteral("type"));
        if (type.toString() == QLatin1String("showField"))
            actions.append(RuleAction::showField(requiredString(action, "fieldId")));
        else if (type.toString() == QLatin1String("hideField"))
            actions.append(RuleAction::hideField(requiredString(action, "fieldId")));
        else
            throw BadRule("Unknown action type");
    }

    AutomationRule rule;
    rule.id = requiredString(o, "id");
    rule.name = requiredString(o, "name");
    const QJsonValue enabled = o.value(QStringLiteral("isEnabled"));
    // Absent and null both mean enabled. Any other value that is not a boolean, such as the text
    // "false", refuses the rule instead of being taken for on.
    if (!enabled.isUndefined() && !enabled.isNull() && !enabled.isBool())
        throw BadRule("\"isEnabled\" is not a boolean");
    rule.isEnabled = enabled.isBool() ? enabled.toBool() : true;
    AutomationConfiguredTrigger configured;
    // The trigger's id is derived from the rule's: a rule "r1" gets "r1:trigger:0000". The same
    // element therefore yields the same ids on every attempt.
    configured.id = rule.id + QStringLiteral(":trigger:0000");
    configured.trigger = trigger;
    if (trigger == RuleTrigger::continuous)
        configured.configuration = AutomationTriggerConfiguration::continuous();
    else
        configured.configuration = AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::anyEvent);
    rule.triggers = {configured};
    rule.scope = AutomatonScope::global();
    rule.condition = query;
    rule.actions = actions;
    rule.createdAt = now;
    return rule;
}

} // namespace

// ---- health revision

AutomationHealthRevision &AutomationHealthRevision::of(AppScope &scope)
{
    // Looks among the scope's direct children, so each scope has its own counter. A new one is
    // made a child of the scope and is deleted with it.
    if (auto *existing = scope.findChild<AutomationHealthRevision *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AutomationHealthRevision(&scope);
}

AutomationHealthRevision::AutomationHealthRevision(QObject *window) : QObject(window) {}

int AutomationHealthRevision::refresh()
{
    // The counter moves before the signal, so a listener reading it during the emit sees the new
    // value: from 4, listeners read 5 and the caller gets 4.
    const int before = m_value++;
    emit valueChanged();
    return before;
}

// ---- rules

bool automationRuleTrashes(const AutomationRule &rule)
{
    return std::any_of(rule.actions.begin(), rule.actions.end(),
                       [](const RuleAction &a) { return a.is<RuleAction_TrashAsset>(); });
}

namespace {
constexpr const char *kProviderName = "automationManagerProvider";
} // namespace

AutomationManager &AutomationManager::of(AppScope &scope)
{
    QObject *library = scope.library();
    // By name: the manager has no meta-object of its own, so a lookup by type would take any
    // provider of the same list type under the library for it.
    const auto named = library->findChildren<QObject *>(QString::fromLatin1(kProviderName), Qt::FindDirectChildrenOnly);
    // The name alone does not prove the type, so the cast decides; a child of that name but
    // another class is passed over.
    for (QObject *child : named)
        if (auto *existing = dynamic_cast<AutomationManager *>(child))
            return *existing;
    Dependencies deps;
    deps.preferences = AppSettingsScope::of(scope).globalSettingsRepositoryProvider().preferences();
    return *new AutomationManager(scope, std::move(deps), library);
}

// The base is constructed before m_deps, so build() must not run until this constructor has filled
// the empty calls. Null preferences stay null and switch the migration off.
AutomationManager::AutomationManager(AppScope &scope, Dependencies deps, QObject *library)
    : AsyncProvider<QList<AutomationRule>>(QString::fromLatin1(kProviderName), [this] { return build(); }, library),
      m_scope(&scope),
      m_deps(std::move(deps))
{
    if (!m_deps.getRules)
        m_deps.getRules = [] { return api::getAutomationRules(); };
    if (!m_deps.createRule)
        m_deps.createRule = [](AutomationRule r) { return api::createAutomationRule(std::move(r)); };
    if (!m_deps.updateRule)
        m_deps.updateRule = [](AutomationRule r) { return api::updateAutomationRule(std::move(r)); };
    if (!m_deps.deleteRule)
        m_deps.deleteRule = [](QString id) { return api::deleteAutomationRule(std::move(id)); };
    if (!m_deps.approvalStatus)
        m_deps.approvalStatus = [](QString id) { return api::automationRuleApprovalStatus(std::move(id)); };
    if (!m_deps.grantApproval)
        m_deps.grantApproval = [](QString id) -> QCoro::Task<void> {
            // Awaited inside a coroutine of its own, so that the member keeps its Task<void> type
            // whatever the grant call yields.
            auto grant = api::grantAutomationRuleApproval(std::move(id));
            co_await grant;
        };
    if (!m_deps.now)
        m_deps.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

QCoro::Task<QList<AutomationRule>> AutomationManager::build()
{
    // The order matters: read first, the list would lack the rules that the migration is about to
    // create.
    auto migration = migrateLegacyRules();
    co_await migration;
    auto read = m_deps.getRules();
    co_return co_await read;
}

QCoro::Task<void> AutomationManager::migrateLegacyRules()
{
    const std::shared_ptr<PreferencesStore> preferences = m_deps.preferences;
    if (!preferences)
        co_return;
    const std::optional<QString> text = preferences->getString(kLegacyKey);
    if (!text || text->isEmpty())
        co_return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    // Text that does not parse gives a null document, which is no array either. An empty array
    // passes, skips the loop and has its key removed at the end.
    if (!doc.isArray()) {
        // Left in place: the next read tries again.
        qCWarning(lcAutomation).noquote() << "Migration error:"
                                          << (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                                           : QStringLiteral("not an array"));
        co_return;
    }
    auto createRule = m_deps.createRule;
    auto getRules = m_deps.getRules;
    // `kept` and `refusedIds` grow together, so index i in both means the same rule; the check
    // against the engine's list relies on it. With A malformed, B created and C refused, they hold
    // only C.
    QJsonArray kept;
    QStringList refusedIds;
    for (const QJsonValue &element : doc.array()) {
        AutomationRule rule;
        try {
            rule = legacyRule(element, m_deps.now());
        } catch (const std::exception &e) {
            qCWarning(lcAutomation).noquote() << "Failed to migrate rule:" << e.what();
            continue;
        }
        try {
            auto create = createRule(rule);
            co_await create;
        } catch (const std::exception &e) {
            qCWarning(lcAutomation).noquote() << "Failed to migrate rule:" << errorText(e);
            kept.append(element);
            refusedIds << rule.id;
        }
    }
    // A refused rule whose id the engine holds was moved before (by another window, say).
    if (!refusedIds.isEmpty()) {
        // When this read fails, every refused rule stays in `kept` and is tried again by a later
        // build.
        try {
            auto read = getRules();
            const QList<AutomationRule> held = co_await read;
            QJsonArray still;
            for (qsizetype i = 0; i < kept.size(); ++i) {
                const bool moved = std::any_of(held.begin(), held.end(), [&](const AutomationRule &r) { return r.id == refusedIds[i]; });
                if (!moved)
                    still.append(kept[i]);
            }
            kept = still;
        } catch (const std::exception &e) {
            qCWarning(lcAutomation).noquote() << "Migration error:" << errorText(e);
        }
    }
    // The preference is rewritten only after the loop, so an interruption midway leaves the full
    // list there. Rules already created then come round again, and a refusal of one is settled by
    // the id check above.
    try {
        if (kept.isEmpty())
            preferences->remove(kLegacyKey);
        else
            preferences->setString(kLegacyKey, QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &e) {
        qCWarning(lcAutomation).noquote() << "Migration error:" << errorText(e);
    }
}

int AutomationManager::refreshAutomationHealth()
{
    // With the scope gone there is no counter to move, and 0 is returned.
    return m_scope ? AutomationHealthRevision::of(*m_scope).refresh() : 0;
}

// Takes a call already made, not a function to call. A failure is thrown out of the await, so
// neither the revision nor the list is touched.
QCoro::Task<void> AutomationManager::write(QCoro::Task<void> call)
{
    QPointer<AutomationManager> self(this);
    co_await std::move(call);
    // The engine has stored the change by now; without the manager there is just no list left to
    // refresh.
    if (!self)
        co_return;
    self->refreshAutomationHealth();
    self->invalidate();
}

QCoro::Task<void> AutomationManager::addRule(AutomationRule rule)
{
    return write(m_deps.createRule(std::move(rule)));
}

QCoro::Task<void> AutomationManager::updateRule(AutomationRule rule)
{
    return write(m_deps.updateRule(std::move(rule)));
}

QCoro::Task<void> AutomationManager::deleteRule(QString ruleId)
{
    return write(m_deps.deleteRule(std::move(ruleId)));
}

QCoro::Task<bool> AutomationManager::awaitsApproval(const AutomationRule &rule)
{
    // Other rules are answered without asking the engine. `rule` is a reference inside a
    // coroutine, so the caller must keep it alive until the answer; both callers hold it in their
    // own frame while they await.
    if (!automationRuleTrashes(rule))
        co_return false;
    auto status = m_deps.approvalStatus(rule.id);
    co_return !co_await status;
}

QCoro::Task<void> AutomationManager::toggleRule(QString ruleId, Approval approve)
{
    QPointer<AutomationManager> self(this);
    // One toggle at a time, in the order asked: each reads the list the previous one left.
    QFuture<void> previous = m_lastToggle;
    auto turn = std::make_shared<QPromise<void>>();
    turn->start();
    m_lastToggle = turn->future();
    // The future of a manager that has not toggled yet is not valid, so the first toggle goes
    // straight on.
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    std::exception_ptr failure;
    if (self) {
        try {
            auto once = self->toggleOnce(ruleId, approve);
            co_await once;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // The turn ends before the failure is rethrown, and it carries no error: the next toggle
    // starts either way, and only the caller of the failed one hears of it.
    turn->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AutomationManager::toggleOnce(QString ruleId, Approval approve)
{
    QPointer<AutomationManager> self(this);
    auto current = future();
    QList<AutomationRule> rules;
    try {
        // A failed load leaves `rules` empty, so the caller gets "Rule not found" and not the
        // load's error.
        rules = co_await current;
    } catch (const std::exception &) {
        // No list yet counts as an empty one.
    }
    if (!self)
        co_return;
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const AutomationRule &r) { return r.id == ruleId; });
    if (it == rules.end())
        throw StateError(QStringLiteral("Rule not found"));
    // The switch is inverted on a copy. The shown list changes only when the update at the end
    // invalidates it, so an early return leaves everything as it was.
    AutomationRule rule = *it;
    rule.isEnabled = !rule.isEnabled;
    // Switching off skips the approval. Switching on without an `approve` callback, or with a
    // refusal, ends here with nothing written.
    if (rule.isEnabled) {
        auto pending = self->awaitsApproval(rule);
        if (co_await pending) {
            if (!approve)
                co_return;
            auto asking = approve(rule);
            const bool granted = co_await asking;
            if (!granted || !self)
                co_return;
            // The grant has to succeed before the update: if it throws, the rule is not switched
            // on.
            auto grant = self->m_deps.grantApproval(rule.id);
            co_await grant;
        }
    }
    if (!self)
        co_return;
    auto update = self->updateRule(rule);
    co_await update;
}

QCoro::Task<void> AutomationManager::persistAutomationRule(AutomationRule rule, bool isNew, Approval approve,
                                                           std::function<bool()> stillOpen)
{
    QPointer<AutomationManager> self(this);
    const bool wantsEnabled = rule.isEnabled;
    const bool trashes = automationRuleTrashes(rule);
    // A rule that trashes is first written switched off, so a refusal or a closed editor keeps the
    // edits without letting it run. Rules that trash nothing are stored as they are, in a single
    // write.
    AutomationRule stored = rule;
    if (trashes)
        stored.isEnabled = false;
    auto save = isNew ? addRule(stored) : updateRule(stored);
    co_await save;
    // `stillOpen` is consulted once, after the save; an empty one counts as open. Without an
    // `approve` callback the rule stays off even if it already holds its approval.
    if (!self || !trashes || !wantsEnabled || (stillOpen && !stillOpen()) || !approve)
        co_return;
    auto pending = self->awaitsApproval(rule);
    if (co_await pending) {
        auto asking = approve(rule);
        const bool granted = co_await asking;
        if (!granted || !self)
            co_return;
        auto grant = self->m_deps.grantApproval(rule.id);
        co_await grant;
    }
    if (!self)
        co_return;
    // The second write carries the caller's rule with its switch on. It is reached after a fresh
    // grant, or without a question when the approval is already held.
    auto enable = self->updateRule(rule);
    co_await enable;
}
