/*
 * Runs a stored rule by id, shows its counts or the safe error text in a toast, and brackets the
 * whole with the `running` callback. The rule is looked up in the loaded list only to decide on
 * the approval; the engine is given just the id.
 */
#include "automation_run_feedback.h"

#include "api/automations.h"
#include "automation_manager.h"
#include "automation_run.h"
#include "core/providers/app_scope.h"
#include "localization/app_localizations.h"
#include "logic/automation_labels.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRunFeedback, "quonta.automation.runnow")

namespace automation {

QCoro::Task<void> runAutomationWithFeedback(MenuContext context, QString ruleId, std::function<void(bool)> running)
{
    const RunReport report(context);
    running(true);
    bool tried = false;
    try {
        // The approval is asked of the rule as stored; one the list does not hold runs as the
        // engine finds it (and an unknown id fails there).
        std::optional<AutomationRule> stored;
        // Copied out of the list, since the list may be replaced during the awaits below and the
        // pointer would then dangle.
        if (report.scope)
            if (const QList<AutomationRule> *rules = AutomationManager::of(*report.scope).peek().valueOrNull())
                for (const AutomationRule &r : *rules)
                    if (r.id == ruleId)
                        stored = r;
        bool approved = true;
        if (stored) {
            auto approval = ensureRuleApproval(context, *stored);
            approved = co_await approval;
        }
        // A refusal leaves `tried` false, so it ends without a toast and without moving the health
        // revision.
        if (approved) {
            tried = true;
            auto call = api::runAutomationRuleManual(ruleId);
            const AutomationManualRunSummary summary = co_await call;
            report.show(workspaceText(*report.texts, QStringLiteral("runCounts"),
                               {{QStringLiteral("succeeded"), QString::number(summary.succeededCount)},
                                {QStringLiteral("failed"), QString::number(summary.failedCount)}}));
        }
    } catch (const std::exception &e) {
        // Set here too, because the approval step can throw before the run is reached.
        tried = true;
        qCWarning(lcRunFeedback).noquote() << "Run Now failed:" << e.what();
        report.showRunError();
    }
    if (tried)
        report.refreshHealth();
    running(false);
}

} // namespace automation
