// The automation catalogue: answered at once, so the rule editor asks while it renders.
#include "core/app_state.h"
#include "handlers/automation_catalog.h"
#include "store/automation_catalog.h"

namespace qe {

void registerAutomationCatalogModule(ModuleHandlers<AutomationCatalogHandlers> &h, AppState &app)
{
    using namespace automation;
    // The folder checks read the open library; without one they are left out.
    auto lib = [&app] { return app.libraryOrNull(); };
    h.listAutomationActionDescriptors = [] { return actionDescriptors(); };
    h.listAutomationTriggerDescriptors = [] { return triggerDescriptors(); };
    h.projectAutomationAction = [](RuleAction a) { return projectAction(a); };
    h.projectAutomationTrigger = [](AutomationConfiguredTrigger t) { return projectTrigger(t); };
    h.buildAutomationAction = [lib](AutomationActionDraft d) { return buildAction(lib().get(), d); };
    h.validateAutomationActionDraft = [lib](AutomationActionDraft d) { return validateActionDraft(lib().get(), d); };
    h.validateAutomationTriggerDraft = [](AutomationTriggerDraft d) { return validateTriggerDraft(d); };
    h.validateAutomationTriggerSet = [](std::vector<AutomationTriggerDraft> d) { return validateTriggerSet(d); };
    h.buildAutomationTriggerSet = [](std::vector<AutomationTriggerDraft> d) { return buildTriggerSet(d); };
    h.checkAutomationActionCompatibilityForTriggerSet = [](std::vector<AutomationTriggerDraft> d, std::string key) {
        return compatibility(d, key);
    };
}

} // namespace qe
