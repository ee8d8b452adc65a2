// Run Now of the rule editor: the stored rule run by hand, its counts or its failure in a toast.
#pragma once

#include "features/context_menu/menu_context.h"

#include <QCoroTask>
#include <functional>

namespace automation {

// Runs the stored rule `ruleId` and reports "{succeeded} succeeded, {failed} failed", or the run
// error with the safe text (never the engine's own words). A rule that trashes asks for its
// approval first and runs only once granted. `running` hears true before and false after, even
// when the caller went away meanwhile; the health revision moves once the run was tried.
QCoro::Task<void> runAutomationWithFeedback(MenuContext context, QString ruleId, std::function<void(bool)> running);

} // namespace automation
