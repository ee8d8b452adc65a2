// GET /api/automations/{rule id}/health and /history: a rule's readiness and what its runs did,
// for the rule's health panel. The caller has authorised the request for `lib`.
#pragma once

#include "http/api_routes.h"
#include "store/library.h"

#include <string>

namespace qe {

// Splits "/api/automations/<rule id>/<endpoint>"; the rule id may itself hold "/".
bool splitAutomationPath(const std::string &path, std::string &ruleId, std::string &endpoint);
// A body stays under this, whatever the history holds.
inline constexpr size_t kAutomationBodyLimit = 262144;
ApiResponse serveAutomation(Library &lib, const std::string &ruleId, const std::string &endpoint, const ApiRequest &req);

} // namespace qe
