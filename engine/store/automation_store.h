// The library's automation rules, each kept whole in the interface's encoding, in their order;
// their approvals, interval schedules, scheduled firings and history.
#pragma once

#include "engine_types_automations.h"
#include "store/library.h"

#include <optional>
#include <vector>

namespace qe {

// In stored order; empty when there are none.
std::vector<AutomationRule> automationRules(Library &lib);
std::optional<AutomationRule> findAutomationRule(Library &lib, const std::string &id);
// Puts a rule after the others (or replaces the one with its id, in its place).
void storeAutomationRule(Library &lib, const AutomationRule &rule);
// Refused for an id already taken.
void createAutomationRuleRow(Library &lib, const AutomationRule &rule);
// Refused for an unknown id. A change of what the rule does (not of its name or switch) voids
// its approval; its schedules are reconciled at the next tick, and its queued firings cancelled.
void updateAutomationRuleRow(Library &lib, const AutomationRule &rule);
// Refused for an unknown id; its approval, schedules and queued firings go with it.
void deleteAutomationRuleRow(Library &lib, const std::string &id);

// SHA-256 (hex) of what the rule does: triggers, scope, condition and actions in the interface's
// encoding. The name and the switch are left out, so a rename keeps an approval.
std::string automationRuleContentHash(const AutomationRule &rule);
bool automationRuleApproved(Library &lib, const AutomationRule &rule);
// Records the approval of the rule as it is now; returns the hash approved.
std::string grantAutomationRuleApproval(Library &lib, const AutomationRule &rule);

// The ids of the untrashed, visible assets of the rule's scope that meet its condition (within
// `onlyIds` when given), oldest import first. A collection or selection scope matches none here.
std::vector<std::string> automationRuleMatches(Library &lib, const AutomationRule &rule,
                                               const std::optional<std::vector<std::string>> &onlyIds);

// ---- history

struct AutomationHistoryRecord {
    int64_t seq = 0;
    std::string ruleId;
    std::string kind; // "action" or "fire"
    std::string state;
    int64_t recordedAt = 0;
    std::optional<int64_t> startedAt;
    std::optional<int64_t> finishedAt;
    std::optional<std::string> actionId;
    std::optional<std::string> reason;
    bool dryRun = false;
};
inline constexpr int kHistoryKeptPerRule = 1000;
// Keeps the newest kHistoryKeptPerRule entries of each rule.
void recordAutomationHistory(Library &lib, const std::vector<AutomationHistoryRecord> &records);
// Newest first; `beforeSeq` continues below an entry already read.
std::vector<AutomationHistoryRecord> automationHistory(Library &lib, const std::string &ruleId, int limit,
                                                       std::optional<int64_t> beforeSeq);

// ---- schedules and firings

struct AutomationFire {
    std::string id;
    std::string ruleId;
    std::string triggerId;
    int64_t scheduledAt = 0;
    int64_t createdAt = 0;
    std::optional<int64_t> startedAt;
    std::optional<int64_t> finishedAt;
    uint64_t selected = 0, succeeded = 0, failed = 0, skipped = 0, cancelled = 0, waitingRetry = 0;
    uint32_t attempts = 0;
    std::string status; // "queued", "running", "succeeded", "failed", "skipped", "cancelled", "completed_with_issues"
};

// A slot that came due this long after the previous tick counts as missed (ticks come every 30 s).
inline constexpr int64_t kScheduleGapMs = 90'000;

struct ScheduleReconcile {
    uint32_t schedulesChanged = 0; // added, removed or reconfigured
    uint32_t firesQueued = 0;
    uint32_t slotsSkipped = 0;
    uint32_t firesCancelled = 0;
};
// Brings the schedules in line with the enabled rules' interval triggers and queues a firing for
// each that came due by `now`, in one write transaction.
ScheduleReconcile reconcileAutomationSchedules(Library &lib, int64_t now);
// The next slot of any schedule of the rule.
std::optional<int64_t> nextScheduledAt(Library &lib, const std::string &ruleId);

// Queued firings due by `now`, oldest first.
std::vector<AutomationFire> dueAutomationFires(Library &lib, int64_t now, int limit);
// Takes a queued firing for this caller; false when another tick took it or it was cancelled.
bool claimAutomationFire(Library &lib, const std::string &fireId, int64_t now);
// Records how a running firing ended; a firing cancelled meanwhile stays cancelled.
void finishAutomationFire(Library &lib, const AutomationFire &fire);
std::optional<std::string> automationFireStatus(Library &lib, const std::string &fireId);
// Newest first.
std::vector<AutomationFire> automationFires(Library &lib, int limit);
// Cancels an active firing; returns how many it cancelled (0 or 1).
uint32_t cancelAutomationFire(Library &lib, const std::string &fireId, int64_t now);

} // namespace qe
