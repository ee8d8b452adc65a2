// Automation rules: what the library stores of them. Writing and running them come with the
// automation workspace.
#include "core/app_state.h"
#include "handlers/automations.h"
#include "store/automation_store.h"

namespace qe {

void registerAutomationsModule(ModuleHandlers<AutomationsHandlers> &h)
{
    auto lib = [] { return AppState::instance().library(); };
    h.getAutomationRules = [lib] { return automationRules(*lib()); };
}

} // namespace qe
