/*
 * Describes a whole rule in readable text: its triggers, scope, conditions and actions.
 * ruleSummary drives the work, pairing a label with a value for each trigger and action, while
 * conditionSummary writes one line per condition. The value functions visit the engine's variants,
 * replace folder and tag ids by names where the tables know them, and put the word for "hidden" in
 * place of content that is not to be spelled out. An empty value means there is nothing to add,
 * and the joining code then leaves out its separator.
 */
#include "automation_rule_summary.h"

#include "automation_labels.h"
#include "localization/app_localizations.h"
#include "features/smart_folders/logic/rule_fields.h"
#include "features/smart_folders/logic/rule_values.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace automation {
namespace {

// Merges several lambdas into one visitor by inheriting their call operators. std::visit needs a
// handler for every alternative, so a variant that gains one stops the visits below from compiling
// until it is handled.
template<class... F> struct Overload : F... {
    using F::operator()...;
};
// Lets the compiler deduce the base types from the lambdas, whose types cannot be written out.
template<class... F> Overload(F...) -> Overload<F...>;

// actionLabel indexes this table with the action's tag, so the entries must stand in the order of
// the variant's alternatives.
const char *const kActionKeys[] = {"addTag", "addTagWithGroup", "removeTag", "setRating", "setColor", "setReaction", "setNotes",
                                   "setLinks", "setDescription", "setTitle", "setAsTagCover", "updateTagMetadata", "moveToFolder",
                                   "copyToFolder", "removeFromFolder", "removeFromFolderMembership", "trashAsset", "assignCollection",
                                   "createFolder", "setTagParent", "showField", "hideField", "showPanel", "hidePanel", "showButton",
                                   "hideButton", "showNotification", "setLayoutMode", "navigateTo", "importFromPath",
                                   "importFromStructuredJson", "importFromFolder", "importFromUrl", "mapAttributes", "ifBranch",
                                   "executeMcpTool", "executeWebhook", "executePlugin", "invokeInstalledCapability", "runScript",
                                   "displayInVirtualFolder"};
// Catches a missing or surplus key when the variant changes, but not two keys in the wrong order.
static_assert(std::size(kActionKeys) == std::variant_size_v<RuleAction::Variant>);

// The operators' wordings in a condition's summary, in the enumeration's order.
const char *const kOperatorKeys[] = {"eq", "neq", "gt", "lt", "gte", "lte", "contains", "notContains", "startsWith", "endsWith",
                                     "listAny", "listAll", "listNone", "isEmpty", "isNotEmpty"};
// Checks the length only; conditionSummary uses the operator's numeric value as the index, so the
// order has to be kept by hand.
static_assert(std::size(kOperatorKeys) == EnumInfo<Operator>::count);

// An id the table does not know is shown as it is, for instance that of a folder missing from the
// names passed in.
QString named(const QHash<QString, QString> &names, const QString &id) { return names.value(id, id); }

// Skips empty parts so that no separator is left dangling: a label with an empty value gives the
// label alone.
QString joinParts(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept.append(p);
    return kept.join(QStringLiteral(" · "));
}

// The condition's values: a JSON list's texts, or the comma pieces of the text.
QStringList conditionValues(const QString &value)
{
    QStringList out;
    const QJsonDocument doc = QJsonDocument::fromJson(value.toUtf8());
    // A JSON list keeps a comma inside a value: ["a,b"] is one value, while the plain text a,b is
    // two. Elements that are empty or not strings are dropped.
    if (doc.isArray()) {
        for (const QJsonValue &v : doc.array())
            if (v.isString() && !v.toString().isEmpty())
                out.append(v.toString());
        // Returns even when nothing was kept, so that "[]" means no values and is not split as
        // text into the value "[]".
        return out;
    }
    for (const QString &piece : value.split(QLatin1Char(','))) {
        // Pieces are trimmed and blank ones skipped: "a, ,b" gives a and b, and an empty text
        // gives no values.
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

} // namespace

QString actionLabel(const AppLocalizations &texts, const RuleAction &action)
{
    // A recursive folder import has a label of its own that is not in kActionKeys, since both
    // forms share one alternative and differ only in the flag.
    if (const auto *f = action.as<RuleAction_ImportFromFolder>(); f && f->recurse)
        return texts.select(QStringLiteral("automationActionLabel"), QStringLiteral("importFromFolderRecursive"));
    return texts.select(QStringLiteral("automationActionLabel"), QLatin1String(kActionKeys[action.tag()]));
}

QString actionValue(const AppLocalizations &texts, const RuleAction &action, const NameTables &names)
{
    // Stands in for content such as notes, links, titles, notifications and webhook or script
    // details, so the summary tells that a value exists without showing it.
    const QString hidden = workspaceText(texts, QStringLiteral("hidden"));
    const QString sep = QStringLiteral(" · ");
    // All handlers must return the same type, so those with nothing to show return an empty
    // QString; ruleSummary then prints the label alone. Folder ids go through the name table,
    // whereas a collection or plug-in id is shown unchanged.
    return std::visit(
        Overload{[](const RuleAction_AddTag &a) { return a.tagName; },
                 [&](const RuleAction_AddTagWithGroup &a) { return a.name + sep + a.group; },
                 [](const RuleAction_RemoveTag &a) { return a.tagName; },
                 [](const RuleAction_SetRating &a) { return QString::number(a.rating); },
                 [](const RuleAction_SetColor &a) { return a.hexCode; },
                 [](const RuleAction_SetReaction &a) { return a.reaction; },
                 [&](const RuleAction_SetNotes &) { return hidden; },
                 [&](const RuleAction_SetLinks &) { return hidden; },
                 [&](const RuleAction_SetDescription &) { return hidden; },
                 [&](const RuleAction_SetTitle &) { return hidden; },
                 [](const RuleAction_SetAsTagCover &a) { return a.tagName; },
                 [&](const RuleAction_UpdateTagMetadata &a) { return a.tagName + sep + hidden; },
                 [&](const RuleAction_MoveToFolder &a) { return named(names.folders, a.folderId); },
                 [&](const RuleAction_CopyToFolder &a) { return named(names.folders, a.folderId); },
                 [](const RuleAction_RemoveFromFolder &) { return QString(); },
                 [&](const RuleAction_RemoveFromFolderMembership &a) { return named(names.folders, a.folderId); },
                 [](const RuleAction_TrashAsset &) { return QString(); },
                 [](const RuleAction_AssignCollection &a) { return a.collectionId; },
                 [](const RuleAction_CreateFolder &a) { return a.folderName; },
                 [](const RuleAction_SetTagParent &a) { return a.tagName; },
                 [](const RuleAction_ShowField &a) { return a.fieldName; },
                 [](const RuleAction_HideField &a) { return a.fieldName; },
                 [](const RuleAction_ShowPanel &a) { return a.panelName; },
                 [](const RuleAction_HidePanel &a) { return a.panelName; },
                 [](const RuleAction_ShowButton &a) { return a.buttonName; },
                 [](const RuleAction_HideButton &a) { return a.buttonName; },
                 [&](const RuleAction_ShowNotification &) { return hidden; },
                 [](const RuleAction_SetLayoutMode &a) { return a.mode; },
                 [&](const RuleAction_NavigateTo &) { return hidden; },
                 [](const RuleAction_ImportFromPath &a) { return a.mode; },
                 [](const RuleAction_ImportFromStructuredJson &) { return QString(); },
                 [&](const RuleAction_ImportFromFolder &a) {
                     // Shown in both cases, so the value states the depth of the import even where
                     // the label already tells it.
                     return workspaceText(texts, a.recurse ? QStringLiteral("includeSubfolders") : QStringLiteral("thisFolderOnly"));
                 },
                 [](const RuleAction_ImportFromUrl &) { return QString(); },
                 [&](const RuleAction_MapAttributes &) { return hidden; },
                 [&](const RuleAction_IfBranch &) { return hidden; },
                 [&](const RuleAction_ExecuteMcpTool &) { return hidden; },
                 [&](const RuleAction_ExecuteWebhook &) { return hidden; },
                 [](const RuleAction_ExecutePlugin &a) { return a.pluginId; },
                 [](const RuleAction_InvokeInstalledCapability &) { return QString(); },
                 [&](const RuleAction_RunScript &a) { return a.language + sep + hidden; },
                 [](const RuleAction_DisplayInVirtualFolder &) { return QString(); }},
        action.variant());
}

QString scopeValue(const AppLocalizations &texts, const AutomatonScope &scope, const NameTables &names)
{
    // Fills the "name" place for every scope; global and selection pass it empty.
    const auto text = [&](const char *key, const QString &name = {}) {
        return workspaceText(texts, QLatin1String(key), {{QStringLiteral("name"), name}});
    };
    // Only folder and tag ids are looked up by name; a collection's id and an asset type appear as
    // stored.
    return std::visit(Overload{[&](const AutomatonScope_Global &) { return text("scopeGlobal"); },
                               [&](const AutomatonScope_Folder &s) { return text("scopeFolder", named(names.folders, s.id)); },
                               [&](const AutomatonScope_Tag &s) { return text("scopeTag", named(names.tags, s.id)); },
                               [&](const AutomatonScope_Collection &s) { return text("scopeCollection", s.id); },
                               [&](const AutomatonScope_Selection &) { return text("scopeSelection"); },
                               [&](const AutomatonScope_AssetType &s) { return text("scopeAssetType", s.assetType); }},
                      scope.variant());
}

QString triggerValue(const AppLocalizations &texts, const AutomationTriggerConfiguration &configuration)
{
    return std::visit(
        Overload{[](const AutomationTriggerConfiguration_Continuous &) { return QString(); },
                 [&](const AutomationTriggerConfiguration_Event &e) {
                     // There is no default branch: `anyEvent` breaks out to the return below,
                     // which also gives the lambda a result for a value outside the enumeration.
                     switch (e.originPolicy) {
                     case AutomationTriggerOriginPolicy::rootEventOnly: return workspaceText(texts, QStringLiteral("originRoot"));
                     case AutomationTriggerOriginPolicy::automationDerivedOnly: return workspaceText(texts, QStringLiteral("originDerived"));
                     case AutomationTriggerOriginPolicy::anyEvent: break;
                     }
                     return workspaceText(texts, QStringLiteral("originAny"));
                 },
                 [&](const AutomationTriggerConfiguration_IntervalSchedule &s) {
                     // An interval of 60 that skips missed runs reads as the "every" text with n =
                     // 60, the separator, then the skip text. Any policy but `runOnce` takes the
                     // skip text.
                     return workspaceText(texts, QStringLiteral("every"), {{QStringLiteral("n"), QString::number(s.intervalMinutes)}})
                            + QStringLiteral(" · ")
                            + workspaceText(texts, s.misfirePolicy == AutomationScheduleMisfirePolicy::runOnce ? QStringLiteral("misfireRunOnce")
                                                                                                            : QStringLiteral("misfireSkip"));
                 }},
        configuration.variant());
}

QString conditionValue(const AppLocalizations &texts, const SmartFolderRule &rule, const NameTables &names)
{
    // These operators compare with nothing, so a value still stored in the rule is not shown. The
    // test precedes the one for hidden fields, so "notes is empty" does not end in the word for
    // hidden.
    if (rule.operator_ == Operator::isEmpty || rule.operator_ == Operator::isNotEmpty)
        return {};
    // The free-text fields are masked just as actionValue masks the actions that set them.
    if (rule.field == FieldType::notes || rule.field == FieldType::description || rule.field == FieldType::title)
        return workspaceText(texts, QStringLiteral("hidden"));
    // A search's stored value is a JSON object, not a list: its pieces would read as garbage.
    if (rule.field == FieldType::searchText)
        return SmartFolderSearchRuleValue::fromJson(rule.value).query;
    QStringList values = conditionValues(rule.value);
    // Changes the list in place; fields other than folder and tag keep their values as stored.
    for (QString &v : values) {
        if (rule.field == FieldType::folder)
            v = named(names.folders, v);
        else if (rule.field == FieldType::tag)
            v = named(names.tags, v);
    }
    // Up to three values are listed in full.
    if (values.size() <= 3)
        return values.join(QStringLiteral(", "));
    // Five values a to e give the list "a, b, c" and n = 2.
    return workspaceText(texts, QStringLiteral("andMore"),
                         {{QStringLiteral("list"), values.mid(0, 3).join(QStringLiteral(", "))}, {QStringLiteral("n"), QString::number(values.size() - 3)}});
}

QString conditionSummary(const AppLocalizations &texts, const QList<SmartFolderRule> &rules, const ConditionSummaryOptions &options)
{
    // A rule without conditions is not filtered, so the summary says so instead of staying blank.
    if (rules.isEmpty())
        return workspaceText(texts, QStringLiteral("alwaysRun"));
    QStringList lines;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const SmartFolderRule &r = rules.at(i);
        QString line;
        // A conjunction links a condition to the one before it, so the first line shows none
        // unless the caller asks for it. Nothing is added between it and the field's label, so any
        // space has to come from the text itself.
        if (i > 0 || options.includeLeadingConjunction)
            line = workspaceText(texts, r.conjunction == Conjunction::or_ ? QStringLiteral("conjOr") : QStringLiteral("conjAnd"));
        line += texts.select(QStringLiteral("smartFolderField"), SmartFolderRules::fieldKey(r.field)) + QLatin1Char(' ')
                + workspaceText(texts, QStringLiteral("operator.") + QLatin1String(kOperatorKeys[int(r.operator_)]));
        // The callback itself may be unset, and it may decline a rule by returning no value; both
        // lead to the stored value below.
        std::optional<QString> value = options.valueLabel ? options.valueLabel(r) : std::nullopt;
        // The fallback is the raw text, ids included, except for a search, whose query is taken
        // out of its JSON.
        if (!value)
            value = r.field == FieldType::searchText ? SmartFolderSearchRuleValue::fromJson(r.value).query : r.value;
        // An empty string from the callback differs from no value: it ends the line after the
        // operator and does not bring back the raw text.
        if (!value->isEmpty())
            line += QLatin1Char(' ') + *value;
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// Builds on the general form above with conditionValue as the callback. The callback returns a
// value for every rule, even an empty one, so the raw fallback is not reached and masked fields
// stay masked. It captures by reference, which holds because it is used only during this call.
QString conditionSummary(const AppLocalizations &texts, const SmartFolderQuery &condition, const NameTables &names)
{
    return conditionSummary(texts, condition.rules,
                            {.includeLeadingConjunction = false,
                             .valueLabel = [&](const SmartFolderRule &r) { return std::optional<QString>(conditionValue(texts, r, names)); }});
}

QList<QStringList> extensionIdentityLines(const AppLocalizations &texts, const QList<RuleAction> &actions)
{
    QList<QStringList> out;
    // Other actions add nothing, so a position in the result is not the action's position in the
    // rule.
    for (const RuleAction &a : actions)
        if (const auto *c = a.as<RuleAction_InvokeInstalledCapability>()) {
            const auto line = [&](const char *key, const QString &value) {
                return workspaceText(texts, QLatin1String(key)) + QStringLiteral(": ") + value;
            };
            // Each capability gives six lines in this fixed order, with its ids, version and
            // digest exactly as stored.
            out.append({line("identityPackage", c->pluginId), line("identityVersion", c->packageVersion),
                        line("identityDigest", c->packageDigest), line("identityProvider", c->providerId),
                        line("identityCapability", c->capabilityId), line("identityContribution", c->contributionId)});
        }
    return out;
}

RuleSummary ruleSummary(const AppLocalizations &texts, const AutomationRule &rule, const NameTables &names,
                        const QHash<QString, QString> &pluginNames)
{
    RuleSummary s;
    // A continuous trigger has an empty value, so joinParts leaves its label alone.
    for (const AutomationConfiguredTrigger &t : rule.triggers)
        s.triggers.append(joinParts({triggerCatalogLabel(texts, t.trigger), triggerValue(texts, t.configuration)}));
    // The "any of" wording makes sense only from two triggers on.
    s.anyTrigger = rule.triggers.size() >= 2;
    s.scope = scopeValue(texts, rule.scope, names);
    s.conditions = conditionSummary(texts, rule.condition, names);
    for (const RuleAction &a : rule.actions) {
        QString label = actionLabel(texts, a);
        if (const auto *c = a.as<RuleAction_InvokeInstalledCapability>()) {
            // This string is the lookup key into pluginNames, so whoever fills that table must
            // join the same six fields in the same order with "|". A different version or digest
            // makes a different key.
            const QString identity =
                QStringList{c->pluginId, c->packageVersion, c->packageDigest, c->providerId, c->capabilityId, c->contributionId}.join(QLatin1Char('|'));
            // Without an entry for exactly this identity the general action label stays.
            label = pluginNames.value(identity, label);
        }
        // The value of an installed capability is empty, so such an action is shown by its label
        // or plug-in name alone.
        s.actions.append(joinParts({label, actionValue(texts, a, names)}));
    }
    return s;
}

} // namespace automation
