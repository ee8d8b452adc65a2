// Running automation rules: by hand (for real or as a preview), on the assets an import brought
// in, and for the firings of interval schedules.
#pragma once

#include "engine_types_automations.h"
#include "store/automation_store.h"
#include "store/library.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qe::automation {

// The schedules' clock (milliseconds since the epoch); tests set their own.
int64_t now();
void setClockForTests(std::function<int64_t()> clock);
// Runs of `size` assets (0: the default), with `between` called before each run after the first.
void setChunkingForTests(size_t size, std::function<void()> between);

struct RunRequest {
    bool preview = false;
    // Only these assets (an import's), when given.
    std::optional<std::vector<std::string>> assetIds;
    // The firing this run carries out: it stops between assets once the firing is cancelled.
    std::optional<std::string> fireId;
};

// Runs the rule over the assets of its scope that meet its condition, leaving locked assets
// alone; a preview changes nothing but the rule's history.
AutomationManualRunSummary runRule(Library &lib, const AutomationRule &rule, const RunRequest &request);

// Runs up to `budget` due firings, each claimed first so two ticks never run one twice.
AutomationScheduledWorkerReport processScheduleWork(Library &lib, uint32_t budget);

// The enabled onImport rules over the assets an import stored.
void runImportRules(Library &lib, const std::vector<std::string> &assetIds);

} // namespace qe::automation
