/*
 * Holds the table of automation actions and triggers that can be offered, and converts both ways
 * between stored rules and editable drafts. projectAction and projectTrigger turn stored values
 * into drafts; buildAction and buildTriggerSet turn drafts back and collect coded issues, while
 * the validate functions run the same checks and return just the issues. What the catalogue cannot
 * edit travels inside the draft as the stored object and comes back unchanged. readiness sums up a
 * whole stored rule as one status word. The one piece of mutable shared state is the capability
 * check, guarded by a mutex and installed through setCapabilityCheck.
 */
#include "store/automation_catalog.h"

#include "store/folder_store.h"

#include <algorithm>
#include <mutex>
#include <array>
#include <type_traits>

namespace qe::automation {
namespace {

// Indexed by the numeric value of RuleTrigger, so the order here must match the enum: index 0 is
// onImport, 19 is onSchedule and 22 is continuous. The names also form the trigger keys, so
// renaming one makes drafts that carry the old key fail with unknown_trigger.
constexpr std::array<const char *, 23> kTriggerNames = {
    "onImport", "onUpdate", "onDelete", "onView", "onRatingChange", "onTagChange", "onFolderChange", "onColorChange",
    "onSelection", "onContextMenu", "onDragDrop", "onPageNavigate", "onFolderCreated", "onFolderDeleted",
    "onTagCreated", "onTagDeleted", "onCollectionUpdate", "onWebhook", "onMcpCall", "onSchedule", "onFileWatch",
    "onExtensionCapture", "continuous"};

// The arguments come as code, message, subject, while the struct is filled as code, subject,
// message. The subject ties the issue to a parameter key such as "folder_id", or to a draft id for
// duplicate triggers; it stays empty when the issue concerns the draft as a whole.
AutomationCatalogIssue issue(std::string code, std::string message, std::optional<std::string> subject = {})
{
    return AutomationCatalogIssue{std::move(code), std::move(subject), std::move(message)};
}

// The limits merely describe the parameter to whoever reads the descriptor. Nothing here enforces
// them: actionFromValues and checkKeptAction test the range themselves, so a changed limit has to
// be changed there too.
CatalogParameterDescriptor parameter(std::string key, std::string kind, std::string label, bool required = true,
                                     std::optional<int64_t> min = {}, std::optional<int64_t> max = {})
{
    return CatalogParameterDescriptor{std::move(key), std::move(kind), std::move(label), required, min, max, {}};
}

// One row of the action table. The text fields are plain pointers, so they must point at storage
// that lasts as long as the table, as literals do.
struct ActionEntry {
    const char *key;
    const char *category;
    const char *label;
    // False keeps the action listed but makes actionFromValues refuse to build it, and
    // actionDescriptors adds a note and turns dry run off.
    bool available;
    const char *risk;
    const char *icon;
    std::vector<CatalogParameterDescriptor> parameters;
};

// Built once on first use, which C++ makes thread-safe for a local static, and not changed
// afterwards. That is why actionEntry can hand out pointers into it.
const std::vector<ActionEntry> &actionSpecs()
{
    static const std::vector<ActionEntry> entries = {
        {"core.asset.tag.add", "metadata", "Add tag", true, "low", "organization",
         {parameter("tag_name", "tagselector", "Tag")}},
        {"core.asset.tag.remove", "metadata", "Remove tag", true, "low", "organization",
         {parameter("tag_name", "tagselector", "Tag")}},
        {"core.asset.rating.set", "metadata", "Set rating", true, "low", "organization",
         {parameter("rating", "rating", "Rating", true, 1, 5)}},
        {"core.asset.color.set", "metadata", "Set colour", false, "low", "organization",
         {parameter("hex_code", "color", "Colour")}},
        {"core.asset.description.set", "metadata", "Set description", true, "low", "organization",
         {parameter("description", "multilinetext", "Description", false)}},
        {"core.asset.title.set", "metadata", "Set logical title", true, "low", "organization",
         {parameter("title", "text", "Title", false)}},
        {"core.asset.folder.add", "organization", "Add folder membership", true, "low", "organization",
         {parameter("folder_id", "folderselector", "Folder")}},
        {"core.asset.folder.remove", "organization", "Remove folder membership", true, "low", "organization",
         {parameter("folder_id", "folderselector", "Folder")}},
        {kTrashKey, "organization", "Move asset to trash", true, "high", "organization", {}},
        {kCapabilityKey, "integration", "Installed plugin capability", false, "medium", "integration", {}},
        {"legacy.asset.folder.move", "organization", "Move to folder", false, "medium", "organization",
         {parameter("folder_id", "folderselector", "Folder")}},
        {kUiPolicyKey, "ui", "Interface", false, "low", "ui", {}},
    };
    return entries;
}

// Compares by content, since one side is a std::string. Null means the key is not in the table,
// which callers report as unknown_action; an entry that is found may still be unavailable.
const ActionEntry *actionEntry(const std::string &key)
{
    for (const auto &s : actionSpecs())
        if (key == s.key)
            return &s;
    return nullptr;
}

bool isSchedule(RuleTrigger t) { return t == RuleTrigger::onSchedule; }
bool isContinuous(RuleTrigger t) { return t == RuleTrigger::continuous; }
// The single switch for which triggers work. Descriptors, draft building, projection and
// triggerRuns all ask here, but fits names the same two kinds on its own, so enabling another
// trigger means updating both.
bool triggerAvailable(RuleTrigger t) { return t == RuleTrigger::onImport || t == RuleTrigger::onSchedule; }

// Goes on past a matching key whose value is not text, unlike valueOf, which stops at the first
// match. With rating-like data {tag_name: 3, tag_name: "red"} this returns "red", while
// textOf(valueOf(...)) returns nothing.
std::optional<std::string> textValue(const std::vector<AutomationActionDraftValue> &values, const std::string &key)
{
    for (const auto &v : values)
        if (v.key == key)
            if (const auto *t = std::get_if<CatalogDraftValue_Text>(&v.value.value))
                return t->value;
    return std::nullopt;
}

// A template so that action and trigger values, which are separate types with the same key and
// value members, share one lookup. The pointer refers into the given vector and is valid while
// that vector is unchanged.
template<class V> const CatalogDraftValue *valueOf(const std::vector<V> &values, const std::string &key)
{
    for (const auto &v : values)
        if (v.key == key)
            return &v.value;
    return nullptr;
}

// Accepts null so it can wrap valueOf directly: a missing key and a value of another type both
// come out as empty, and the caller reports them alike.
std::optional<int64_t> integerOf(const CatalogDraftValue *v)
{
    if (!v)
        return std::nullopt;
    if (const auto *i = std::get_if<CatalogDraftValue_Integer>(&v->value))
        return i->value;
    return std::nullopt;
}

std::optional<std::string> textOf(const CatalogDraftValue *v)
{
    if (!v)
        return std::nullopt;
    if (const auto *t = std::get_if<CatalogDraftValue_Text>(&v->value))
        return t->value;
    return std::nullopt;
}

AutomationActionDraftValue actionText(std::string key, std::string value)
{
    return AutomationActionDraftValue{std::move(key), CatalogDraftValue{CatalogDraftValue_Text{std::move(value)}}};
}

AutomationTriggerDraftValue triggerText(std::string key, std::string value)
{
    return AutomationTriggerDraftValue{std::move(key), CatalogDraftValue{CatalogDraftValue_Text{std::move(value)}}};
}

AutomationTriggerDraftValue triggerInteger(std::string key, int64_t value)
{
    return AutomationTriggerDraftValue{std::move(key), CatalogDraftValue{CatalogDraftValue_Integer{value}}};
}

// The inverse of originOfText. The two must agree on the spelling, or a projected trigger could
// not be built again. Any value besides the two named ones is written as "any_event".
const char *originText(AutomationTriggerOriginPolicy p)
{
    switch (p) {
    case AutomationTriggerOriginPolicy::rootEventOnly:
        return "root_event_only";
    case AutomationTriggerOriginPolicy::automationDerivedOnly:
        return "automation_derived_only";
    default:
        return "any_event";
    }
}

std::optional<AutomationTriggerOriginPolicy> originOfText(const std::string &t)
{
    if (t == "any_event")
        return AutomationTriggerOriginPolicy::anyEvent;
    if (t == "root_event_only")
        return AutomationTriggerOriginPolicy::rootEventOnly;
    if (t == "automation_derived_only")
        return AutomationTriggerOriginPolicy::automationDerivedOnly;
    return std::nullopt;
}

// An unknown word gives empty instead of a default, so the caller can report it. The default
// "skip" for a missing value is applied in triggerFromDraft before this is called.
std::optional<AutomationScheduleMisfirePolicy> misfireOfText(const std::string &t)
{
    if (t == "skip")
        return AutomationScheduleMisfirePolicy::skip;
    if (t == "run_once")
        return AutomationScheduleMisfirePolicy::runOnce;
    return std::nullopt;
}

bool takesOriginPolicy(RuleTrigger t) { return !isSchedule(t) && !isContinuous(t); }

// The folder a folder action names: it must exist and not be locked away.
void checkFolder(Library *lib, const std::string &folderId, std::vector<AutomationCatalogIssue> &issues)
{
    // Tested before the library, so a draft with no folder chosen is reported even when there is
    // no library to look in.
    if (folderId.empty()) {
        issues.push_back(issue("folder_required", "Choose a folder.", "folder_id"));
        return;
    }
    // Without a library neither existence nor locking can be looked up, so any non-empty id
    // passes. A caller that needs those two checks must supply the library.
    if (!lib)
        return;
    const auto hidden = hiddenFolderIds(*lib);
    // Existence comes first, so one folder yields at most one issue and a deleted folder is
    // reported as folder_unknown, not folder_locked.
    if (!folderProtection(*lib, folderId).exists)
        issues.push_back(issue("folder_unknown", "The folder no longer exists.", "folder_id"));
    else if (std::find(hidden.begin(), hidden.end(), folderId) != hidden.end())
        issues.push_back(issue("folder_locked", "The folder is locked.", "folder_id"));
}

// Builds a core action from a draft's values, or says why it cannot.
std::optional<RuleAction> actionFromValues(Library *lib, const AutomationActionDraft &draft,
                                           std::vector<AutomationCatalogIssue> &issues)
{
    const std::string &key = draft.actionKey;
    const ActionEntry *entry = actionEntry(key);
    if (!entry) {
        issues.push_back(issue("unknown_action", "This action is not known: " + key));
        return std::nullopt;
    }
    // Stops the listed but unavailable keys, which have no branch below. A row switched to
    // available needs a branch as well: without one the function would return empty with no issue
    // to explain it.
    if (!entry->available) {
        issues.push_back(issue("action_unavailable", "This action is not available."));
        return std::nullopt;
    }
    auto tagName = [&]() -> std::optional<std::string> {
        const auto name = textValue(draft.values, "tag_name");
        std::string trimmed = name.value_or("");
        // Trims both ends: "  red \n" becomes "red \n" and then "red". For a blank string the
        // first search gives npos and erases everything; the second also gives npos, and npos + 1
        // wraps to 0, so erase(0) on the empty string does nothing.
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        if (trimmed.empty()) {
            issues.push_back(issue("tag_required", "Enter a tag.", "tag_name"));
            return std::nullopt;
        }
        return trimmed;
    };
    auto folderId = [&]() -> std::optional<std::string> {
        const std::string id = textValue(draft.values, "folder_id").value_or("");
        // checkFolder reports through the list and has no return value, so success is read from
        // the list not having grown. Comparing with the earlier size, not with zero, keeps issues
        // the caller already held from counting against this folder.
        const size_t before = issues.size();
        checkFolder(lib, id, issues);
        return issues.size() == before ? std::optional<std::string>(id) : std::nullopt;
    };
    if (key == "core.asset.tag.add") {
        if (auto n = tagName())
            return RuleAction{RuleAction_AddTag{*n}};
    } else if (key == "core.asset.tag.remove") {
        if (auto n = tagName())
            return RuleAction{RuleAction_RemoveTag{*n}};
    } else if (key == "core.asset.rating.set") {
        const auto rating = integerOf(valueOf(draft.values, "rating"));
        // A missing rating and one that is not an integer fail here too, with the same issue.
        // Passing the test also guarantees that the narrowing to int32_t loses nothing.
        if (!rating || *rating < 1 || *rating > 5)
            issues.push_back(issue("rating_out_of_range", "The rating must be between 1 and 5.", "rating"));
        else
            return RuleAction{RuleAction_SetRating{int32_t(*rating)}};
    } else if (key == "core.asset.description.set") {
        // A missing description becomes an empty string instead of an issue, in line with the
        // parameter being marked as not required. The title below works the same way.
        return RuleAction{RuleAction_SetDescription{textValue(draft.values, "description").value_or("")}};
    } else if (key == "core.asset.title.set") {
        return RuleAction{RuleAction_SetTitle{textValue(draft.values, "title").value_or("")}};
    } else if (key == "core.asset.folder.add") {
        if (auto id = folderId())
            return RuleAction{RuleAction_CopyToFolder{*id}};
    } else if (key == "core.asset.folder.remove") {
        if (auto id = folderId())
            return RuleAction{RuleAction_RemoveFromFolderMembership{*id}};
    } else if (key == kTrashKey) {
        return RuleAction{RuleAction_TrashAsset{}};
    }
    // Reached by the branches above that recorded an issue instead of returning an action.
    return std::nullopt;
}

// What a kept action (one the catalogue does not rebuild from values) is checked for.
void checkKeptAction(Library *lib, const RuleAction &action, std::vector<AutomationCatalogIssue> &issues)
{
    // Overload picks the lambda for the exact action type, and the generic one at the end lets
    // every other type pass unchecked. A new action with a folder or a range needs its own lambda
    // here, or readiness will not see a bad value in it.
    std::visit(Overload{[&](const RuleAction_AddTag &a) {
                            if (a.tagName.empty())
                                issues.push_back(issue("tag_required", "Enter a tag.", "tag_name"));
                        },
                        [&](const RuleAction_RemoveTag &a) {
                            if (a.tagName.empty())
                                issues.push_back(issue("tag_required", "Enter a tag.", "tag_name"));
                        },
                        [&](const RuleAction_SetRating &a) {
                            if (a.rating < 1 || a.rating > 5)
                                issues.push_back(issue("rating_out_of_range", "The rating must be between 1 and 5.", "rating"));
                        },
                        [&](const RuleAction_CopyToFolder &a) { checkFolder(lib, a.folderId, issues); },
                        [&](const RuleAction_RemoveFromFolderMembership &a) { checkFolder(lib, a.folderId, issues); },
                        [](const auto &) {}},
               action.value);
}

// Rebuilds a trigger from its key and values, or adds issues and returns empty. The stored trigger
// handed back for an unsupported draft skips all checks below, including the one for an id.
std::optional<AutomationConfiguredTrigger> triggerFromDraft(const AutomationTriggerDraft &draft,
                                                            std::vector<AutomationCatalogIssue> &issues)
{
    // A trigger the catalogue cannot edit goes back as it was stored.
    if (!draft.supported && draft.trigger)
        return draft.trigger;
    // From here on the draft's key and values decide; a stored trigger inside a supported draft is
    // ignored, so edits to the values take effect.
    const auto kind = triggerOfKey(draft.triggerKey);
    if (!kind) {
        issues.push_back(issue("unknown_trigger", "This trigger is not known: " + draft.triggerKey));
        return std::nullopt;
    }
    if (!triggerAvailable(*kind)) {
        issues.push_back(issue("trigger_unavailable", "This trigger is not available."));
        return std::nullopt;
    }
    AutomationConfiguredTrigger out;
    out.id = draft.draftId;
    out.trigger = *kind;
    if (isSchedule(*kind)) {
        const auto interval = integerOf(valueOf(draft.values, "interval_minutes"));
        const auto anchor = integerOf(valueOf(draft.values, "anchor_utc_millis"));
        const std::string misfireText = textOf(valueOf(draft.values, "misfire_policy")).value_or("skip");
        const auto misfire = misfireOfText(misfireText);
        // Remembers the count so that the three schedule checks can all run before giving up. An
        // interval of 0 with no anchor yields two issues in one pass.
        const size_t before = issues.size();
        if (!interval || *interval < 1 || *interval > kMaxIntervalMinutes)
            issues.push_back(issue("interval_out_of_range", "The interval must be between 1 minute and 365 days.",
                                   "interval_minutes"));
        // Zero counts as not chosen, the same rule that triggerRuns and readiness apply to stored
        // schedules.
        if (!anchor || *anchor == 0)
            issues.push_back(issue("anchor_required", "Choose when the schedule starts.", "anchor_utc_millis"));
        if (!misfire)
            issues.push_back(issue("unknown_misfire_policy", "This catch-up choice is not known: " + misfireText,
                                   "misfire_policy"));
        if (issues.size() != before)
            return std::nullopt;
        // The dereferences and the cast to uint32_t rely on the checks above having returned early
        // for an absent or out-of-range value.
        out.configuration.value =
            AutomationTriggerConfiguration_IntervalSchedule{uint32_t(*interval), *anchor, *misfire};
    } else if (isContinuous(*kind)) {
        out.configuration.value = AutomationTriggerConfiguration_Continuous{};
    } else {
        // A missing policy means any event; a policy that is present but misspelt is an issue, so
        // a bad choice is not silently widened to all events.
        const std::string originText = textOf(valueOf(draft.values, "origin_policy")).value_or("any_event");
        const auto origin = originOfText(originText);
        if (!origin) {
            issues.push_back(issue("unknown_origin_policy", "This origin choice is not known: " + originText, "origin_policy"));
            return std::nullopt;
        }
        out.configuration.value = AutomationTriggerConfiguration_Event{*origin};
    }
    // Tested last, so a missing id is reported once the rest of the trigger is valid. The id has
    // to be there because buildTriggerSet uses it to find duplicates.
    if (out.id.empty()) {
        issues.push_back(issue("trigger_id_required", "The trigger has no id."));
        return std::nullopt;
    }
    return out;
}

// Which triggers an action can go with: assets needs an import or a schedule, view needs the
// onView trigger. The sets do not overlap, so an interface action and an asset action cannot both
// fit the same trigger.
enum class Fit { assets, view };

Fit fitOfKey(const std::string &key) { return key == kUiPolicyKey ? Fit::view : Fit::assets; }

bool fits(Fit fit, RuleTrigger t)
{
    return fit == Fit::view ? t == RuleTrigger::onView : (t == RuleTrigger::onImport || t == RuleTrigger::onSchedule);
}

} // namespace

// Does no range check: the trigger must be one of the values the name table covers, as the value
// is used directly as an index.
std::string triggerKey(RuleTrigger trigger)
{
    return std::string("core.trigger.") + kTriggerNames[size_t(trigger)];
}

// The inverse of triggerKey. The position of the matching name becomes the enum value, so
// "core.trigger.onView" gives RuleTrigger(3). Case and prefix must match exactly.
std::optional<RuleTrigger> triggerOfKey(const std::string &key)
{
    for (size_t i = 0; i < kTriggerNames.size(); ++i)
        if (key == std::string("core.trigger.") + kTriggerNames[i])
            return RuleTrigger(int32_t(i));
    return std::nullopt;
}

// Copies the table into descriptors in table order. Unavailable actions are included with a note,
// so a caller can show them as disabled.
std::vector<AutomationActionDescriptor> actionDescriptors()
{
    std::vector<AutomationActionDescriptor> out;
    for (const auto &s : actionSpecs()) {
        AutomationActionDescriptor d;
        d.key = s.key;
        d.category = s.category;
        d.infoTextA = s.label;
        d.available = s.available;
        if (!s.available)
            d.infoNoteA = std::string("not_supported_by_engine");
        d.risk = s.risk;
        // Must agree with needsApproval, which makes the same decision from the stored action type
        // when readiness is worked out.
        d.approvalRequired = d.key == kTrashKey;
        d.supportsDryRun = s.available;
        d.infoFlag = d.key != kCapabilityKey; // offered among the core actions
        d.icon = std::string(s.icon);
        d.parameters = s.parameters;
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<AutomationTriggerDescriptor> triggerDescriptors()
{
    std::vector<AutomationTriggerDescriptor> out;
    for (size_t i = 0; i < kTriggerNames.size(); ++i) {
        const auto t = RuleTrigger(int32_t(i));
        AutomationTriggerDescriptor d;
        d.key = triggerKey(t);
        d.trigger = t;
        // A trigger that is neither a schedule nor continuous counts as an event. The same split
        // decides the value keys and the three flags below, so exactly one of those flags is set
        // per trigger.
        d.group = isSchedule(t) ? "schedule" : isContinuous(t) ? "continuous" : "event";
        d.available = triggerAvailable(t);
        if (!d.available)
            d.infoNoteA = std::string("not_supported_by_engine");
        d.infoTextB = kTriggerNames[i];
        // These keys are the ones triggerFromDraft reads and projectTrigger writes; a renamed key
        // has to change in all three places. A continuous trigger has no values, so its list stays
        // empty.
        if (isSchedule(t))
            d.infoList = {"interval_minutes", "anchor_utc_millis", "misfire_policy"};
        else if (takesOriginPolicy(t))
            d.infoList = {"origin_policy"};
        d.infoFlagA = !isSchedule(t) && !isContinuous(t);
        d.infoFlagB = isSchedule(t);
        d.infoFlagC = isContinuous(t);
        d.takesOriginPolicy = takesOriginPolicy(t);
        d.infoTextC = "";
        d.icon = std::string(isSchedule(t) ? "schedule" : isContinuous(t) ? "sync" : t == RuleTrigger::onView ? "ui" : "organization");
        out.push_back(std::move(d));
    }
    return out;
}

// Several action types can share a key, so the key alone does not identify the type: both ways of
// adding a tag give "core.asset.tag.add". Types not named here fall to the generic lambda and get
// the interface key, so a new asset action must be added explicitly.
std::string actionKey(const RuleAction &action)
{
    return std::visit(Overload{[](const RuleAction_AddTag &) { return std::string("core.asset.tag.add"); },
                               [](const RuleAction_AddTagWithGroup &) { return std::string("core.asset.tag.add"); },
                               [](const RuleAction_RemoveTag &) { return std::string("core.asset.tag.remove"); },
                               [](const RuleAction_SetRating &) { return std::string("core.asset.rating.set"); },
                               [](const RuleAction_SetColor &) { return std::string("core.asset.color.set"); },
                               [](const RuleAction_SetDescription &) { return std::string("core.asset.description.set"); },
                               [](const RuleAction_SetTitle &) { return std::string("core.asset.title.set"); },
                               [](const RuleAction_CopyToFolder &) { return std::string("core.asset.folder.add"); },
                               [](const RuleAction_RemoveFromFolderMembership &) {
                                   return std::string("core.asset.folder.remove");
                               },
                               [](const RuleAction_TrashAsset &) { return std::string(kTrashKey); },
                               [](const RuleAction_InvokeInstalledCapability &) { return std::string(kCapabilityKey); },
                               [](const RuleAction_MoveToFolder &) { return std::string("legacy.asset.folder.move"); },
                               [](const auto &) { return std::string(kUiPolicyKey); }},
                      action.value);
}

bool isUiPolicy(const RuleAction &action)
{
    return std::visit(Overload{[](const RuleAction_ShowField &) { return true; }, [](const RuleAction_HideField &) { return true; },
                               [](const RuleAction_ShowPanel &) { return true; }, [](const RuleAction_HidePanel &) { return true; },
                               [](const RuleAction_ShowButton &) { return true; }, [](const RuleAction_HideButton &) { return true; },
                               [](const RuleAction_ShowNotification &) { return true; },
                               [](const RuleAction_NavigateTo &) { return true; },
                               [](const RuleAction_SetLayoutMode &) { return true; }, [](const auto &) { return false; }},
                      action.value);
}

// Lists the types that count as runnable, and any other is refused by default. It speaks of stored
// actions, not of what a draft can build: ShowNotification runs, although its catalogue key is
// marked unavailable. Plug-in capabilities are absent because readiness judges them by their
// standing.
bool actionRuns(const RuleAction &action)
{
    return std::visit(Overload{[](const RuleAction_AddTag &) { return true; },
                               [](const RuleAction_AddTagWithGroup &) { return true; },
                               [](const RuleAction_RemoveTag &) { return true; },
                               [](const RuleAction_SetRating &) { return true; },
                               [](const RuleAction_SetDescription &) { return true; },
                               [](const RuleAction_SetTitle &) { return true; },
                               [](const RuleAction_CopyToFolder &) { return true; },
                               [](const RuleAction_RemoveFromFolderMembership &) { return true; },
                               [](const RuleAction_TrashAsset &) { return true; },
                               [](const RuleAction_ShowNotification &) { return true; },
                               [](const RuleAction_NavigateTo &) { return true; }, [](const auto &) { return false; }},
                      action.value);
}

// Checks that the kind and the configuration belong together. An onSchedule trigger with an event
// configuration passes the first test, skips the interval branch and ends as false, since the last
// line accepts onImport alone.
bool triggerRuns(const AutomationConfiguredTrigger &trigger)
{
    if (!triggerAvailable(trigger.trigger))
        return false;
    if (const auto *s = std::get_if<AutomationTriggerConfiguration_IntervalSchedule>(&trigger.configuration.value))
        return trigger.trigger == RuleTrigger::onSchedule && s->intervalMinutes >= 1 &&
               s->intervalMinutes <= kMaxIntervalMinutes && s->anchorUtcMillis != 0;
    return trigger.trigger == RuleTrigger::onImport;
}

// One trash action is enough to make the whole rule wait for approval, whatever its other actions
// are.
bool needsApproval(const AutomationRule &rule)
{
    return std::any_of(rule.actions.begin(), rule.actions.end(),
                       [](const RuleAction &a) { return std::holds_alternative<RuleAction_TrashAsset>(a.value); });
}

// Turns a stored action into a draft in one of three forms: values to edit, a kept action that is
// still supported, or a kept action marked unsupported. buildAction tells them apart by whether
// d.action is set, so a type projected as values must leave it empty.
AutomationActionDraft projectAction(const RuleAction &action)
{
    AutomationActionDraft d;
    d.actionKey = actionKey(action);
    d.supported = true;
    std::visit(Overload{[&](const RuleAction_AddTag &a) { d.values = {actionText("tag_name", a.tagName)}; },
                        [&](const RuleAction_RemoveTag &a) { d.values = {actionText("tag_name", a.tagName)}; },
                        [&](const RuleAction_SetRating &a) {
                            d.values = {AutomationActionDraftValue{"rating", CatalogDraftValue{CatalogDraftValue_Integer{a.rating}}}};
                        },
                        [&](const RuleAction_SetDescription &a) { d.values = {actionText("description", a.description)}; },
                        [&](const RuleAction_SetTitle &a) { d.values = {actionText("title", a.title)}; },
                        [&](const RuleAction_CopyToFolder &a) { d.values = {actionText("folder_id", a.folderId)}; },
                        [&](const RuleAction_RemoveFromFolderMembership &a) {
                            d.values = {actionText("folder_id", a.folderId)};
                        },
                        [&](const RuleAction_TrashAsset &) {},
                        // A plug-in capability keeps its identity in the action; the rest are
                        // older kinds the catalogue keeps as they are.
                        [&](const RuleAction_InvokeInstalledCapability &) { d.action = action; },
                        [&](const auto &) {
                            // AddTagWithGroup ends here although it shares its key with AddTag.
                            // Keeping the whole action means saving returns it as it was, instead
                            // of rebuilding it as a plain AddTag from the key.
                            d.supported = false;
                            d.action = action;
                        }},
               action.value);
    return d;
}

AutomationTriggerDraft projectTrigger(const AutomationConfiguredTrigger &trigger)
{
    AutomationTriggerDraft d;
    d.draftId = trigger.id;
    d.triggerKey = triggerKey(trigger.trigger);
    d.supported = triggerAvailable(trigger.trigger);
    // Kept for supported triggers too, unlike the action in projectAction. Here the supported
    // flag, not the presence of the stored trigger, decides whether triggerFromDraft rebuilds it
    // or hands it back.
    d.trigger = trigger;
    std::visit(Overload{[&](const AutomationTriggerConfiguration_Event &e) {
                            if (takesOriginPolicy(trigger.trigger))
                                d.values = {triggerText("origin_policy", originText(e.originPolicy))};
                        },
                        [&](const AutomationTriggerConfiguration_IntervalSchedule &s) {
                            d.values = {triggerInteger("interval_minutes", s.intervalMinutes),
                                        triggerInteger("anchor_utc_millis", s.anchorUtcMillis),
                                        triggerText("misfire_policy",
                                                    s.misfirePolicy == AutomationScheduleMisfirePolicy::runOnce ? "run_once" : "skip")};
                        },
                        [](const AutomationTriggerConfiguration_Continuous &) {}},
               trigger.configuration.value);
    // A configuration that does not match its kind cannot be edited either.
    if (isSchedule(trigger.trigger) != std::holds_alternative<AutomationTriggerConfiguration_IntervalSchedule>(trigger.configuration.value))
        d.supported = false;
    return d;
}

// Follows the same two paths as buildAction, so a draft that validates without issues also builds.
// The two have to be changed together.
std::vector<AutomationCatalogIssue> validateActionDraft(Library *lib, const AutomationActionDraft &draft)
{
    std::vector<AutomationCatalogIssue> issues;
    // A kept action takes precedence over the key and values. If it is unsupported it passes
    // without checks, so an older rule can still be saved around it.
    if (draft.action) {
        if (draft.supported)
            checkKeptAction(lib, *draft.action, issues);
        return issues;
    }
    actionFromValues(lib, draft, issues);
    return issues;
}

AutomationActionBuildResult buildAction(Library *lib, const AutomationActionDraft &draft)
{
    AutomationActionBuildResult out;
    if (draft.action) {
        if (draft.supported)
            checkKeptAction(lib, *draft.action, out.issues);
        // An action is handed out only when the issue list is empty, so callers can rely on having
        // either an action or a reason.
        if (out.issues.empty())
            out.action = draft.action;
        return out;
    }
    out.action = actionFromValues(lib, draft, out.issues);
    if (!out.issues.empty())
        out.action.reset();
    return out;
}

std::vector<AutomationCatalogIssue> validateTriggerDraft(const AutomationTriggerDraft &draft)
{
    std::vector<AutomationCatalogIssue> issues;
    triggerFromDraft(draft, issues);
    return issues;
}

std::vector<AutomationCatalogIssue> validateTriggerSet(const std::vector<AutomationTriggerDraft> &drafts)
{
    return buildTriggerSet(drafts).issues;
}

// All or nothing: every draft is examined so that all problems show at once, but one issue
// anywhere leaves out.triggers unset. An empty list is an issue in itself, because a rule needs
// something to start it.
AutomationTriggerSetBuildResult buildTriggerSet(const std::vector<AutomationTriggerDraft> &drafts)
{
    AutomationTriggerSetBuildResult out;
    if (drafts.empty()) {
        out.issues.push_back(issue("trigger_set_empty", "Add a trigger."));
        return out;
    }
    std::vector<AutomationConfiguredTrigger> triggers;
    for (const auto &d : drafts) {
        if (auto t = triggerFromDraft(d, out.issues)) {
            // Compares with the triggers accepted so far, including stored ones that were handed
            // back. A duplicate is still added to the list, which is harmless because its issue
            // keeps the list from being returned. Three triggers with one id give two issues.
            const bool duplicate = std::any_of(triggers.begin(), triggers.end(), [&](const auto &o) { return o.id == t->id; });
            if (duplicate)
                out.issues.push_back(issue("trigger_id_duplicate", "Two triggers share one id.", d.draftId));
            triggers.push_back(std::move(*t));
        }
    }
    if (out.issues.empty())
        out.triggers = std::move(triggers);
    return out;
}

// Every trigger has to fit the action, and the first one that does not decides the reason. With no
// triggers yet the answer is compatible, so actions can be chosen before triggers. Availability is
// not looked at here.
AutomationActionCompatibility compatibility(const std::vector<AutomationTriggerDraft> &triggers, const std::string &key)
{
    if (!actionEntry(key))
        return {false, std::string("unknown_action")};
    const Fit fit = fitOfKey(key);
    for (const auto &d : triggers) {
        // For an unsupported draft the stored trigger is what will be saved, so its kind counts;
        // otherwise the key does, as in triggerFromDraft.
        std::optional<RuleTrigger> kind = d.trigger && !d.supported ? std::optional(d.trigger->trigger) : triggerOfKey(d.triggerKey);
        if (!kind)
            return {false, std::string("unknown_trigger")};
        if (!fits(fit, *kind))
            return {false, std::string("trigger_mismatch")};
    }
    return {true, std::nullopt};
}

namespace {
// Guards g_capabilityCheck, which may be replaced on one thread while readiness reads it on
// another.
std::mutex g_capabilityMutex;
CapabilityCheck g_capabilityCheck;
} // namespace

// Replaces the check used by later readiness calls. A call that has already copied the old
// function finishes with that one, so whatever the old function refers to must outlive such calls.
// An empty function makes every capability count as missing.
void setCapabilityCheck(CapabilityCheck check)
{
    std::lock_guard lock(g_capabilityMutex);
    g_capabilityCheck = std::move(check);
}

// Tests run from the most serious finding to the least, and the first that applies is returned:
// invalid, provider_missing, unavailable, awaiting_permission, ready. The approved flag matters
// just for rules that would otherwise be ready, so approval is not asked for a rule that cannot
// run.
std::string readiness(Library &lib, const AutomationRule &rule, bool approved)
{
    // Has to come first: the all_of tests further down are true for an empty list, so a rule
    // without triggers or actions could otherwise pass as ready.
    if (rule.triggers.empty() || rule.actions.empty())
        return "invalid";
    std::vector<AutomationCatalogIssue> issues;
    for (const auto &a : rule.actions)
        checkKeptAction(&lib, a, issues);
    for (const auto &t : rule.triggers)
        if (t.trigger == RuleTrigger::onSchedule)
            if (const auto *s = std::get_if<AutomationTriggerConfiguration_IntervalSchedule>(&t.configuration.value))
                if (s->intervalMinutes < 1 || s->intervalMinutes > kMaxIntervalMinutes || s->anchorUtcMillis == 0)
                    issues.push_back(issue("interval_out_of_range", ""));
    if (!issues.empty())
        return "invalid";
    bool capabilityDisabled = false;
    for (const auto &a : rule.actions) {
        const auto *c = std::get_if<RuleAction_InvokeInstalledCapability>(&a.value);
        if (!c)
            continue;
        // The function is copied under the lock and called after releasing it. Calling it while
        // holding the mutex would block setCapabilityCheck for as long as it runs, and deadlock if
        // the check itself called that function.
        CapabilityCheck check;
        {
            std::lock_guard lock(g_capabilityMutex);
            check = g_capabilityCheck;
        }
        const CapabilityStanding standing = check ? check(lib, *c) : CapabilityStanding::missing;
        if (standing == CapabilityStanding::missing)
            return "provider_missing";
        // A disabled capability is noted and the loop goes on, because a later missing one
        // outranks it: disabled followed by missing gives "provider_missing", not "unavailable".
        capabilityDisabled = capabilityDisabled || standing == CapabilityStanding::disabled;
    }
    if (capabilityDisabled)
        return "unavailable";
    // Field visibility on view is the client's to apply: such a rule is ready as it is.
    const bool onView = std::all_of(rule.triggers.begin(), rule.triggers.end(),
                                    [](const auto &t) { return t.trigger == RuleTrigger::onView; });
    const bool fieldPolicy = std::all_of(rule.actions.begin(), rule.actions.end(), [](const RuleAction &a) {
        return std::holds_alternative<RuleAction_ShowField>(a.value) || std::holds_alternative<RuleAction_HideField>(a.value);
    });
    // Must precede the run tests below: neither the onView trigger nor the field actions count as
    // runnable there, so such a rule would come out as "unavailable".
    if (onView && fieldPolicy)
        return "ready";
    const bool actionsRun = std::all_of(rule.actions.begin(), rule.actions.end(), [](const RuleAction &a) {
        return actionRuns(a) || std::holds_alternative<RuleAction_InvokeInstalledCapability>(a.value);
    });
    // One working trigger is enough, while every action has to be able to run. A rule with
    // onImport and onWebhook can therefore be ready, but one unsupported action makes the whole
    // rule unavailable.
    const bool started = std::any_of(rule.triggers.begin(), rule.triggers.end(), triggerRuns);
    if (!actionsRun || !started)
        return "unavailable";
    if (needsApproval(rule) && !approved)
        return "awaiting_permission";
    return "ready";
}

} // namespace qe::automation
