/*
 * Keeps automation rules as whole encoded blobs in the library's SQLite database and turns their
 * interval triggers into firings. A tick calls reconcileAutomationSchedules, which rebuilds the
 * schedule rows from the enabled rules and queues firings; a runner then lists them with
 * dueAutomationFires, takes one with claimAutomationFire and closes it with finishAutomationFire.
 * Editing or deleting a rule reaches into the same tables to cancel its firings and drop its
 * schedules. The content hash links rules to approvals: it decides both whether an edit matters
 * and whether a stored approval still holds.
 */
#include "store/automation_store.h"

#include "core/failure.h"
#include "core/util.h"
#include "engine_codec_automations.h"
#include "engine_codec_smart_folders.h"
#include "media/content_hash.h"
#include "store/automation_catalog.h"
#include "store/smart_folder_store.h"
#include "store/store_internal.h"

#include <map>
#include <set>

namespace qe {
namespace {

// Any decoding error is turned into a Failure that names the rule, since the codec's own message
// would not say which row is bad. One unreadable rule therefore makes automationRules, and with it
// a whole reconcile, fail rather than skip it.
AutomationRule decodeRule(const std::vector<uint8_t> &bytes, const std::string &id)
{
    try {
        Reader reader(bytes.data(), bytes.size());
        return Coder<AutomationRule>::read(reader);
    } catch (const std::exception &) {
        throw Failure("An automation rule cannot be read: " + id);
    }
}

bool ruleExists(Library &lib, const std::string &id)
{
    auto q = lib.db().prepare("SELECT 1 FROM automation_rules WHERE id = ?");
    q.bind(1, id);
    return q.step();
}

// Queued firings of a rule go when the rule changes what it does or goes away; a running one
// is cancelled too, so it stops between assets.
uint32_t cancelFiresOfRule(Library &lib, const std::string &ruleId, int64_t now)
{
    // Firings that have already ended keep their status and finish time. The count comes from the
    // connection's last write, so no other statement may run between this update and changes().
    lib.db()
        .prepare("UPDATE automation_fires SET status = 'cancelled', finished_at_ms = ? "
                 "WHERE rule_id = ? AND status IN ('queued', 'running', 'waiting_retry')")
        .bind(1, now)
        .bind(2, ruleId)
        .run();
    return uint32_t(lib.db().changes());
}

// Reads columns by position, so the indexes here must follow the order in QE_FIRE_COLUMNS; a
// column added in the middle of that list shifts the ones after it.
AutomationFire readFire(Statement &q)
{
    AutomationFire f;
    f.id = q.text(0);
    f.ruleId = q.text(1);
    f.triggerId = q.text(2);
    f.scheduledAt = q.int64(3);
    f.createdAt = q.int64(4);
    f.startedAt = q.optInt64(5);
    f.finishedAt = q.optInt64(6);
    f.selected = uint64_t(q.int64(7));
    f.succeeded = uint64_t(q.int64(8));
    f.failed = uint64_t(q.int64(9));
    f.skipped = uint64_t(q.int64(10));
    f.cancelled = uint64_t(q.int64(11));
    f.waitingRetry = uint64_t(q.int64(12));
    f.attempts = uint32_t(q.int64(13));
    f.status = q.text(14);
    return f;
}

// A macro rather than a constant, so that it joins the neighbouring SQL string literals when
// compiled. Each query that feeds readFire selects exactly this list.
#define QE_FIRE_COLUMNS                                                                                                \
    "id, rule_id, trigger_id, scheduled_at_ms, created_at_ms, started_at_ms, finished_at_ms, selected, succeeded, "   \
    "failed, skipped, cancelled, waiting_retry, attempts, status"

// Repeats the ids of its map key so that an entry stays complete once it has been moved from the
// map of wanted schedules to the list of kept ones.
struct WantedSchedule {
    std::string ruleId;
    std::string triggerId;
    AutomationTriggerConfiguration_IntervalSchedule config;
};

// The first slot (anchor + k × interval, k ≥ 0) at or after `t`.
int64_t firstSlotFrom(const AutomationTriggerConfiguration_IntervalSchedule &c, int64_t t)
{
    // Widened to 64 bits before multiplying, as a year of minutes in milliseconds does not fit in
    // 32 bits.
    const int64_t step = int64_t(c.intervalMinutes) * 60'000;
    if (t <= c.anchorUtcMillis)
        return c.anchorUtcMillis;
    // Adding step - 1 rounds the division up, so a time exactly on a slot gives that slot. With
    // anchor 0 and 5 minutes (step 300,000), t = 300,000 gives k = 1 and t = 300,001 gives k = 2,
    // the slot at 600,000.
    const int64_t k = (t - c.anchorUtcMillis + step - 1) / step;
    return c.anchorUtcMillis + k * step;
}

// The last slot at or before `t` (t ≥ anchor).
int64_t lastSlotUntil(const AutomationTriggerConfiguration_IntervalSchedule &c, int64_t t)
{
    // The division rounds down: with anchor 0 and step 300,000, t = 700,000 gives the slot at
    // 600,000. It truncates towards zero, so a t before the anchor would not give an earlier slot;
    // the caller asks only once a slot has come due.
    const int64_t step = int64_t(c.intervalMinutes) * 60'000;
    return c.anchorUtcMillis + ((t - c.anchorUtcMillis) / step) * step;
}

} // namespace

std::vector<AutomationRule> automationRules(Library &lib)
{
    std::vector<AutomationRule> rules;
    // The id settles the order of rules that share a position, so the list comes out the same on
    // each read.
    auto q = lib.db().prepare("SELECT id, rule FROM automation_rules ORDER BY position, id");
    while (q.step())
        rules.push_back(decodeRule(q.blob(1), q.text(0)));
    return rules;
}

std::optional<AutomationRule> findAutomationRule(Library &lib, const std::string &id)
{
    auto q = lib.db().prepare("SELECT rule FROM automation_rules WHERE id = ?");
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    return decodeRule(q.blob(0), id);
}

// Writes the rule without touching its firings, schedules or approval; updateAutomationRuleRow
// adds that upkeep. The position is looked up and written in one transaction, so two new rules
// cannot be given the same place in between.
void storeAutomationRule(Library &lib, const AutomationRule &rule)
{
    Writer writer;
    Coder<AutomationRule>::write(writer, rule);
    const std::vector<uint8_t> &bytes = writer.bytes();
    lib.db().transaction([&] {
        auto existing = lib.db().prepare("SELECT position FROM automation_rules WHERE id = ?");
        existing.bind(1, rule.id);
        int64_t position = 0;
        if (existing.step()) {
            position = existing.int64(0);
        } else {
            // On an empty table max() is NULL, so coalesce makes the first position -1 + 1 = 0;
            // after positions 0 to 4 the next is 5. Gaps left by deleted rules are not filled.
            auto last = lib.db().prepare("SELECT coalesce(max(position), -1) + 1 FROM automation_rules");
            last.step();
            position = last.int64(0);
        }
        // Ends the open read of this row before the statement below replaces it.
        existing.reset();
        lib.db()
            .prepare("INSERT OR REPLACE INTO automation_rules (id, position, rule) VALUES (?, ?, ?)")
            .bind(1, rule.id)
            .bind(2, position)
            .bindBlob(3, bytes.data(), bytes.size())
            .run();
    });
}

void createAutomationRuleRow(Library &lib, const AutomationRule &rule)
{
    if (rule.id.empty())
        throw Failure("An automation rule needs an id");
    // The id check and the insert share a transaction, since storeAutomationRule alone would
    // silently replace a rule with the same id. It opens a transaction of its own, so
    // transaction() has to allow nesting here.
    lib.db().transaction([&] {
        if (ruleExists(lib, rule.id))
            throw Failure("An automation rule with this id already exists: " + rule.id);
        storeAutomationRule(lib, rule);
    });
}

void updateAutomationRuleRow(Library &lib, const AutomationRule &rule)
{
    lib.db().transaction([&] {
        // The old rule has to be read before the store below overwrites it, as both the hash
        // comparison and the switch-off test need it.
        const auto before = findAutomationRule(lib, rule.id);
        if (!before)
            throw Failure("Automation rule not found: " + rule.id);
        storeAutomationRule(lib, rule);
        const bool changed = automationRuleContentHash(*before) != automationRuleContentHash(rule);
        // A rename or switching a rule on leaves firings and schedules alone. With the schedule
        // rows gone, the next reconcile treats an enabled rule's intervals as new and starts them
        // at their next slot, so time spent switched off is not counted as missed slots.
        if (changed || (before->isEnabled && !rule.isEnabled)) {
            cancelFiresOfRule(lib, rule.id, nowMillis());
            lib.db().prepare("DELETE FROM automation_schedules WHERE rule_id = ?").bind(1, rule.id).run();
        }
    });
}

// The firing rows stay, with active ones marked cancelled, and the history is not removed either.
// A runner that still holds one of these firings can thus read the cancelled status.
void deleteAutomationRuleRow(Library &lib, const std::string &id)
{
    lib.db().transaction([&] {
        if (!ruleExists(lib, id))
            throw Failure("Automation rule not found: " + id);
        cancelFiresOfRule(lib, id, nowMillis());
        for (const char *sql : {"DELETE FROM automation_rules WHERE id = ?", "DELETE FROM automation_approvals WHERE rule_id = ?",
                                "DELETE FROM automation_schedules WHERE rule_id = ?"})
            lib.db().prepare(sql).bind(1, id).run();
    });
}

std::string automationRuleContentHash(const AutomationRule &rule)
{
    // The order of these writes and the encoding itself are part of the hash: changing either
    // makes approvals already stored stop matching, so the rules would need approval again.
    Writer w;
    Coder<std::vector<AutomationConfiguredTrigger>>::write(w, rule.triggers);
    Coder<AutomatonScope>::write(w, rule.scope);
    Coder<SmartFolderQuery>::write(w, rule.condition);
    Coder<std::vector<RuleAction>>::write(w, rule.actions);
    return sha256Hex(w.bytes().data(), w.bytes().size());
}

// Nothing deletes the approval when a rule is edited; it merely stops matching. Editing the rule
// back to the approved content makes the same approval count again. A rule with no approval row
// gives false.
bool automationRuleApproved(Library &lib, const AutomationRule &rule)
{
    auto q = lib.db().prepare("SELECT content_hash FROM automation_approvals WHERE rule_id = ?");
    q.bind(1, rule.id);
    return q.step() && q.text(0) == automationRuleContentHash(rule);
}

std::string grantAutomationRuleApproval(Library &lib, const AutomationRule &rule)
{
    // Hashes the rule passed in, not the stored row, so a caller approving what is in the library
    // must pass the rule as it stands there.
    const std::string hash = automationRuleContentHash(rule);
    lib.db()
        .prepare("INSERT OR REPLACE INTO automation_approvals (rule_id, content_hash, granted_at_ms) VALUES (?, ?, ?)")
        .bind(1, rule.id)
        .bind(2, hash)
        .bind(3, nowMillis())
        .run();
    return hash;
}

std::vector<std::string> automationRuleMatches(Library &lib, const AutomationRule &rule,
                                               const std::optional<std::vector<std::string>> &onlyIds)
{
    // The query grows by AND clauses: scope, then the optional id list, the rule's condition and
    // visibility. Each part must therefore be a complete condition by itself.
    Sql q("SELECT a.id FROM assets a WHERE a.deleted_at IS NULL");
    std::visit(automation::Overload{[](const AutomatonScope_Global &) {},
                        [&](const AutomatonScope_Folder &f) {
                            q << " AND a.seq IN (SELECT asset_seq FROM folder_assets WHERE folder_id = ";
                            q.bind(f.id) << ")";
                        },
                        [&](const AutomatonScope_Tag &t) {
                            q << " AND a.seq IN (SELECT asset_seq FROM tag_assets WHERE tag_id = ";
                            q.bind(t.id) << ")";
                        },
                        [&](const AutomatonScope_AssetType &t) {
                            // "image" names a kind, "image/png" one type.
                            if (t.assetType.find('/') != std::string::npos) {
                                q << " AND a.mime_type = ";
                                q.bind(t.assetType);
                            } else {
                                // Compares the start of the type including the slash: "image"
                                // takes the first 5 + 1 characters and tests them against
                                // "image/", so "image/png" matches and "imagex/png" does not.
                                // Unlike LIKE, this gives % and _ in the scope's text no special
                                // meaning.
                                q << " AND substr(a.mime_type, 1, length(";
                                q.bind(t.assetType) << ") + 1) = ";
                                q.bind(t.assetType + "/");
                            }
                        },
                        [&](const auto &) { q << " AND 0"; }},
               rule.scope.value);
    // An absent list means no restriction, while a present one filters even when it is empty. The
    // ids travel as one JSON value, so a long list does not run into SQLite's limit on bound
    // parameters.
    if (onlyIds) {
        q << " AND a.id IN (SELECT value FROM json_each(";
        q.bind(jsonTextList(*onlyIds)) << "))";
    }
    // The brackets keep an OR inside the condition from escaping the scope and trash tests before
    // it.
    q << " AND (" << smartQueryCondition(lib, rule.condition, MemberTest::gathered) << ")";
    detail::appendVisibility(q, lib);
    q << " ORDER BY a.seq";
    auto st = q.prepare(lib.db());
    std::vector<std::string> out;
    while (st.step())
        out.push_back(st.text(0));
    return out;
}

// ---- history

void recordAutomationHistory(Library &lib, const std::vector<AutomationHistoryRecord> &records)
{
    if (records.empty())
        return;
    lib.db().transaction([&] {
        // Collects the rules touched, so each is trimmed once after all the inserts rather than
        // once per record.
        std::set<std::string> rules;
        auto insert = lib.db().prepare(
            "INSERT INTO automation_history (rule_id, kind, state, recorded_at_ms, started_at_ms, finished_at_ms, "
            "action_id, reason, dry_run) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto &r : records) {
            // The record's own seq is not written; readers get it from the table's column.
            insert.bind(1, r.ruleId).bind(2, r.kind).bind(3, r.state).bind(4, r.recordedAt).bind(5, r.startedAt);
            insert.bind(6, r.finishedAt).bind(7, r.actionId).bind(8, r.reason).bind(9, r.dryRun).run();
            insert.reset();
            rules.insert(r.ruleId);
        }
        // OFFSET finds the newest entry beyond the ones to keep, and it goes with everything
        // older. With seq 1 to 1003 for a rule and 1000 kept, it finds 3 and deletes 1 to 3. With
        // 1000 entries or fewer the subquery is NULL, the comparison is never true and nothing is
        // deleted.
        for (const auto &id : rules)
            lib.db()
                .prepare("DELETE FROM automation_history WHERE rule_id = ?1 AND seq <= (SELECT seq FROM automation_history "
                         "WHERE rule_id = ?1 ORDER BY seq DESC LIMIT 1 OFFSET ?2)")
                .bind(1, id)
                .bind(2, int64_t(kHistoryKeptPerRule))
                .run();
    });
}

std::vector<AutomationHistoryRecord> automationHistory(Library &lib, const std::string &ruleId, int limit,
                                                       std::optional<int64_t> beforeSeq)
{
    auto q = lib.db().prepare("SELECT seq, rule_id, kind, state, recorded_at_ms, started_at_ms, finished_at_ms, action_id, "
                              "reason, dry_run FROM automation_history WHERE rule_id = ? AND seq < ? "
                              "ORDER BY seq DESC LIMIT ?");
    // Without a starting point the largest integer stands in, so the same query serves the first
    // page. The bound is exclusive: passing the seq of the last record read gives the next older
    // one first.
    q.bind(1, ruleId).bind(2, beforeSeq.value_or(INT64_MAX)).bind(3, int64_t(limit));
    std::vector<AutomationHistoryRecord> out;
    while (q.step())
        out.push_back(AutomationHistoryRecord{q.int64(0), q.text(1), q.text(2), q.text(3), q.int64(4), q.optInt64(5),
                                              q.optInt64(6), q.optText(7), q.optText(8), q.int64(9) != 0});
    return out;
}

// ---- schedules and firings

ScheduleReconcile reconcileAutomationSchedules(Library &lib, int64_t now)
{
    ScheduleReconcile report;
    lib.db().transaction([&] {
        // Starts as every interval trigger that should have a schedule; entries that match a
        // stored row are taken out below, so what is left is new. Two triggers with the same id in
        // one rule share a key, and the later one wins.
        std::map<std::pair<std::string, std::string>, WantedSchedule> wanted;
        for (const auto &rule : automationRules(lib)) {
            if (!rule.isEnabled)
                continue;
            for (const auto &t : rule.triggers)
                if (automation::triggerRuns(t))
                    if (const auto *s = std::get_if<AutomationTriggerConfiguration_IntervalSchedule>(&t.configuration.value))
                        wanted[{rule.id, t.id}] = WantedSchedule{rule.id, t.id, *s};
        }
        // A schedule with its stored progress: nextDue is the first slot not yet handled, lastSeen
        // the time of the previous reconcile.
        struct Kept {
            WantedSchedule schedule;
            int64_t nextDue;
            int64_t lastSeen;
        };
        std::vector<Kept> kept;
        std::vector<std::pair<std::string, std::string>> gone;
        {
            // Rows to drop are only noted here and deleted after the block has closed the query,
            // so the table does not change while it is being read.
            auto q = lib.db().prepare("SELECT rule_id, trigger_id, interval_minutes, anchor_ms, misfire, next_due_ms, "
                                      "last_seen_ms FROM automation_schedules");
            while (q.step()) {
                const std::pair<std::string, std::string> key{q.text(0), q.text(1)};
                const auto it = wanted.find(key);
                const bool same = it != wanted.end() && int64_t(it->second.config.intervalMinutes) == q.int64(2) &&
                                  it->second.config.anchorUtcMillis == q.int64(3) &&
                                  int64_t(it->second.config.misfirePolicy) == q.int64(4);
                // A schedule with changed settings is dropped but stays in `wanted`, so it is
                // created afresh below, and schedulesChanged counts both steps.
                if (!same) {
                    gone.push_back(key);
                    continue;
                }
                kept.push_back(Kept{it->second, q.int64(5), q.int64(6)});
                wanted.erase(it);
            }
        }
        for (const auto &[ruleId, triggerId] : gone) {
            lib.db().prepare("DELETE FROM automation_schedules WHERE rule_id = ? AND trigger_id = ?").bind(1, ruleId).bind(2, triggerId).run();
            // Only queued firings are cancelled; one already running finishes, unlike when the
            // whole rule is changed, switched off or deleted.
            lib.db()
                .prepare("UPDATE automation_fires SET status = 'cancelled', finished_at_ms = ? WHERE rule_id = ? AND "
                         "trigger_id = ? AND status = 'queued'")
                .bind(1, now)
                .bind(2, ruleId)
                .bind(3, triggerId)
                .run();
            report.firesCancelled += uint32_t(lib.db().changes());
            ++report.schedulesChanged;
        }
        // A new schedule starts at its next slot: nothing before it was ever due.
        for (const auto &[key, w] : wanted) {
            // A slot that falls exactly on `now` is due at once and is queued by the loop below in
            // this same call.
            kept.push_back(Kept{w, firstSlotFrom(w.config, now), now});
            ++report.schedulesChanged;
        }
        auto save = lib.db().prepare("INSERT OR REPLACE INTO automation_schedules (rule_id, trigger_id, interval_minutes, "
                                     "anchor_ms, misfire, next_due_ms, last_seen_ms) VALUES (?, ?, ?, ?, ?, ?, ?)");
        auto queue = lib.db().prepare("INSERT OR IGNORE INTO automation_fires (id, rule_id, trigger_id, scheduled_at_ms, "
                                      "created_at_ms, status) VALUES (?, ?, ?, ?, ?, 'queued')");
        for (auto &k : kept) {
            const auto &c = k.schedule.config;
            if (k.nextDue <= now) {
                const int64_t latest = lastSlotUntil(c, now);
                const int64_t step = int64_t(c.intervalMinutes) * 60'000;
                // Counts the slots from nextDue to the latest, both included. With step 300,000,
                // nextDue 600,000 and now 1,300,000, latest is 1,200,000 and due is 600,000 /
                // 300,000 + 1 = 3.
                const int64_t due = (latest - k.nextDue) / step + 1;
                // A gap: the slots came due while nothing was ticking.
                const bool gap = now - std::max(k.lastSeen, k.nextDue) > kScheduleGapMs;
                const bool fire = !gap || c.misfirePolicy == AutomationScheduleMisfirePolicy::runOnce;
                // However many slots came due, at most one firing is queued, dated to the latest
                // of them. An insert that SQLite ignores as a conflict adds 0 to firesQueued.
                if (fire) {
                    queue.bind(1, uuidV4()).bind(2, k.schedule.ruleId).bind(3, k.schedule.triggerId).bind(4, latest).bind(5, now).run();
                    queue.reset();
                    report.firesQueued += uint32_t(lib.db().changes());
                }
                // With 3 slots due, 2 are skipped when one fires and all 3 when the misfire policy
                // holds it back.
                report.slotsSkipped += uint32_t(due - (fire ? 1 : 0));
                // Lies after `now` whether or not a firing was queued, so a second tick does not
                // handle the same slots again.
                k.nextDue = latest + step;
            }
            // Written for unchanged schedules too, because last_seen_ms must advance on each tick
            // for the gap test to work.
            save.bind(1, k.schedule.ruleId).bind(2, k.schedule.triggerId).bind(3, int64_t(c.intervalMinutes));
            save.bind(4, c.anchorUtcMillis).bind(5, int64_t(c.misfirePolicy)).bind(6, k.nextDue).bind(7, now).run();
            save.reset();
        }
    });
    return report;
}

std::optional<int64_t> nextScheduledAt(Library &lib, const std::string &ruleId)
{
    // min() over no rows still returns one row holding NULL, so a rule without schedules gives
    // nullopt.
    auto q = lib.db().prepare("SELECT min(next_due_ms) FROM automation_schedules WHERE rule_id = ?");
    q.bind(1, ruleId);
    q.step();
    return q.optInt64(0);
}

// Only lists the firings and leaves them queued; a caller must win claimAutomationFire before
// running one, since it may have been cancelled or taken since.
std::vector<AutomationFire> dueAutomationFires(Library &lib, int64_t now, int limit)
{
    auto q = lib.db().prepare("SELECT " QE_FIRE_COLUMNS " FROM automation_fires WHERE status = 'queued' AND "
                              "scheduled_at_ms <= ? ORDER BY scheduled_at_ms, id LIMIT ?");
    q.bind(1, now).bind(2, int64_t(limit));
    std::vector<AutomationFire> out;
    while (q.step())
        out.push_back(readFire(q));
    return out;
}

bool claimAutomationFire(Library &lib, const std::string &fireId, int64_t now)
{
    bool claimed = false;
    lib.db().transaction([&] {
        // The status test inside the update is what makes the claim exclusive: the first caller
        // moves the row out of 'queued', and a second one changes no row and gets false. Each
        // successful claim also counts as an attempt.
        lib.db()
            .prepare("UPDATE automation_fires SET status = 'running', started_at_ms = ?, attempts = attempts + 1 "
                     "WHERE id = ? AND status = 'queued'")
            .bind(1, now)
            .bind(2, fireId)
            .run();
        claimed = lib.db().changes() == 1;
    });
    return claimed;
}

void finishAutomationFire(Library &lib, const AutomationFire &f)
{
    // CASE looks at the status in the row, not the one passed in, so a cancellation made during
    // the run survives. The finish time and counts are overwritten even then, showing how far the
    // run got.
    lib.db()
        .prepare("UPDATE automation_fires SET status = CASE WHEN status = 'cancelled' THEN status ELSE ? END, "
                 "finished_at_ms = ?, selected = ?, succeeded = ?, failed = ?, skipped = ?, cancelled = ?, "
                 "waiting_retry = ? WHERE id = ?")
        .bind(1, f.status)
        .bind(2, f.finishedAt)
        .bind(3, int64_t(f.selected))
        .bind(4, int64_t(f.succeeded))
        .bind(5, int64_t(f.failed))
        .bind(6, int64_t(f.skipped))
        .bind(7, int64_t(f.cancelled))
        .bind(8, int64_t(f.waitingRetry))
        .bind(9, f.id)
        .run();
}

std::optional<std::string> automationFireStatus(Library &lib, const std::string &fireId)
{
    // Gives a runner the present status, including a cancellation made after its claim; an unknown
    // id gives nullopt.
    auto q = lib.db().prepare("SELECT status FROM automation_fires WHERE id = ?");
    q.bind(1, fireId);
    if (!q.step())
        return std::nullopt;
    return q.text(0);
}

std::vector<AutomationFire> automationFires(Library &lib, int limit)
{
    auto q = lib.db().prepare("SELECT " QE_FIRE_COLUMNS " FROM automation_fires ORDER BY scheduled_at_ms DESC, "
                              "created_at_ms DESC LIMIT ?");
    q.bind(1, int64_t(limit));
    std::vector<AutomationFire> out;
    while (q.step())
        out.push_back(readFire(q));
    return out;
}

// For a running firing this only marks the row; the work stops when its runner reads the status. A
// firing that has ended, or an unknown id, gives 0.
uint32_t cancelAutomationFire(Library &lib, const std::string &fireId, int64_t now)
{
    lib.db()
        .prepare("UPDATE automation_fires SET status = 'cancelled', finished_at_ms = ? WHERE id = ? AND "
                 "status IN ('queued', 'running', 'waiting_retry')")
        .bind(1, now)
        .bind(2, fireId)
        .run();
    return uint32_t(lib.db().changes());
}

} // namespace qe
