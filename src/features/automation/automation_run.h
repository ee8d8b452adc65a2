// Running a rule by hand from a view: the approval a rule that trashes needs first, the run or
// preview in the engine, the one line that reports it, and the health views told to read again.
#pragma once

#include "engine_types_automations.h"
#include "features/context_menu/menu_context.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

class AppLocalizations;
class AppScope;
class QuontaSnackBar;

namespace automation {

// What a run reports through, taken from the view before anything is awaited: the report is
// shown though the view went away meanwhile.
struct RunReport {
    std::shared_ptr<const AppLocalizations> texts;
    QPointer<QuontaSnackBar> toasts;
    QPointer<AppScope> scope;

    explicit RunReport(const MenuContext &context);
    void show(const QString &message) const;
    // "Error running rule: " and the safe text: what the engine said is logged, never shown.
    void showRunError() const;
    // Every health view reads again.
    void refreshHealth() const;
};

// Whether `rule` may run: true when it trashes nothing or holds its approval; otherwise asks the
// user (while the view is there) and grants the approval when they agree.
QCoro::Task<bool> ensureRuleApproval(MenuContext context, AutomationRule rule);

// Runs (or previews) `rule` and reports it in a toast. An error of the run shows the safe text,
// never the engine's own; the health revision moves in every case.
QCoro::Task<void> runRuleFromUi(MenuContext context, AutomationRule rule, bool preview);

} // namespace automation
