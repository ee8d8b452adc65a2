// Automation rules: storage, approval, runs by hand and the interval schedules the client's
// timer drives.
#include "core/app_state.h"
#include "core/failure.h"
#include "handlers/automations.h"
#include "modules/automation_runner.h"
#include "store/automation_store.h"

namespace qe {

namespace {
// Returns a copy, so the caller's rule does not change if the stored one is edited while it runs.
AutomationRule ruleOrThrow(Library &lib, const std::string &id)
{
    auto rule = findAutomationRule(lib, id);
    if (!rule)
        throw Failure("Automation rule not found: " + id);
    return *rule;
}

AutomationScheduledFireSummary fireSummary(const AutomationFire &f, const std::optional<AutomationRule> &rule)
{
    AutomationScheduledFireSummary s;
    s.id = f.id;
    // The rule may have been deleted since the firing was queued; its id then serves as the label.
    s.label = rule ? rule->name : f.ruleId;
    s.infoText = f.ruleId + ":" + f.triggerId;
    s.scheduledAtMillis = f.scheduledAt;
    s.infoMillis = f.createdAt;
    s.infoMillisA = f.startedAt;
    s.infoMillisB = f.finishedAt;
    s.selectedCount = f.selected;
    s.succeededCount = f.succeeded;
    s.failedCount = f.failed;
    s.skippedCount = f.skipped;
    s.cancelledCount = f.cancelled;
    s.waitingRetryCount = f.waitingRetry;
    s.attempts = f.attempts;
    s.status = f.status;
    return s;
}
} // namespace

void registerAutomationsModule(ModuleHandlers<AutomationsHandlers> &h, AppState &app)
{
    // Asks for the library on every call, so the handlers follow whichever one is open. They hold
    // `app` by reference, so it must outlive them.
    auto lib = [&app] { return app.library(); };
    h.getAutomationRules = [lib] { return automationRules(*lib()); };
    h.createAutomationRule = [lib](AutomationRule rule) { createAutomationRuleRow(*lib(), rule); };
    h.updateAutomationRule = [lib](AutomationRule rule) { updateAutomationRuleRow(*lib(), rule); };
    h.deleteAutomationRule = [lib](std::string id) { deleteAutomationRuleRow(*lib(), id); };
    h.automationRuleApprovalStatus = [lib](std::string id) {
        // Held in a local so that finding the rule and acting on it use the same library, even if
        // another is opened in between. The handlers below do the same.
        auto l = lib();
        return automationRuleApproved(*l, ruleOrThrow(*l, id));
    };
    h.grantAutomationRuleApproval = [lib](std::string id) {
        auto l = lib();
        return grantAutomationRuleApproval(*l, ruleOrThrow(*l, id));
    };
    h.runAutomationRuleManual = [lib](std::string id) {
        auto l = lib();
        // The default request is a real run over the rule's whole scope, with no firing attached.
        return automation::runRule(*l, ruleOrThrow(*l, id), automation::RunRequest{});
    };
    h.previewAutomationRuleManual = [lib](std::string id) {
        auto l = lib();
        return automation::runRule(*l, ruleOrThrow(*l, id), automation::RunRequest{.preview = true});
    };
    h.reconcileAutomationSchedules = [lib] {
        // Uses the runner's clock, so a clock set by tests governs queueing as well as processing.
        const ScheduleReconcile r = reconcileAutomationSchedules(*lib(), automation::now());
        // The last value is the sum of firings queued and cancelled: 3 queued and 1 cancelled give
        // 4.
        return AutomationScheduleReconcileReport{r.schedulesChanged, r.firesQueued, r.slotsSkipped, r.firesCancelled,
                                                 r.firesQueued + r.firesCancelled};
    };
    h.processAutomationScheduleWork = [lib](uint32_t budget) { return automation::processScheduleWork(*lib(), budget); };
    h.listAutomationScheduledFires = [lib](uint32_t limit) {
        auto l = lib();
        std::vector<AutomationScheduledFireSummary> out;
        // At most 50 firings are asked for, so a limit of 200 becomes 50. Each one costs a rule
        // lookup for its label.
        for (const AutomationFire &f : automationFires(*l, int(std::min<uint32_t>(limit, 50))))
            out.push_back(fireSummary(f, findAutomationRule(*l, f.ruleId)));
        return out;
    };
    h.cancelAutomationScheduledFire = [lib](std::string fireId) {
        // A firing already running checks its stored status only between runs of assets, so the
        // run in progress is completed first.
        return cancelAutomationFire(*lib(), fireId, automation::now());
    };
}

} // namespace qe
