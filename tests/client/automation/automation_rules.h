// The stored rule the automation tests start from.
#pragma once

#include "engine_types_automations.h"

namespace quonta_test {

// Switched on or not, started by any import event, made at a fixed time.
inline AutomationRule importRule(const QString &id, const QString &name, bool enabled, QList<RuleAction> actions)
{
    AutomationRule r;
    r.id = id;
    r.name = name;
    r.isEnabled = enabled;
    AutomationConfiguredTrigger trigger;
    trigger.id = id + QStringLiteral("-t");
    trigger.trigger = RuleTrigger::onImport;
    trigger.configuration = AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::anyEvent);
    r.triggers = {trigger};
    r.actions = std::move(actions);
    r.createdAt = 1700000000000;
    return r;
}

} // namespace quonta_test
