// The library's automation rules, each kept whole in the interface's encoding, in their order.
#pragma once

#include "engine_types_automations.h"
#include "store/library.h"

#include <vector>

namespace qe {

// In stored order; empty when there are none.
std::vector<AutomationRule> automationRules(Library &lib);
// Puts a rule after the others (or replaces the one with its id, in its place).
void storeAutomationRule(Library &lib, const AutomationRule &rule);

} // namespace qe
