/*
 * Decides whether an edited automation rule may be saved and turns its action drafts into the
 * actions to store, leaving validation and building to the catalog calls passed in.
 */
#include "automation_draft_policy.h"

#include "automation_rule_draft_controller.h"

#include <stdexcept>

// Marks an action the editor doesn't support but still carries in its stored form.
bool automationDraftPreserved(const AutomationActionDraft &draft)
{
    return !draft.supported && draft.action.has_value();
}

bool automationDraftCanSave(const AutomationCatalogCalls &calls, const QList<AutomationActionDraft> &actions,
                            bool triggersUnchanged, const QString &name, const QList<AutomationTriggerDraft> &triggers)
{
    if (name.trimmed().isEmpty() || actions.isEmpty())
        return false;
    if (!calls.validateTriggerSet(triggers).isEmpty())
        return false;
    for (const AutomationActionDraft &draft : actions) {
        const bool preserved = automationDraftPreserved(draft);
        if (!preserved && !calls.validateActionDraft(draft).isEmpty())
            return false;
        // A preserved action skips draft validation, but once the triggers have changed it must
        // still be compatible with them.
        if (preserved && triggersUnchanged)
            continue;
        if (!calls.compatibility(triggers, draft.actionKey).compatible)
            return false;
    }
    return true;
}

// Output order follows the drafts. One draft that doesn't build throws, so no partial list is
// returned.
QList<RuleAction> buildPersistedActions(const AutomationCatalogCalls &calls, const QList<AutomationActionDraft> &actions)
{
    QList<RuleAction> out;
    out.reserve(actions.size());
    for (const AutomationActionDraft &draft : actions) {
        // A stored action is passed on unchanged, whether or not the draft is supported.
        if (draft.action) {
            out.append(*draft.action);
            continue;
        }
        const AutomationActionBuildResult built = calls.buildAction(draft);
        if (!built.action)
            throw std::runtime_error("The action \"" + draft.actionKey.toStdString() + "\" does not build");
        out.append(*built.action);
    }
    return out;
}
