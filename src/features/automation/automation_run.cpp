/*
 * Runs or previews one rule by hand and turns the outcome into a toast, with a dialog where one
 * line is not enough. The report's targets are gathered before the first await, so the result can
 * still be shown after the view closes, while dialogs need the view to be mounted. A real run
 * passes the approval check first; a preview skips it. Receipts are read after the run and only
 * enrich the message. Each path, refusal and caught error included, ends by moving the health
 * revision.
 */
#include "automation_run.h"

#include "api/automations.h"
#include "api/plugin_actions.h"
#include "automation_manager.h"
#include "core/providers/app_scope.h"
#include "localization/app_localizations.h"
#include "logic/automation_labels.h"
#include "widgets/qml_dialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAutomationRun, "quonta.automation.run")

namespace automation {

RunReport::RunReport(const MenuContext &context)
    : texts(lookupAppLocalizations(QLocale(context.texts().localeName()))), toasts(context.toasts), scope(context.scope)
{
}

void RunReport::show(const QString &message) const
{
    if (toasts)
        toasts->showMessage(message);
}

void RunReport::showRunError() const
{
    // The inner text fills the {detail} place of the outer one, so nothing from the exception
    // reaches the user.
    show(workspaceText(*texts, QStringLiteral("runError"), {{QStringLiteral("detail"), workspaceText(*texts, QStringLiteral("safeFailure"))}}));
}

void RunReport::refreshHealth() const
{
    if (scope)
        AutomationHealthRevision::of(*scope).refresh();
}

QCoro::Task<bool> ensureRuleApproval(MenuContext context, AutomationRule rule)
{
    // Two cases pass without a dialog: a rule with no trash action, which costs no engine call,
    // and one whose approval the engine already holds.
    if (!automationRuleTrashes(rule))
        co_return true;
    auto status = api::automationRuleApprovalStatus(rule.id);
    if (co_await status)
        co_return true;
    // Checked after the status await, because the view may have closed in the meantime. With
    // nobody to ask, the answer is no.
    if (!context.mounted() || !context.dialogs || !context.texts)
        co_return false;
    const AppLocalizations &texts = context.texts();
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), workspaceText(texts, QStringLiteral("approveTitle")));
    properties.insert(QStringLiteral("message"), workspaceText(texts, QStringLiteral("approveBody")));
    properties.insert(QStringLiteral("confirmLabel"), workspaceText(texts, QStringLiteral("approve")));
    properties.insert(QStringLiteral("cancelLabel"), workspaceText(texts, QStringLiteral("cancel")));
    properties.insert(QStringLiteral("isDestructive"), false);
    auto ask = context.dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
    const QVariant answer = co_await ask;
    // Only a real boolean true counts as consent. The type is tested because QVariant would also
    // convert a text such as "yes" to true.
    if (answer.typeId() != QMetaType::Bool || !answer.toBool())
        co_return false;
    // Awaited before answering true: a failed grant throws to the caller and the run does not
    // start.
    auto grant = api::grantAutomationRuleApproval(rule.id);
    co_await grant;
    co_return true;
}

QCoro::Task<void> runRuleFromUi(MenuContext context, AutomationRule rule, bool preview)
{
    const RunReport report(context);
    const std::shared_ptr<const AppLocalizations> &texts = report.texts;
    try {
        // Stays true for a preview, which therefore runs without a question. After a refusal
        // everything down to the health refresh is skipped, and no toast appears.
        bool approved = true;
        if (!preview) {
            auto approval = ensureRuleApproval(context, rule);
            approved = co_await approval;
        }
        if (approved) {
            auto call = preview ? api::previewAutomationRuleManual(rule.id) : api::runAutomationRuleManual(rule.id);
            const AutomationManualRunSummary summary = co_await call;
            // The run is over whatever its receipts say: one that cannot be read leaves the
            // report to the run's own counts instead of calling the run failed.
            QList<RunReceipt> receipts;
            // A separate try, so that an unreadable listing leaves `receipts` empty and the flow
            // goes on to the toast. In the outer one it would be reported as a run error.
            try {
                auto listing = api::listPluginActionReceipts(summary.correlationId);
                receipts = decodeRunReceipts(co_await listing);
            } catch (const std::exception &e) {
                qCWarning(lcAutomationRun).noquote() << "A run's receipts could not be read:" << e.what();
            }
            // A preview that proposed tags says what would change before its line.
            const QList<PreviewGroup> groups = preview ? groupPreviewReceipts(receipts) : QList<PreviewGroup>{};
            if (!groups.isEmpty() && context.mounted() && context.dialogs) {
                // Four parallel lists: entry i of each describes the same group, so every pass has
                // to append to all four.
                QStringList tags, counts, providers, explanations;
                for (const PreviewGroup &g : groups) {
                    tags.append(workspaceText(*texts, QStringLiteral("previewAddTag"), {{QStringLiteral("tag"), g.tag}}));
                    counts.append(texts->pluginProposalAssets(double(g.count)));
                    providers.append(workspaceText(*texts, QStringLiteral("previewProvidedBy"), {{QStringLiteral("name"), g.provider}}));
                    explanations.append(g.explanation);
                }
                QVariantMap properties;
                properties.insert(QStringLiteral("tags"), tags);
                properties.insert(QStringLiteral("counts"), counts);
                properties.insert(QStringLiteral("providers"), providers);
                properties.insert(QStringLiteral("explanations"), explanations);
                auto shown = context.dialogs->show(QStringLiteral("Quonta.AutomationWorkspace"), QStringLiteral("PluginPreviewReceiptsDialog"), properties);
                // The preview dialog is awaited, so the toast comes after it closes.
                co_await shown;
            }
            QList<AutomationManualAssetResult> failures;
            for (const AutomationManualAssetResult &r : summary.assetResults)
                if (r.status == AutomationManualAssetStatus::failed)
                    failures.append(r);
            // True only for a rule whose single action invokes an installed capability; with a
            // second action beside it this is false.
            const bool capabilityOnly = rule.actions.size() == 1 && rule.actions.first().is<RuleAction_InvokeInstalledCapability>();
            QString message = runFeedback(*texts, summary, receipts, capabilityOnly);
            // One failure fits in the toast as a second line, with the safe text when it has no
            // message. With none the line stays as it is; from two on, the toast keeps its line
            // and a dialog lists the messages.
            if (failures.size() == 1)
                message += QLatin1Char('\n') + failures.first().message.value_or(workspaceText(*texts, QStringLiteral("safeFailure")));
            report.show(message);
            if (failures.size() >= 2 && context.mounted() && context.dialogs) {
                QStringList messages;
                for (const AutomationManualAssetResult &f : failures)
                    messages.append(f.message.value_or(workspaceText(*texts, QStringLiteral("safeFailure"))));
                QVariantMap properties;
                properties.insert(QStringLiteral("messages"), messages);
                properties.insert(QStringLiteral("correlationId"), summary.correlationId);
                auto shown = context.dialogs->show(QStringLiteral("Quonta.AutomationWorkspace"), QStringLiteral("AutomationRunFailureDialog"), properties);
                co_await shown;
            }
        }
    } catch (const std::exception &e) {
        qCWarning(lcAutomationRun).noquote() << "A manual run failed:" << e.what();
        report.showRunError();
    }
    // Placed after the try, so views of rule health reread also when the run failed or was
    // refused.
    report.refreshHealth();
}

} // namespace automation
