// Builds a library of synthetic assets (100,000 by default) and times one rule, "rating at least
// 4 → add tag", run by hand through the engine's call surface, beside adding a tag to the same
// assets in one call; then its preview beside counting its condition. Each run adds a tag of its
// own, so no run finds its work done.
//
//   bench_automation [asset count]
#include "bench_library.h"
#include "store/smart_folder_store.h"
#include "store/tag_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qe;

namespace {

constexpr int kRuns = 5;

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double timed(const std::function<void()> &fn)
{
    const auto start = Clock::now();
    fn();
    return millis(Clock::now() - start);
}

SmartFolderQuery topRated()
{
    SmartFolderRule r;
    r.conjunction = Conjunction::and_;
    r.field = FieldType::rating;
    r.operator_ = Operator::gte;
    r.value = "4";
    return SmartFolderQuery{{r}};
}

AutomationRule tagRule(int run)
{
    AutomationRule rule;
    rule.id = "bench-rule-" + std::to_string(run);
    rule.name = "Top rated";
    rule.isEnabled = true;
    rule.triggers = {{rule.id + ":trigger:0000", RuleTrigger::onImport,
                      AutomationTriggerConfiguration{AutomationTriggerConfiguration_Event{AutomationTriggerOriginPolicy::anyEvent}}}};
    rule.scope = AutomatonScope{AutomatonScope_Global{}};
    rule.condition = topRated();
    rule.actions = {RuleAction{RuleAction_AddTag{"run-" + std::to_string(run)}}};
    return rule;
}

void row(const char *what, double engine, const char *against, double base, double limit)
{
    const double ratio = base > 0 ? engine / base : 0.0;
    std::printf("  %-22s %9.1f ms   %-26s %9.1f ms   ratio %5.2f (within %.1f: %s)\n", what, engine, against, base, ratio, limit,
                ratio <= limit ? "yes" : "no");
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    BenchLibrary bench(count, BuildOptions{.realistic = true});
    Library &lib = bench.lib();
    std::vector<std::string> ids;
    for (const Asset &a : smartFolderAssets(lib, {topRated()}))
        ids.push_back(a.id);
    std::printf("One rule over %d assets, %zu rated at least 4 (median of %d runs)\n", count, ids.size(), kRuns);

    std::vector<double> runs, writes, previews, counts;
    for (int i = 0; i < kRuns; ++i) {
        const AutomationRule rule = tagRule(i);
        callEngine(35, rule);
        runs.push_back(timed([&] { callEngine(234, rule.id); }));
        Tag tag;
        tag.id = uuidV4();
        tag.name = "hand-" + std::to_string(i);
        const std::string tagId = createTag(lib, tag, {}, {});
        writes.push_back(timed([&] { callEngine(8, ids, tagId, std::string("General")); }));
        previews.push_back(timed([&] { callEngine(195, rule.id); }));
        counts.push_back(timed([&] { callEngine(33, std::vector<SmartFolderQuery>{topRated()}); }));
    }
    row("run", median(runs), "addTagToAssets", median(writes), 1.5);
    row("preview", median(previews), "countSmartFolderQueries", median(counts), 2.0);
    return 0;
}
