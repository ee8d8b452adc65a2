// The catalogue of automation building blocks: which triggers and actions exist, which of them this
// engine runs, and how an editable draft becomes a stored trigger or action and back.
//
// Only importing and interval schedules start rules here, and only asset actions the store can
// carry out run. Everything else stays listed (so a stored rule that holds it still reads) but
// unavailable. The checks that need the library (an unknown or locked folder) are made against
// the open one when there is one.
#pragma once

#include "engine_types_automations.h"
#include "store/library.h"

#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace qe::automation {

// One visitor from several lambdas, for the interface's unions.
template<class... F> struct Overload : F... {
    using F::operator()...;
};
template<class... F> Overload(F...) -> Overload<F...>;

inline constexpr uint32_t kMaxIntervalMinutes = 525600; // one year

// Action keys the client and the runner look for.
inline constexpr const char *kTrashKey = "core.asset.trash";
inline constexpr const char *kCapabilityKey = "installed.capability.invoke";
inline constexpr const char *kUiPolicyKey = "legacy.ui.policy";

std::vector<AutomationActionDescriptor> actionDescriptors();
std::vector<AutomationTriggerDescriptor> triggerDescriptors();

// The catalogue key of a stored action or trigger kind.
std::string actionKey(const RuleAction &action);
std::string triggerKey(RuleTrigger trigger);
std::optional<RuleTrigger> triggerOfKey(const std::string &key);

AutomationActionDraft projectAction(const RuleAction &action);
AutomationTriggerDraft projectTrigger(const AutomationConfiguredTrigger &trigger);

// `lib` may be null (no library open): the folder checks are then left out.
std::vector<AutomationCatalogIssue> validateActionDraft(Library *lib, const AutomationActionDraft &draft);
AutomationActionBuildResult buildAction(Library *lib, const AutomationActionDraft &draft);
std::vector<AutomationCatalogIssue> validateTriggerDraft(const AutomationTriggerDraft &draft);
std::vector<AutomationCatalogIssue> validateTriggerSet(const std::vector<AutomationTriggerDraft> &drafts);
AutomationTriggerSetBuildResult buildTriggerSet(const std::vector<AutomationTriggerDraft> &drafts);
AutomationActionCompatibility compatibility(const std::vector<AutomationTriggerDraft> &triggers, const std::string &actionKey);

// Whether the engine carries out this action on assets (the UI policy actions are the client's).
bool actionRuns(const RuleAction &action);
// Whether a configured trigger can start the rule in this engine.
bool triggerRuns(const AutomationConfiguredTrigger &trigger);
bool isUiPolicy(const RuleAction &action);
bool needsApproval(const AutomationRule &rule);

// How an installed capability an action invokes stands here: the plug-in registry, which lives
// above the store, sets it; without it every capability is missing.
enum class CapabilityStanding { missing, disabled, enabled };
using CapabilityCheck = std::function<CapabilityStanding(Library &, const RuleAction_InvokeInstalledCapability &)>;
void setCapabilityCheck(CapabilityCheck check);

// "invalid", "unavailable", "awaiting_permission", "provider_missing" or "ready"; `approved` is
// whether the rule holds a valid approval.
std::string readiness(Library &lib, const AutomationRule &rule, bool approved);

} // namespace qe::automation
