/*
 * Runs automation rules over the assets they match and records the outcome in the rule's history.
 * Runs by hand, import runs and scheduled firings all go through runRule, which first checks that
 * the rule may run, then finds its assets, then applies the actions run by run, and finally writes
 * receipts and history. When a shared write throws, the action is repeated one asset at a time so
 * that the failure lands on single assets. The scheduler claims a firing before running it and
 * stores its final status afterwards. Clock and run size are process-wide and guarded by one
 * mutex, so tests can replace them.
 */
#include "modules/automation_runner.h"

#include "core/events.h"
#include "core/failure.h"
#include "core/util.h"
#include "engine_types_events.h"
#include "import/asset_encryption.h"
#include "modules/plugin_registry.h"
#include "store/asset_edit.h"
#include "store/asset_store.h"
#include "store/automation_catalog.h"
#include "store/folder_store.h"
#include "store/plugin_store.h"
#include "store/tag_store.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace qe::automation {
namespace {

// Assets are acted on in runs of this many, each action one store write for the run; a
// cancelled firing stops between runs.
constexpr size_t kChunk = 500;

// Guards the three variables below. The mutex is not recursive, so nothing called while it is held
// may come back to now() or to either test setter.
std::mutex g_clockMutex;
std::function<int64_t()> g_clock;
size_t g_chunk = kChunk;
std::function<void()> g_between;

// The tag an action names, made when the library has none of that name.
std::string tagNamed(Library &lib, const std::string &name)
{
    // An existing tag is reused by name, so applying the same action to several runs of assets, or
    // again one asset at a time after a failure, does not ask for a second tag once the first is
    // stored.
    if (auto id = findTagIdByName(lib, name))
        return *id;
    Tag t;
    t.id = uuidV4();
    t.name = name;
    t.createdAt = nowIso();
    return createTag(lib, t, {}, {});
}

// The rule id travels inside the JSON payload, while action, message, route and asset id are
// fields of the event itself.
void postUiSignal(Library &lib, const std::string &action, const std::string &message, const std::string &route,
                  const std::string &assetId, const std::string &ruleId)
{
    nlohmann::json payload{{"rule_id", ruleId}};
    Events::instance().broadcast(EngineEvent{EngineEvent_Ui_signal{lib.id(), action, message, route, assetId, payload.dump()}});
}

// Carries out one action on a run of assets in one write.
void apply(Library &lib, const RuleAction &action, const std::vector<std::string> &ids, const std::string &ruleId,
           bool &signalled)
{
    // Needs a non-empty `ids`, since the two signal actions take ids.front(); runRule leaves its
    // action loop before calling with an empty list. An exception thrown here is how a failed
    // write is reported, and the caller may then call again for each asset alone.
    std::visit(Overload{[&](const RuleAction_AddTag &a) { assignTag(lib, ids, tagNamed(lib, a.tagName), "General"); },
                        [&](const RuleAction_AddTagWithGroup &a) { assignTag(lib, ids, tagNamed(lib, a.name), a.group); },
                        [&](const RuleAction_RemoveTag &a) {
                            // Unlike adding, removing never creates the tag: a name the library
                            // does not know leaves the assets as they are and counts as success.
                            if (auto id = findTagIdByName(lib, a.tagName))
                                unassignTag(lib, ids, *id);
                        },
                        [&](const RuleAction_SetRating &a) {
                            // Checked before the cast, because a value such as 257 would wrap to 1
                            // in uint8_t and pass as a valid rating. A rating of 7 throws for the
                            // whole run and again for each asset, so each asset ends up listed
                            // with this message.
                            if (a.rating < 1 || a.rating > 5)
                                throw Failure("The rating must be between 1 and 5");
                            setAssetRating(lib, ids, uint8_t(a.rating));
                        },
                        [&](const RuleAction_SetDescription &a) {
                            lib.db().transaction([&] {
                                // Texts are set asset by asset, so the transaction around the loop
                                // is what makes them one write. An empty description is handed on
                                // as nullopt, not as an empty string.
                                for (const auto &id : ids)
                                    setAssetText(lib, id, AssetTextField::Description,
                                                 a.description.empty() ? std::nullopt : std::optional(a.description));
                            });
                        },
                        [&](const RuleAction_SetTitle &a) {
                            lib.db().transaction([&] {
                                for (const auto &id : ids)
                                    setAssetText(lib, id, AssetTextField::Title,
                                                 a.title.empty() ? std::nullopt : std::optional(a.title));
                            });
                        },
                        [&](const RuleAction_CopyToFolder &a) {
                            changeMembershipSealing(lib, ids, a.folderId, [&] { addAssetsToFolder(lib, ids, a.folderId); });
                        },
                        [&](const RuleAction_RemoveFromFolderMembership &a) { removeAssetsFromFolder(lib, ids, a.folderId); },
                        [&](const RuleAction_TrashAsset &) { trashAssets(lib, ids); },
                        [&](const RuleAction_ShowNotification &a) {
                            // std::exchange returns the old flag and sets it, so a rule run posts
                            // one signal however many runs of assets it has. The flag is shared
                            // with navigateTo: in a rule with both actions, the one reached first
                            // is posted and the other stays silent.
                            if (!std::exchange(signalled, true))
                                postUiSignal(lib, "showNotification", a.message, "", ids.front(), ruleId);
                        },
                        [&](const RuleAction_NavigateTo &a) {
                            if (!std::exchange(signalled, true))
                                postUiSignal(lib, "navigateTo", "", a.route, ids.front(), ruleId);
                        },
                        // Field, panel and button policies are the client's to apply when it shows an asset.
                        [](const auto &) {}},
               action.value);
}

// Null for any other kind of action. The pointer looks into the action's own variant, so it is
// valid only while that action lives and is not reassigned.
const RuleAction_InvokeInstalledCapability *capabilityOf(const RuleAction &a) { return std::get_if<RuleAction_InvokeInstalledCapability>(&a.value); }

plugins::Capability capabilityKey(const RuleAction_InvokeInstalledCapability &a)
{
    return {{a.pluginId, a.packageVersion, a.packageDigest}, a.providerId, a.capabilityId, a.contributionId};
}

// Evaluates an installed capability's tag proposal over `ids`: a receipt per asset, the tag put
// on only in a real run and only with the permission to write metadata.
void runCapability(Library &lib, const RuleAction_InvokeInstalledCapability &action, const plugins::ResolvedCapability &resolved,
                   const std::vector<std::string> &ids, bool preview, const std::string &correlationId, std::vector<std::string> &receipts)
{
    const auto has = [&](const char *p) { return std::find(resolved.granted.begin(), resolved.granted.end(), p) != resolved.granted.end(); };
    const bool mayRead = has(plugins::kReadMetadata);
    const bool mayWrite = has(plugins::kWriteMetadata);
    const plugins::Contribution &c = *resolved.contribution;
    // Assets to tag are gathered here and written together after the loop, and the receipts wait
    // in `pending` until that write has returned.
    std::vector<std::string> tagged;
    std::vector<nlohmann::json> pending;
    for (const auto &id : ids) {
        nlohmann::json r{{"asset_id", id}, {"correlation_id", correlationId}, {"plugin_id", action.pluginId},
                         {"package_version", action.packageVersion}, {"provider_id", action.providerId},
                         {"capability_id", action.capabilityId}, {"component_digest", c.componentDigest},
                         {"plugin_display_name", c.displayName}, {"provenance_runtime", "declarative_tag_proposal"},
                         {"provenance_component", c.contributionId}, {"deterministic", true}, {"dry_run", preview}};
        // Without read permission the asset is not even looked up, so permission_denied is
        // reported whether or not the asset exists.
        const auto asset = mayRead ? findAssetRecord(lib, id) : std::nullopt;
        if (!mayRead) {
            r["runtime_status"] = "permission_denied";
        } else if (!asset) {
            r["runtime_status"] = "asset_missing";
        } else {
            // The contribution sees tag names flattened across groups. In a real run the record is
            // read after the rule's earlier actions were applied, so tags they put on are part of
            // the input.
            std::vector<std::string> tags;
            for (const auto &[group, list] : asset->groupedTags)
                for (const auto &t : list)
                    tags.push_back(t.name);
            // "completed" means the evaluation ran, not that it proposed something: a receipt
            // without change_kind is an asset for which the contribution had no proposal.
            r["runtime_status"] = "completed";
            if (plugins::proposes(c, asset->title.value_or(""), asset->description.value_or(""), asset->mimeType, tags)) {
                r["change_kind"] = "add_tag";
                r["proposed_tag"] = c.tag;
                r["explanation"] = c.explanation;
                // A preview reports dry_run even where write permission is lacking. The
                // "succeeded" of a real run is noted before the tag is written, which is why
                // receipts must not be handed over earlier than the write.
                r["command_status"] = preview ? "dry_run" : mayWrite ? "succeeded" : "permission_denied";
                if (!preview && mayWrite)
                    tagged.push_back(id);
            }
        }
        pending.push_back(std::move(r));
    }
    if (!tagged.empty())
        assignTag(lib, tagged, tagNamed(lib, c.tag), "General");
    // Reached only if assignTag did not throw; moving this above the write would let receipts
    // claim tags that were never put on.
    for (const auto &r : pending)
        receipts.push_back(r.dump());
}

// History entry for a run that was turned away before any action. It stands for the whole rule, so
// it carries "automation.guard" in the place of an action key and uses one instant for all its
// times.
AutomationHistoryRecord guardEntry(const AutomationRule &rule, const std::string &state, const std::string &reason,
                                   bool preview, int64_t at)
{
    return AutomationHistoryRecord{0, rule.id, "action", state, at, at, at, std::string("automation.guard"), reason, preview};
}

} // namespace

int64_t now()
{
    std::lock_guard lock(g_clockMutex);
    // The replacement clock is called with the lock held, so it must not call now() itself.
    return g_clock ? g_clock() : nowMillis();
}

void setClockForTests(std::function<int64_t()> clock)
{
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

void setChunkingForTests(size_t size, std::function<void()> between)
{
    std::lock_guard lock(g_clockMutex);
    g_chunk = size ? size : kChunk;
    g_between = std::move(between);
}

AutomationManualRunSummary runRule(Library &lib, const AutomationRule &rule, const RunRequest &request)
{
    AutomationManualRunSummary s;
    s.infoText = rule.id;
    s.correlationId = uuidV4();
    s.infoCountA = rule.actions.size();
    const int64_t started = now();
    // Each refusal leaves exactly one history entry and returns the summary with its counts of
    // assets untouched. Previews are recorded too, marked as such.
    auto refuse = [&](AutomationManualRunOutcome outcome, const std::string &state, const std::string &reason) {
        s.outcome = outcome;
        recordAutomationHistory(lib, {guardEntry(rule, state, reason, request.preview, started)});
        return s;
    };
    // A preview skips this check, so a rule can be tried out before it is enabled.
    if (!request.preview && !rule.isEnabled)
        return refuse(AutomationManualRunOutcome::ruleDisabled, "skipped", "rule_disabled");
    // An installed capability runs only while its exact package is here and enabled.
    std::map<size_t, plugins::ResolvedCapability> capabilities;
    // Resolved once, before any asset is touched, so a missing or disabled plugin turns the whole
    // rule away instead of stopping it halfway. The map is keyed by the action's position, and
    // every capability action has an entry once the loop is through, which the at(i) lookups below
    // rely on.
    for (size_t i = 0; i < rule.actions.size(); ++i) {
        const auto *c = capabilityOf(rule.actions[i]);
        if (!c)
            continue;
        plugins::ResolvedCapability resolved = plugins::resolve(capabilityKey(*c), lib);
        if (resolved.state == plugins::CapabilityState::missing)
            return refuse(AutomationManualRunOutcome::actionUnavailable, "unavailable", "provider_missing");
        if (resolved.state == plugins::CapabilityState::disabled)
            return refuse(AutomationManualRunOutcome::pluginDisabled, "skipped", "plugin_disabled");
        capabilities.emplace(i, std::move(resolved));
    }
    for (const auto &a : rule.actions)
        if (!actionRuns(a) && !isUiPolicy(a) && !capabilityOf(a))
            return refuse(AutomationManualRunOutcome::actionUnavailable, "unavailable", "action_unavailable");
    // A rule that trashes assets runs only as it was approved, whichever path starts it.
    if (!request.preview && needsApproval(rule) && !automationRuleApproved(lib, rule))
        return refuse(AutomationManualRunOutcome::actionDenied, "denied", "approval_required");

    const std::vector<std::string> matched = automationRuleMatches(lib, rule, request.assetIds);
    s.matchedCount = matched.size();
    if (matched.empty()) {
        // An import none of whose assets the rule wants is no run of it.
        if (request.assetIds) {
            // Returns without a history entry, since otherwise each import would add a
            // "no_matches" line to every import rule it does not concern.
            s.outcome = AutomationManualRunOutcome::noMatches;
            return s;
        }
        return refuse(AutomationManualRunOutcome::noMatches, "skipped", "no_matches");
    }

    std::vector<uint64_t> actionFailures(rule.actions.size(), 0);
    // An asset that fails one action gets none of the rule's later actions. It therefore has at
    // most one message, and is counted against one action only.
    std::set<std::string> failed;
    std::map<std::string, std::string> messages;
    bool signalled = false;
    std::vector<std::string> receipts;
    size_t done = 0;
    size_t chunkSize = kChunk;
    std::function<void()> between;
    {
        // Copied once under the lock, then used without it: the run size stays the same for the
        // whole run, and `between` is free to call now() or the setters.
        std::lock_guard lock(g_clockMutex);
        chunkSize = g_chunk;
        between = g_between;
    }
    if (!request.preview) {
        for (size_t from = 0; from < matched.size(); from += chunkSize) {
            if (from > 0 && between)
                between();
            // Asked before the first run as well, so a firing cancelled early touches no asset.
            // Runs by hand and on import carry no fireId and are not stopped here.
            if (request.fireId && automationFireStatus(lib, *request.fireId) == std::optional<std::string>("cancelled"))
                break;
            const std::vector<std::string> chunk(matched.begin() + long(from),
                                                 matched.begin() + long(std::min(matched.size(), from + chunkSize)));
            for (size_t i = 0; i < rule.actions.size(); ++i) {
                const auto &action = rule.actions[i];
                std::vector<std::string> live;
                for (const auto &id : chunk)
                    if (!failed.count(id))
                        live.push_back(id);
                // With every asset of this run failed, the remaining actions have nothing to work
                // on; the next run of assets starts again from the first action.
                if (live.empty())
                    break;
                if (const auto *c = capabilityOf(action)) {
                    runCapability(lib, *c, capabilities.at(i), live, false, s.correlationId, receipts);
                    continue;
                }
                try {
                    apply(lib, action, live, rule.id, signalled);
                } catch (const std::exception &) {
                    // One asset refused the whole write: find which, one at a time.
                    for (const auto &id : live) {
                        try {
                            apply(lib, action, {id}, rule.id, signalled);
                        } catch (const std::exception &e) {
                            // Only assets that also fail alone are marked; the others got the
                            // action in this second pass and go on to the next one.
                            failed.insert(id);
                            messages[id] = e.what();
                            ++actionFailures[i];
                        }
                    }
                }
            }
            // Advanced only after all actions of the run, so it marks where untouched assets
            // begin. With 1200 matches and a cancel seen before the third run of 500, it stays at
            // 1000.
            done = std::min(matched.size(), from + chunkSize);
        }
    } else {
        // A preview asks each capability what it would do; nothing is written but its receipts.
        for (size_t i = 0; i < rule.actions.size(); ++i)
            if (const auto *c = capabilityOf(rule.actions[i]))
                runCapability(lib, *c, capabilities.at(i), matched, true, s.correlationId, receipts);
        done = matched.size();
    }
    recordPluginReceipts(lib, s.correlationId, receipts);
    const uint64_t cancelled = matched.size() - done;
    s.failedCount = failed.size();
    // Cannot go below zero, because failed assets come only from runs already counted in `done`.
    // With 1200 matched, 1000 done and 3 failed, this gives 997 succeeded and 200 skipped.
    s.succeededCount = done - failed.size();
    s.skippedCount = cancelled;
    s.infoCountB = request.preview ? 0 : rule.actions.size();
    s.outcome = AutomationManualRunOutcome::completed;
    // Lists only failed and cancelled assets; those that succeeded appear in the count alone.
    for (const auto &id : matched) {
        if (const auto it = messages.find(id); it != messages.end())
            s.assetResults.push_back({id, AutomationManualAssetStatus::failed, it->second});
    }
    for (size_t i = done; i < matched.size(); ++i)
        s.assetResults.push_back({matched[i], AutomationManualAssetStatus::skipped, std::string("cancelled")});

    const int64_t finished = now();
    std::vector<AutomationHistoryRecord> history;
    for (size_t i = 0; i < rule.actions.size(); ++i) {
        const uint64_t f = actionFailures[i];
        // Failures outrank cancelling: 3 failures among 1000 processed assets give
        // completed_with_issues even when the run was cut short, and 1000 of 1000 give failed.
        // Testing f == 0 first keeps a firing cancelled before its first run, where both numbers
        // are 0, from reading as failed.
        std::string state = f == 0 ? (cancelled ? "cancelled" : "succeeded") : f >= done ? "failed" : "completed_with_issues";
        history.push_back(AutomationHistoryRecord{0, rule.id, "action", state, finished, started, finished,
                                                  actionKey(rule.actions[i]),
                                                  f ? std::optional<std::string>("asset_failures") : std::nullopt,
                                                  request.preview});
    }
    recordAutomationHistory(lib, history);
    return s;
}

AutomationScheduledWorkerReport processScheduleWork(Library &lib, uint32_t budget)
{
    AutomationScheduledWorkerReport report;
    const int64_t at = now();
    for (AutomationFire fire : dueAutomationFires(lib, at, int(budget))) {
        if (!claimAutomationFire(lib, fire.id, at)) {
            ++report.infoCountD; // another tick took it, or it was cancelled
            continue;
        }
        ++report.workCount;
        const auto rule = findAutomationRule(lib, fire.ruleId);
        // Stands when the rule has been deleted or disabled since the firing was queued; the
        // firing is still finished and recorded below.
        fire.status = "skipped";
        if (rule && rule->isEnabled) {
            try {
                const auto s = runRule(lib, *rule, RunRequest{false, std::nullopt, fire.id});
                fire.selected = s.matchedCount;
                fire.succeeded = s.succeededCount;
                fire.failed = s.failedCount;
                fire.cancelled = s.skippedCount;
                switch (s.outcome) {
                case AutomationManualRunOutcome::completed:
                    // Skipped assets decide first, so a firing cut short is "cancelled" even if
                    // some assets failed before it stopped.
                    fire.status = s.skippedCount ? "cancelled" : s.failedCount == 0 ? "succeeded"
                                                             : s.succeededCount ? "completed_with_issues"
                                                                                : "failed";
                    break;
                case AutomationManualRunOutcome::noMatches:
                    // Finding nothing to do is a normal outcome for a schedule, not a failure.
                    fire.status = "succeeded";
                    break;
                case AutomationManualRunOutcome::actionDenied:
                case AutomationManualRunOutcome::actionUnavailable:
                    fire.status = "failed";
                    break;
                default:
                    fire.status = "skipped";
                }
            } catch (const std::exception &) {
                fire.status = "failed";
            }
        }
        fire.finishedAt = now();
        finishAutomationFire(lib, fire);
        // Read back from the store, so that the report and the history follow the status kept
        // there, for example a cancel, rather than the one worked out here.
        const std::string final = automationFireStatus(lib, fire.id).value_or(fire.status);
        if (final == "succeeded")
            ++report.infoCountA;
        else if (final == "cancelled")
            ++report.infoCountC;
        else
            ++report.infoCountB;
        recordAutomationHistory(lib, {AutomationHistoryRecord{0, fire.ruleId, "fire", final, *fire.finishedAt, at,
                                                              fire.finishedAt, std::nullopt, std::nullopt, false}});
    }
    // Counts what is still due as of the tick's start, up to 1000, so the caller can tell whether
    // work was left over by the budget.
    report.infoCountE = uint32_t(dueAutomationFires(lib, at, 1000).size());
    return report;
}

void runImportRules(Library &lib, const std::vector<std::string> &assetIds)
{
    if (assetIds.empty())
        return;
    for (const auto &rule : automationRules(lib)) {
        if (!rule.isEnabled)
            continue;
        // One runnable onImport trigger is enough, and a rule with several still runs once per
        // import.
        const bool onImport = std::any_of(rule.triggers.begin(), rule.triggers.end(), [](const auto &t) {
            return t.trigger == RuleTrigger::onImport && triggerRuns(t);
        });
        if (!onImport)
            continue;
        try {
            runRule(lib, rule, RunRequest{false, assetIds, std::nullopt});
        } catch (const std::exception &) {
            // One rule's failure leaves the others to run; its history says what it could.
        }
    }
}

} // namespace qe::automation
