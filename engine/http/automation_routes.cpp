/*
 * Answers requests about one automation rule with JSON built from the store. splitAutomationPath
 * takes the rule id and endpoint out of the path; serveAutomation then looks the rule up and
 * builds either a health snapshot or one page of history, wrapped in the same envelope of library
 * id, rule id and data. serveAutomation treats every endpoint other than "health" as history, so
 * it relies on the split having accepted the path. Paging keeps no state here: a page hands out a
 * cursor that the client sends back as `before`.
 */
#include "http/automation_routes.h"

#include "core/util.h"
#include "store/automation_catalog.h"
#include "store/automation_store.h"

#include <nlohmann/json.hpp>

namespace qe {
namespace {

using json = nlohmann::json;

constexpr const char *kPrefix = "/api/automations/";
constexpr int kDefaultLimit = 25;
constexpr int kMaxLimit = 100;

ApiResponse reply(int status, const json &body)
{
    ApiResponse r;
    r.status = status;
    r.body = body.dump();
    return r;
}

ApiResponse failure(int status, const char *code) { return reply(status, json{{"error", code}}); }

// An absent value becomes an explicit null, so the key stays in the answer.
json optional(const std::optional<int64_t> &v) { return v ? json(*v) : json(nullptr); }
json optional(const std::optional<std::string> &v) { return v ? json(*v) : json(nullptr); }

json cursorOf(const AutomationHistoryRecord &r)
{
    return json{{"kind", r.kind}, {"recorded_at", r.recordedAt}, {"seq", r.seq}};
}

json entryJson(const AutomationHistoryRecord &r)
{
    return json{{"state", r.state},
                {"cursor", cursorOf(r)},
                {"started_at", optional(r.startedAt)},
                {"finished_at", optional(r.finishedAt)},
                {"action_id", optional(r.actionId)},
                {"reason", optional(r.reason)},
                {"dry_run", r.dryRun}};
}

std::optional<std::string> param(const ApiRequest &req, const std::string &key)
{
    const auto it = req.params.find(key);
    return it == req.params.end() ? std::nullopt : std::optional(it->second);
}

json healthJson(Library &lib, const AutomationRule &rule)
{
    // A disabled rule is not asked for its next run, so it reports null here and, if it has a
    // schedule trigger, "paused" below. An enabled rule with a schedule trigger but no next time
    // reports "not_scheduled".
    const auto next = rule.isEnabled ? nextScheduledAt(lib, rule.id) : std::nullopt;
    const bool hasSchedule = std::any_of(rule.triggers.begin(), rule.triggers.end(),
                                         [](const auto &t) { return t.trigger == RuleTrigger::onSchedule; });
    const auto last = automationHistory(lib, rule.id, 1, std::nullopt);
    return json{{"enabled", rule.isEnabled},
                {"readiness", automation::readiness(lib, rule, automationRuleApproved(lib, rule))},
                {"checked_at", nowMillis()},
                {"next_scheduled_at", optional(next)},
                {"next_schedule_state", next ? "scheduled" : hasSchedule && !rule.isEnabled ? "paused" : "not_scheduled"},
                {"last_execution", last.empty() ? json(nullptr) : entryJson(last.front())}};
}

} // namespace

bool splitAutomationPath(const std::string &path, std::string &ruleId, std::string &endpoint)
{
    const std::string prefix = kPrefix;
    if (path.rfind(prefix, 0) != 0)
        return false;
    // The last slash ends the rule id, which lets the id hold slashes:
    // "/api/automations/a/b/health" gives "a/b" and "health".
    const size_t slash = path.rfind('/');
    // Without a slash after the prefix, the last one found is the prefix's own, and the substr
    // length below would wrap around.
    if (slash < prefix.size() || slash == prefix.size() - 1)
        return false;
    ruleId = path.substr(prefix.size(), slash - prefix.size());
    endpoint = path.substr(slash + 1);
    return !ruleId.empty() && (endpoint == "health" || endpoint == "history");
}

ApiResponse serveAutomation(Library &lib, const std::string &ruleId, const std::string &endpoint, const ApiRequest &req)
{
    const auto rule = findAutomationRule(lib, ruleId);
    if (!rule)
        return failure(404, "rule_not_found");
    json data;
    if (endpoint == "health") {
        data = healthJson(lib, *rule);
    } else {
        int limit = kDefaultLimit;
        if (const auto text = param(req, "limit")) {
            try {
                size_t used = 0;
                limit = std::stoi(*text, &used);
                // stoi stops at the first character it can't use, so "25x" parses as 25 with
                // `used` 2 and is refused here. Empty or overflowing text throws instead and gets
                // the same 400.
                if (used != text->size() || limit < 1 || limit > kMaxLimit)
                    return failure(400, "invalid_limit");
            } catch (const std::exception &) {
                return failure(400, "invalid_limit");
            }
        }
        std::optional<int64_t> before;
        if (const auto text = param(req, "before")) {
            const json cursor = json::parse(*text, nullptr, false);
            // Only `seq` of the cursor is read back; the other fields cursorOf writes are not
            // checked. Malformed JSON yields a discarded value rather than an exception, which
            // fails is_object.
            if (!cursor.is_object() || !cursor.contains("seq") || !cursor["seq"].is_number_integer())
                return failure(400, "invalid_cursor");
            before = cursor["seq"].get<int64_t>();
        }
        // One more than asked says whether an older page follows.
        auto entries = automationHistory(lib, ruleId, limit + 1, before);
        // With a limit of 25, 26 entries are requested; a 26th is dropped and the cursor names the
        // 25th, so the next page continues after it. As limit is at least 1, back() below has an
        // entry.
        const bool more = int(entries.size()) > limit;
        if (more)
            entries.pop_back();
        json list = json::array();
        for (const auto &e : entries)
            list.push_back(entryJson(e));
        data = json{{"entries", list}, {"next_cursor", more ? cursorOf(entries.back()) : json(nullptr)}};
    }
    ApiResponse r = reply(200, json{{"library_id", lib.id()}, {"rule_id", ruleId}, {"data", data}});
    // Measured on the finished text, envelope included; an oversized answer is replaced whole by
    // an error, since cut JSON would not parse.
    if (r.body.size() > kAutomationBodyLimit)
        return failure(507, "response_too_large");
    return r;
}

} // namespace qe
