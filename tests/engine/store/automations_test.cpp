// Automation rules on a real library: the catalogue's drafts and issues, storage, approval, runs
// and previews, interval schedules under a test clock, and history.
#include "modules/automation_runner.h"
#include "store/automation_catalog.h"
#include "store/automation_store.h"
#include "store_fixture.h"

#include <atomic>
#include <thread>

namespace qe::test {
namespace {

// The function ids are looked up by name once, when the test program starts, and shared by the
// tests below.
const Fn kBuildAction = harness::functionId("buildAutomationAction");
const Fn kBuildTriggers = harness::functionId("buildAutomationTriggerSet");
const Fn kCompatible = harness::functionId("checkAutomationActionCompatibilityForTriggerSet");
const Fn kActionDescriptors = harness::functionId("listAutomationActionDescriptors");
const Fn kTriggerDescriptors = harness::functionId("listAutomationTriggerDescriptors");
const Fn kProjectAction = harness::functionId("projectAutomationAction");
const Fn kProjectTrigger = harness::functionId("projectAutomationTrigger");
const Fn kValidateAction = harness::functionId("validateAutomationActionDraft");
const Fn kValidateTrigger = harness::functionId("validateAutomationTriggerDraft");
const Fn kValidateTriggers = harness::functionId("validateAutomationTriggerSet");
const Fn kApproved = harness::functionId("automationRuleApprovalStatus");
const Fn kCancelFire = harness::functionId("cancelAutomationScheduledFire");
const Fn kCreateRule = harness::functionId("createAutomationRule");
const Fn kDeleteRule = harness::functionId("deleteAutomationRule");
const Fn kGetRules = harness::functionId("getAutomationRules");
const Fn kGrant = harness::functionId("grantAutomationRuleApproval");
const Fn kListFires = harness::functionId("listAutomationScheduledFires");
const Fn kPreview = harness::functionId("previewAutomationRuleManual");
const Fn kProcess = harness::functionId("processAutomationScheduleWork");
const Fn kReconcile = harness::functionId("reconcileAutomationSchedules");
const Fn kRun = harness::functionId("runAutomationRuleManual");
const Fn kUpdateRule = harness::functionId("updateAutomationRule");

// It is a whole hour too (500,000 hours in milliseconds), so the slots of an hourly schedule fall
// on kAnchor plus multiples of kHour.
constexpr int64_t kAnchor = 1'800'000'000'000; // a whole minute
constexpr int64_t kHour = 3'600'000;

// An event trigger with no origin policy given. The id can be chosen because a set of triggers is
// compared with ids included.
AutomationConfiguredTrigger onImport(std::string id = "t-import")
{
    return {std::move(id), RuleTrigger::onImport, AutomationTriggerConfiguration{AutomationTriggerConfiguration_Event{}}};
}

// Fires every 60 minutes counted from kAnchor. The misfire policy decides what becomes of slots
// that passed while nothing was ticking.
AutomationConfiguredTrigger hourly(AutomationScheduleMisfirePolicy misfire, std::string id = "t-hourly")
{
    return {std::move(id), RuleTrigger::onSchedule,
            AutomationTriggerConfiguration{AutomationTriggerConfiguration_IntervalSchedule{60, kAnchor, misfire}}};
}

// A condition with a single rule. The number is passed as text, the form in which a query holds
// its values.
SmartFolderQuery ratingAtLeast(int n)
{
    return SmartFolderQuery{{SmartFolderRule{Conjunction::and_, FieldType::rating, Operator::gte, std::to_string(n)}}};
}

// Left at its defaults, the rule runs on import and has an empty condition, which lets every asset
// through. Tests replace just the parts they are about.
AutomationRule rule(std::string id, std::vector<RuleAction> actions, SmartFolderQuery condition = {},
                    std::vector<AutomationConfiguredTrigger> triggers = {onImport()})
{
    AutomationRule r;
    r.id = std::move(id);
    r.name = "Rule " + r.id;
    r.isEnabled = true;
    r.triggers = std::move(triggers);
    r.condition = std::move(condition);
    r.actions = std::move(actions);
    // A fixed time, so that a rule read back from the store can be compared with the one sent as a
    // whole.
    r.createdAt = 1700000000000;
    return r;
}

RuleAction addTag(std::string name) { return RuleAction{RuleAction_AddTag{std::move(name)}}; }

// Gives the schedule tests a clock they set themselves, and helpers that read the effect of a run
// from the library.
class AutomationsTest : public StoreTest {
protected:
    // The hooks belong to the runner, not to this object, and the clock hook captures this. They
    // are taken out before the fixture goes, or a later tick would read a destroyed member.
    void TearDown() override
    {
        automation::setClockForTests({});
        automation::setChunkingForTests(0, {});
        StoreTest::TearDown();
    }

    // The hook reads m_now each time it is asked, so the runner sees a new time as soon as it is
    // set.
    void setClock(int64_t at)
    {
        m_now = at;
        automation::setClockForTests([this] { return m_now.load(); });
    }

    bool hasTag(const std::string &assetId, const std::string &tag)
    {
        // Tags are linked to an asset by its seq, not its id, hence the join through assets. A
        // count returns one row even when nothing matches, so the step needs no check.
        auto q = lib().db().prepare("SELECT count(*) FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id JOIN assets a "
                                    "ON a.seq = ta.asset_seq WHERE a.id = ? AND t.name = ?");
        q.bind(1, assetId).bind(2, tag);
        q.step();
        return q.int64(0) > 0;
    }

    bool trashed(const std::string &assetId)
    {
        auto q = lib().db().prepare("SELECT deleted_at IS NOT NULL FROM assets WHERE id = ?");
        q.bind(1, assetId);
        // An unknown id has no row and answers false, so a true result also means that the asset
        // still exists in the table.
        return q.step() && q.int64(0) != 0;
    }

    // The rating is set through the public call after the insert. The store accepts 1 to 5, which
    // bounds what a test may pass here.
    std::string assetWithRating(const std::string &name, int at, uint8_t rating, std::string mime = "image/png")
    {
        const std::string id = addAsset(name, at, NewAsset{.mimeType = std::move(mime)});
        call<Unit>(kUpdateRating, id, std::optional<uint8_t>(rating));
        return id;
    }

    // The tests read the front of this list as the most recent firing.
    std::vector<AutomationScheduledFireSummary> fires() { return call<std::vector<AutomationScheduledFireSummary>>(kListFires, uint32_t(50)); }

    // Atomic because one test runs ticks on several threads, and they may read the clock at the
    // same time.
    std::atomic<int64_t> m_now{0};
};

TEST_F(AutomationsTest, CatalogueOffersImportAndSchedulesAndBuildsStoredKindsBackEqual)
{
    // Collects just the triggers on offer. The comparison below also fixes their order.
    std::vector<RuleTrigger> available;
    for (const auto &d : call<std::vector<AutomationTriggerDescriptor>>(kTriggerDescriptors))
        if (d.available)
            available.push_back(d.trigger);
    EXPECT_EQ(available, (std::vector<RuleTrigger>{RuleTrigger::onImport, RuleTrigger::onSchedule}));
    for (const auto &d : call<std::vector<AutomationActionDescriptor>>(kActionDescriptors)) {
        // The color action, the legacy ones and the installed capability are listed but not on
        // offer; every other action must be available.
        const bool unavailable = d.key == "core.asset.color.set" || d.key.rfind("legacy.", 0) == 0 ||
                                 d.key == "installed.capability.invoke";
        EXPECT_EQ(d.available, !unavailable) << d.key;
        // Trashing must be the one action marked as high risk, and the one that needs an approval.
        EXPECT_EQ(d.risk == "high", d.key == "core.asset.trash") << d.key;
        EXPECT_EQ(d.approvalRequired, d.key == "core.asset.trash") << d.key;
    }

    // The folder has to exist, because building a folder action checks its id and reports an
    // unknown one as an issue.
    const std::string folder = call<Folder>(kCreateFolder, std::string("Keep"), OptText(), OptText()).id;
    const std::vector<std::pair<RuleAction, std::string>> actions = {
        {addTag("sunset"), "core.asset.tag.add"},
        {RuleAction{RuleAction_RemoveTag{"draft"}}, "core.asset.tag.remove"},
        {RuleAction{RuleAction_SetRating{4}}, "core.asset.rating.set"},
        {RuleAction{RuleAction_SetDescription{"from the camera"}}, "core.asset.description.set"},
        {RuleAction{RuleAction_SetTitle{"Holiday"}}, "core.asset.title.set"},
        {RuleAction{RuleAction_CopyToFolder{folder}}, "core.asset.folder.add"},
        {RuleAction{RuleAction_RemoveFromFolderMembership{folder}}, "core.asset.folder.remove"},
        {RuleAction{RuleAction_TrashAsset{}}, "core.asset.trash"},
        {RuleAction{RuleAction_HideField{"notes"}}, "legacy.ui.policy"},
        {RuleAction{RuleAction_MoveToFolder{folder}}, "legacy.asset.folder.move"},
    };
    // Each stored action is turned into a draft and built back, and must come out equal. The two
    // legacy kinds are included: they can't be offered any more, but editing a rule must not lose
    // them.
    for (const auto &[action, key] : actions) {
        const auto draft = call<AutomationActionDraft>(kProjectAction, action);
        EXPECT_EQ(draft.actionKey, key);
        const auto built = call<AutomationActionBuildResult>(kBuildAction, draft);
        EXPECT_TRUE(built.issues.empty()) << key;
        EXPECT_EQ(built.action, std::optional(action)) << key;
    }

    // Triggers keep their ids, so untouched ones build back equal; an older kind is kept as stored.
    const std::vector<AutomationConfiguredTrigger> triggers = {
        onImport("a"),
        {"b", RuleTrigger::onImport,
         AutomationTriggerConfiguration{AutomationTriggerConfiguration_Event{AutomationTriggerOriginPolicy::rootEventOnly}}},
        hourly(AutomationScheduleMisfirePolicy::runOnce, "c"),
        {"d", RuleTrigger::onView, AutomationTriggerConfiguration{AutomationTriggerConfiguration_Event{}}},
    };
    std::vector<AutomationTriggerDraft> drafts;
    for (const auto &t : triggers)
        drafts.push_back(call<AutomationTriggerDraft>(kProjectTrigger, t));
    // The view trigger is marked as unsupported in its draft, yet it must come through the build
    // unchanged with the other three.
    EXPECT_FALSE(drafts[3].supported);
    const auto set = call<AutomationTriggerSetBuildResult>(kBuildTriggers, drafts);
    EXPECT_TRUE(set.issues.empty());
    EXPECT_EQ(set.triggers, std::optional(triggers));

    // Asset actions fit imports and schedules, interface policies the view.
    auto fits = [&](std::vector<AutomationTriggerDraft> ds, const std::string &key) {
        return call<AutomationActionCompatibility>(kCompatible, ds, key).compatible;
    };
    EXPECT_TRUE(fits({drafts[0], drafts[2]}, "core.asset.tag.add"));
    EXPECT_FALSE(fits({drafts[3]}, "core.asset.tag.add"));
    EXPECT_TRUE(fits({drafts[3]}, "legacy.ui.policy"));
    EXPECT_FALSE(fits({drafts[0]}, "legacy.ui.policy"));
}

TEST_F(AutomationsTest, CatalogueNamesEachIssue)
{
    // The folder is protected and not unlocked, which makes it a locked folder for the
    // "folder_locked" case further down.
    const std::string locked = call<Folder>(kCreateFolder, std::string("Vault"), OptText(), OptText()).id;
    call<Unit>(kSetFolderPassword, locked, std::string("ui_only"));
    auto value = [](std::string key, CatalogDraftValue v) { return AutomationTriggerDraftValue{std::move(key), std::move(v)}; };
    auto integer = [](int64_t n) { return CatalogDraftValue{CatalogDraftValue_Integer{n}}; };
    auto text = [](std::string t) { return CatalogDraftValue{CatalogDraftValue_Text{std::move(t)}}; };
    // Builds a complete schedule draft, so a case can spoil one value and keep the other two
    // valid.
    auto schedule = [&](int64_t interval, int64_t anchor, std::string misfire) {
        return AutomationTriggerDraft{"s", "core.trigger.onSchedule",
                                      {value("interval_minutes", integer(interval)), value("anchor_utc_millis", integer(anchor)),
                                       value("misfire_policy", text(std::move(misfire)))},
                                      true, std::nullopt};
    };
    // Every draft has exactly one thing wrong with it, so exactly one issue is expected. The
    // interval may run from a minute to 525,600 minutes, which is 365 days; 0 and 525,601 lie just
    // outside.
    const std::vector<std::pair<AutomationTriggerDraft, std::string>> triggerCases = {
        {schedule(0, kAnchor, "skip"), "interval_out_of_range"},
        {schedule(525601, kAnchor, "skip"), "interval_out_of_range"},
        {schedule(60, 0, "skip"), "anchor_required"},
        {schedule(60, kAnchor, "later"), "unknown_misfire_policy"},
        {AutomationTriggerDraft{"x", "core.trigger.onSomething", {}, true, std::nullopt}, "unknown_trigger"},
        {AutomationTriggerDraft{"x", "core.trigger.onImport", {value("origin_policy", text("whenever"))}, true, std::nullopt},
         "unknown_origin_policy"},
        {AutomationTriggerDraft{"x", "core.trigger.onUpdate", {}, true, std::nullopt}, "trigger_unavailable"},
    };
    for (const auto &[draft, code] : triggerCases) {
        const auto issues = call<std::vector<AutomationCatalogIssue>>(kValidateTrigger, draft);
        ASSERT_EQ(issues.size(), 1u) << code;
        EXPECT_EQ(issues[0].code, code);
        // A draft with an issue yields no triggers at all, so a faulty one can't reach a stored
        // rule by way of the builder.
        EXPECT_FALSE(call<AutomationTriggerSetBuildResult>(kBuildTriggers, std::vector{draft}).triggers.has_value()) << code;
    }
    // The longest interval allowed is accepted, which pins the upper limit from the other side.
    EXPECT_TRUE(call<std::vector<AutomationCatalogIssue>>(kValidateTrigger, schedule(525600, kAnchor, "run_once")).empty());
    // A set without triggers has an issue of its own, since there is no single draft to blame.
    const auto empty = call<std::vector<AutomationCatalogIssue>>(kValidateTriggers, std::vector<AutomationTriggerDraft>{});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].code, "trigger_set_empty");

    auto actionDraft = [](std::string key, std::vector<AutomationActionDraftValue> values) {
        return AutomationActionDraft{std::move(key), std::move(values), true, std::nullopt};
    };
    auto actionValue = [](std::string key, CatalogDraftValue v) { return AutomationActionDraftValue{std::move(key), std::move(v)}; };
    // Ratings fail on either side of 1 to 5, and a tag name of blanks counts as missing. A known
    // action that isn't on offer gets another code than an unknown one, and so does a locked
    // folder compared with one that doesn't exist.
    const std::vector<std::pair<AutomationActionDraft, std::string>> actionCases = {
        {actionDraft("core.asset.rating.set", {actionValue("rating", integer(0))}), "rating_out_of_range"},
        {actionDraft("core.asset.rating.set", {actionValue("rating", integer(6))}), "rating_out_of_range"},
        {actionDraft("core.asset.tag.add", {actionValue("tag_name", text("  "))}), "tag_required"},
        {actionDraft("core.asset.folder.add", {actionValue("folder_id", text("no-such-folder"))}), "folder_unknown"},
        {actionDraft("core.asset.folder.remove", {actionValue("folder_id", text(locked))}), "folder_locked"},
        {actionDraft("core.asset.color.set", {actionValue("hex_code", text("#ff0000"))}), "action_unavailable"},
        {actionDraft("core.asset.teleport", {}), "unknown_action"},
    };
    for (const auto &[draft, code] : actionCases) {
        const auto issues = call<std::vector<AutomationCatalogIssue>>(kValidateAction, draft);
        ASSERT_EQ(issues.size(), 1u) << code;
        EXPECT_EQ(issues[0].code, code);
        // As with triggers, an issue means that no action is built.
        EXPECT_FALSE(call<AutomationActionBuildResult>(kBuildAction, draft).action.has_value()) << code;
    }
}

TEST_F(AutomationsTest, RulesAreStoredOnceAndChangedOnlyWhenKnown)
{
    const AutomationRule r = rule("r1", {addTag("x")});
    call<Unit>(kCreateRule, r);
    // Creating a rule under an id that is in use is refused and doesn't overwrite; the list read
    // next still holds exactly the first rule.
    EXPECT_NE(callError(kCreateRule, r), "(call succeeded)");
    EXPECT_EQ(call<std::vector<AutomationRule>>(kGetRules), std::vector{r});
    // Updating doesn't create a rule that is missing, and deleting an unknown one is an error and
    // not a silent success.
    EXPECT_NE(callError(kUpdateRule, rule("ghost", {addTag("x")})), "(call succeeded)");
    EXPECT_NE(callError(kDeleteRule, std::string("ghost")), "(call succeeded)");
    call<Unit>(kDeleteRule, r.id);
    EXPECT_TRUE(call<std::vector<AutomationRule>>(kGetRules).empty());
}

TEST_F(AutomationsTest, TrashRunsOnlyAsApprovedAndAConditionChangeVoidsTheApproval)
{
    const std::string a = assetWithRating("a.png", 1, 5);
    // The asset has a rating of 5 and matches, so when it stays out of the trash that is due to
    // the missing approval and not to the condition.
    AutomationRule r = rule("trash", {RuleAction{RuleAction_TrashAsset{}}}, ratingAtLeast(5));
    call<Unit>(kCreateRule, r);
    EXPECT_FALSE(call<bool>(kApproved, r.id));
    // The run is refused as a whole before it touches an asset.
    EXPECT_EQ(call<AutomationManualRunSummary>(kRun, r.id).outcome, AutomationManualRunOutcome::actionDenied);
    EXPECT_FALSE(trashed(a));
    // The import path refuses it the same way.
    automation::runImportRules(lib(), {a});
    EXPECT_FALSE(trashed(a));

    call<std::string>(kGrant, r.id);
    EXPECT_TRUE(call<bool>(kApproved, r.id));
    // The name and the switch change in one update. Neither affects what the rule would do, so the
    // approval holds.
    r.name = "Renamed";
    r.isEnabled = false;
    call<Unit>(kUpdateRule, r);
    EXPECT_TRUE(call<bool>(kApproved, r.id)); // a rename and the switch keep it
    r.isEnabled = true;
    // Lowering the limit from 5 to 4 would let the rule trash assets that nobody approved, so the
    // approval lapses although the action is the same.
    r.condition = ratingAtLeast(4);
    call<Unit>(kUpdateRule, r);
    EXPECT_FALSE(call<bool>(kApproved, r.id));
    EXPECT_EQ(call<AutomationManualRunSummary>(kRun, r.id).outcome, AutomationManualRunOutcome::actionDenied);

    // A new approval covers the rule as it stands now, and the same run goes through.
    call<std::string>(kGrant, r.id);
    const auto s = call<AutomationManualRunSummary>(kRun, r.id);
    EXPECT_EQ(s.outcome, AutomationManualRunOutcome::completed);
    EXPECT_EQ(s.succeededCount, 1u);
    EXPECT_TRUE(trashed(a));
}

TEST_F(AutomationsTest, RunsActOnTheScopeLeaveLockedAssetsAloneAndPreviewsChangeNothing)
{
    // Four assets, of which three have a rating of 4 or more. The one in the vault must be passed
    // over, which leaves kept and clip as the two matches counted below.
    const std::string kept = assetWithRating("kept.png", 1, 5);
    const std::string locked = assetWithRating("locked.png", 2, 5);
    const std::string low = assetWithRating("low.png", 3, 2);
    const std::string clip = assetWithRating("clip.mp4", 4, 4, "video/mp4");
    const std::string folder = call<Folder>(kCreateFolder, std::string("Picks"), OptText(), OptText()).id;
    const std::string vault = call<Folder>(kCreateFolder, std::string("Vault"), OptText(), OptText()).id;
    call<Unit>(kAddToFolder, kept, folder);
    call<Unit>(kAddToFolder, locked, vault);
    call<Unit>(kSetFolderPassword, vault, std::string("ui_only"));

    AutomationRule r = rule("best", {addTag("best"), RuleAction{RuleAction_SetTitle{"Best"}}}, ratingAtLeast(4));
    call<Unit>(kCreateRule, r);
    // The preview counts its matches as a real run would, but must leave the assets and the tag
    // list as they were.
    const auto preview = call<AutomationManualRunSummary>(kPreview, r.id);
    EXPECT_EQ(preview.outcome, AutomationManualRunOutcome::completed);
    EXPECT_EQ(preview.matchedCount, 2u);
    EXPECT_FALSE(hasTag(kept, "best"));
    EXPECT_FALSE(call<std::vector<Tag>>(kGetAllTags).size() > 0); // not even the tag was made
    // A preview still goes into the history, marked as a dry run so that it can be told from a
    // real one.
    EXPECT_EQ(automationHistory(lib(), r.id, 10, std::nullopt).front().dryRun, true);

    const auto run = call<AutomationManualRunSummary>(kRun, r.id);
    EXPECT_EQ(run.matchedCount, 2u);
    EXPECT_EQ(run.succeededCount, 2u);
    EXPECT_TRUE(hasTag(kept, "best"));
    EXPECT_TRUE(hasTag(clip, "best"));
    EXPECT_FALSE(hasTag(low, "best"));
    EXPECT_EQ(call<std::optional<Asset>>(kGetAssetById, clip)->title, OptText("Best"));
    // The vault is opened for these checks, so an absent title means that the rule passed the
    // asset by. It is locked again before the scope runs, whose counts depend on it.
    call<Unit>(kUnlockFolder, vault);
    EXPECT_FALSE(hasTag(locked, "best"));
    EXPECT_EQ(call<std::optional<Asset>>(kGetAssetById, locked)->title, std::nullopt);
    call<Unit>(kLockFolder, vault);

    // Each scope with the assets it should leave over. A type may be a whole family ("video" takes
    // video/mp4) or one exact type. The collection and the selection used here give a manual run
    // nothing to work on.
    const std::vector<std::pair<AutomatonScope, std::vector<std::string>>> scopes = {
        {AutomatonScope{AutomatonScope_Folder{folder}}, {kept}},
        {AutomatonScope{AutomatonScope_AssetType{"video"}}, {clip}},
        {AutomatonScope{AutomatonScope_AssetType{"image/png"}}, {kept}},
        {AutomatonScope{AutomatonScope_Collection{"c"}}, {}},
        {AutomatonScope{AutomatonScope_Selection{}}, {}},
    };
    for (size_t i = 0; i < scopes.size(); ++i) {
        // Every round has a rule and a tag of its own, so a tag left by an earlier round can't
        // pass for a hit in this one.
        AutomationRule scoped = rule("scoped-" + std::to_string(i), {addTag("scoped" + std::to_string(i))}, ratingAtLeast(4));
        scoped.scope = scopes[i].first;
        call<Unit>(kCreateRule, scoped);
        const auto s = call<AutomationManualRunSummary>(kRun, scoped.id);
        EXPECT_EQ(s.matchedCount, scopes[i].second.size()) << i;
        if (scopes[i].second.empty())
            EXPECT_EQ(s.outcome, AutomationManualRunOutcome::noMatches);
        // An asset must carry the round's tag exactly when the table lists it, so this catches
        // assets tagged by mistake as well as missed ones.
        for (const auto &id : {kept, clip})
            EXPECT_EQ(hasTag(id, "scoped" + std::to_string(i)),
                      std::count(scopes[i].second.begin(), scopes[i].second.end(), id) == 1) << i;
    }

    // A switched-off rule doesn't run even when it is started by hand, and says so in its outcome.
    AutomationRule off = rule("off", {addTag("off")});
    off.isEnabled = false;
    call<Unit>(kCreateRule, off);
    EXPECT_EQ(call<AutomationManualRunSummary>(kRun, off.id).outcome, AutomationManualRunOutcome::ruleDisabled);
    // A rule with an action that isn't on offer can be stored; the run is what reports it.
    call<Unit>(kCreateRule, rule("color", {RuleAction{RuleAction_SetColor{"#ff0000"}}}));
    EXPECT_EQ(call<AutomationManualRunSummary>(kRun, std::string("color")).outcome, AutomationManualRunOutcome::actionUnavailable);
}

TEST_F(AutomationsTest, SchedulesFireOnTheirSlotsAndMissedSlotsFollowThePolicy)
{
    const std::string a = assetWithRating("a.png", 1, 5);
    // One minute before the first slot, so the schedules can be set up while nothing is due.
    setClock(kAnchor - 60'000);
    // Two rules with the same slots and different policies. Each adds its own tag, which shows who
    // ran.
    call<Unit>(kCreateRule, rule("skip", {addTag("skip")}, {}, {hourly(AutomationScheduleMisfirePolicy::skip)}));
    call<Unit>(kCreateRule, rule("once", {addTag("once")}, {}, {hourly(AutomationScheduleMisfirePolicy::runOnce)}));
    auto reconcile = [&] { return call<AutomationScheduleReconcileReport>(kReconcile); };
    auto process = [&] { return call<AutomationScheduledWorkerReport>(kProcess, uint32_t(8)); };

    // Reconciling brings the schedules in line with the rules and queues what is due; processing
    // then runs what was queued. The tests keep to that order.
    EXPECT_EQ(reconcile().changedCountA, 2u); // two schedules, nothing due yet
    EXPECT_EQ(nextScheduledAt(lib(), "skip"), std::optional(kAnchor));
    EXPECT_EQ(process().workCount, 0u);

    // Ten seconds past the slot still counts as on time, so even the rule that skips missed slots
    // fires.
    setClock(kAnchor + 10'000); // on time: both fire
    EXPECT_EQ(reconcile().changedCountB, 2u);
    // The slot has been used up, so ticking again within the hour must not queue it a second time.
    EXPECT_EQ(reconcile().changedCountB, 0u); // a second tick queues nothing more
    EXPECT_EQ(process().workCount, 2u);
    EXPECT_TRUE(hasTag(a, "skip"));
    EXPECT_TRUE(hasTag(a, "once"));
    // After a firing the next slot is counted from the anchor, not from the ten seconds of delay,
    // so the schedule doesn't drift.
    EXPECT_EQ(nextScheduledAt(lib(), "skip"), std::optional(kAnchor + kHour));

    // Five hours with nothing ticking: "skip" drops the missed slots, "run_once" fires once.
    setClock(kAnchor + 5 * kHour + 30'000);
    const auto report = reconcile();
    EXPECT_EQ(report.infoCountA, 1u);
    const auto queued = fires();
    // The slots one to five hours after the anchor have passed. Five missed slots make a single
    // firing for "run_once", dated to the latest of them, and none for "skip".
    ASSERT_EQ(std::count_if(queued.begin(), queued.end(), [](const auto &f) { return f.status == "queued"; }), 1);
    EXPECT_EQ(queued.front().label, "Rule once");
    EXPECT_EQ(queued.front().scheduledAtMillis, kAnchor + 5 * kHour);
    // The skipped schedule goes straight on to the first slot still ahead, at six hours.
    EXPECT_EQ(nextScheduledAt(lib(), "skip"), std::optional(kAnchor + 6 * kHour));
}

TEST_F(AutomationsTest, AFiringRunsOnceAndStopsWhenCancelledOrItsRuleChanges)
{
    std::vector<std::string> assets;
    for (int i = 0; i < 4; ++i)
        assets.push_back(assetWithRating("a" + std::to_string(i) + ".png", i, 5));
    // Set up a millisecond before the slot, then ticked exactly on it: the slot's own time already
    // counts as due.
    setClock(kAnchor - 1);
    call<Unit>(kCreateRule, rule("r", {addTag("done")}, {}, {hourly(AutomationScheduleMisfirePolicy::skip)}));
    call<AutomationScheduleReconcileReport>(kReconcile);
    setClock(kAnchor);
    call<AutomationScheduleReconcileReport>(kReconcile);

    // Ticks at the same time: one takes the firing.
    std::atomic<uint32_t> work{0};
    // Four ticks race for one queued firing. The sum of their work counts must be 1, so one of
    // them took it and the others found nothing.
    std::vector<std::thread> ticks;
    for (int i = 0; i < 4; ++i)
        ticks.emplace_back([&] { work += automation::processScheduleWork(lib(), 8).workCount; });
    for (auto &t : ticks)
        t.join();
    EXPECT_EQ(work.load(), 1u);
    EXPECT_EQ(fires().front().status, "succeeded");
    // A scheduled run is recorded in the history as a firing, which the newest entry shows.
    EXPECT_EQ(automationHistory(lib(), "r", 100, std::nullopt).front().kind, "fire");

    // Cancelled while it runs: it stops between assets.
    call<Unit>(kUntagAll, assets);
    // The tags were removed first, so a tag found after this second firing was put there by it.
    setClock(kAnchor + kHour);
    call<AutomationScheduleReconcileReport>(kReconcile);
    const std::string fireId = fires().front().id;
    // With chunks of one asset the hook gets its turn after the first asset and cancels the firing
    // there. The run must notice it before the next chunk: the first asset is tagged, the second
    // is not.
    automation::setChunkingForTests(1, [&] { cancelAutomationFire(lib(), fireId, kAnchor + kHour); });
    // The firing counts as work done although it was cut short, because this tick had taken it.
    EXPECT_EQ(call<AutomationScheduledWorkerReport>(kProcess, uint32_t(8)).workCount, 1u);
    automation::setChunkingForTests(0, {});
    EXPECT_EQ(fires().front().status, "cancelled");
    EXPECT_TRUE(hasTag(assets[0], "done"));
    EXPECT_FALSE(hasTag(assets[1], "done"));
    // The call returns how many firings it cancelled. One that has already ended gives zero and
    // not an error.
    EXPECT_EQ(call<uint32_t>(kCancelFire, fireId), 0u); // no longer active

    // A queued firing goes with its rule's change and with its rule.
    setClock(kAnchor + 2 * kHour);
    call<AutomationScheduleReconcileReport>(kReconcile);
    // The same rule id with another action. The firing queued for the old version must not run
    // with the new action, so the update cancels it.
    AutomationRule changed = rule("r", {addTag("other")}, {}, {hourly(AutomationScheduleMisfirePolicy::skip)});
    call<Unit>(kUpdateRule, changed);
    EXPECT_EQ(fires().front().status, "cancelled");
    setClock(kAnchor + 3 * kHour);
    call<AutomationScheduleReconcileReport>(kReconcile); // the schedule comes back at its next slot
    call<AutomationScheduleReconcileReport>(kReconcile);
    // The tick an hour earlier put the schedule back in place after the update, so by now a slot
    // of the changed rule is due and gets queued.
    setClock(kAnchor + 4 * kHour);
    call<AutomationScheduleReconcileReport>(kReconcile);
    ASSERT_EQ(fires().front().status, "queued");
    // Deleting the rule cancels its queued firing but keeps it in the list, where its status can
    // still be read.
    call<Unit>(kDeleteRule, std::string("r"));
    EXPECT_EQ(fires().front().status, "cancelled");
    // Nothing is left to process, so neither the changed rule nor the deleted one ever added the
    // new tag.
    EXPECT_EQ(call<AutomationScheduledWorkerReport>(kProcess, uint32_t(8)).workCount, 0u);
    EXPECT_FALSE(hasTag(assets[2], "other"));
}

TEST_F(AutomationsTest, HistoryKeepsTheNewestThousandPerRuleAndPagesBackwards)
{
    std::vector<AutomationHistoryRecord> records;
    // Writes 1,005 records, five more than are kept, with recordedAt running from 0 to 1004 so
    // that each can be recognised.
    for (int i = 0; i < 1005; ++i)
        records.push_back(AutomationHistoryRecord{0, "r", "action", "succeeded", i, i, i, std::string("core.asset.tag.add"),
                                                  std::nullopt, false});
    // A second rule with a single record, to show that the limit counts per rule and not over the
    // whole history.
    records.push_back(AutomationHistoryRecord{0, "other", "fire", "failed", 7, {}, {}, {}, {}, false});
    recordAutomationHistory(lib(), records);
    const auto first = automationHistory(lib(), "r", 25, std::nullopt);
    ASSERT_EQ(first.size(), 25u);
    // Newest first, so the first page of 25 runs from 1004 down to 980.
    EXPECT_EQ(first.front().recordedAt, 1004);
    // The seq of the last record is the marker for the next page and is itself left out, so the
    // second page starts at 979 with no gap and no repeat.
    const auto second = automationHistory(lib(), "r", 25, first.back().seq);
    EXPECT_EQ(second.front().recordedAt, 979);
    // The page size is larger than the number of records written, so it is the limit per rule that
    // cuts the answer.
    EXPECT_EQ(automationHistory(lib(), "r", 2000, std::nullopt).size(), size_t(kHistoryKeptPerRule));
    EXPECT_EQ(automationHistory(lib(), "other", 10, std::nullopt).size(), 1u);
}

} // namespace
} // namespace qe::test
