#include "store/filter_query.h"

#include "store/asset_counters.h"
#include "store/folder_store.h"
#include "store/page_anchors.h"
#include "store/search_index.h"
#include "store/store_internal.h"

#include <algorithm>
#include <unordered_map>

namespace qe {

using namespace detail;

namespace {
// A seek whose matches are at most this share of the library sorts them from its covering
// index instead of walking the import order from the newest one: scattered thinly, they would
// make that walk read many assets per match.
constexpr int64_t kSparseSeekShare = 64;
// Up to this share, a seek's page anchors come from its matches' keys sorted from the index,
// which costs less than walking the whole import order.
constexpr int64_t kSortedSeekShare = 4;

// A library search narrowing a listing: its text and the caller's scopes.
struct SearchNarrowing {
    const std::string &query;
    const std::optional<std::vector<std::string>> &columns;
};

AssetGridPage gridPage(Library &lib, const AssetFilter &filter, const SearchNarrowing *search, uint32_t offset,
                       uint32_t limit)
{
    ReadScope read(lib.db(), ReadScope::Length::Short);
    AssetQuery plan = queryForFilter(lib, filter);
    const size_t unsearched = plan.where.text().size();
    std::optional<AssetQuery> walk; // the same listing, walked in its order probing the hits
    if (search) {
        const auto columns = resolveSearchScopes(search->columns);
        walk = plan;
        plan.narrow([&](Sql &w) { appendSearchCondition(w, search->query, columns, SearchProbe::byKey); });
        walk->narrow([&](Sql &w) { appendSearchCondition(w, search->query, columns, SearchProbe::alongOrder); });
    }
    // The counters know the filter's size, not how many of its assets a search keeps.
    const bool narrowed = plan.where.text().size() != unsearched;
    const auto counted = narrowed ? std::nullopt : counterTotal(lib, filter);
    // The rows of a page of `total` hits: looking every hit up and sorting them costs about
    // `total` row reads; walking the listing's order costs about the rows walked past, `rows`
    // spread over the listing, each an index step and a probe of the hits, several times
    // cheaper than a row read (at a million assets, 7,868 hits: 40 ms looked up, 22 ms walked).
    // The listing's size is the filter's own, or the library's when the counters do not know it.
    constexpr double kLookupPerStep = 6.0;
    const auto rowsPlan = [&](int64_t rows, int64_t total) -> const AssetQuery & {
        if (!narrowed || !walk || total <= 0)
            return plan;
        const auto listed = counterTotal(lib, filter);
        const int64_t size = listed ? *listed : counterTotal(lib, AssetFilter{AssetFilter_All{}}).value_or(0);
        return double(rows) * double(size) / double(total) < kLookupPerStep * double(total) ? *walk : plan;
    };
    AssetGridPage page;
    page.extra1 = offset;
    page.extra2 = limit;
    if (plan.key == AssetQuery::Key::None) {
        page.totalCount = counted ? *counted : countPlan(lib, plan).total;
        page.assets = pageRows(lib, plan, nullptr, offset, limit);
        return page;
    }
    const ReadState state = readState(lib, read);
    Sql keyed;
    keyed << plan.from << plan.where << plan.order;
    std::string cacheKey;
    std::shared_ptr<const Anchors> anchors;
    if (state.known) {
        cacheKey = lib.path() + '\x1e' + std::to_string(lib.db().serial()) + ':' + state.scope + ':' +
                   std::to_string(FolderSessions::instance().generation()) + '\x1e' + keyed.cacheKey();
        AnchorCache::Stale stale;
        anchors = anchorCache().find(lib.db(), cacheKey, state, keyed.text(), &stale);
        // A write of a few assets moves the anchors after each by one row, or the kept total
        // by one, instead of dropping them.
        if (!anchors && stale.anchors) {
            std::optional<AssetQuery> inTrashToo;
            const ConditionsOf conditionsOf = [&](int64_t seq) -> std::optional<bool> {
                if (!inTrashToo) {
                    inTrashToo = queryForFilter(lib, filter, true);
                    if (search) {
                        const auto columns = resolveSearchScopes(search->columns);
                        inTrashToo->narrow(
                            [&](Sql &w) { appendSearchCondition(w, search->query, columns, SearchProbe::byKey); });
                    }
                }
                Sql q;
                q << "SELECT 1" << inTrashToo->from << inTrashToo->where << " AND " << inTrashToo->seqExpr << " = ";
                q.bind(seq) << " LIMIT 1";
                return q.prepare(lib.db()).step();
            };
            anchors = mendAnchors(lib, plan, keyed.text(), *stale.anchors, stale.log, counted, conditionsOf);
            if (anchors)
                anchorCache().put(cacheKey, state, anchors);
        }
    }
    // A seek's total, cheap from its index, decides how its rows are read at any depth.
    const bool seeks = !plan.seekTerms.empty();
    bool sortSeek = false;
    if (offset < kAnchorStride || (seeks && !(anchors && anchors->keyed))) {
        // The first pages need no anchors: skipping fewer rows than one stride is cheap. A
        // total the counters do not give is remembered until a write touches its tables.
        // With the total the count may know where the first row lies (kept as the first
        // anchor), so the walk starts there.
        if (counted) {
            page.totalCount = *counted;
        } else if (anchors) {
            page.totalCount = anchors->total;
        } else {
            const PlanCount count = countPlan(lib, plan);
            page.totalCount = count.total;
            auto total = std::make_shared<Anchors>();
            total->total = count.total;
            if (count.first)
                total->keys.push_back(*count.first);
            anchors = total;
            if (!cacheKey.empty())
                anchorCache().put(cacheKey, state, total);
        }
        // Nothing lies past the total: a walk asked for more rows than are left would read on
        // to the end of its index (the whole library for a filter with few matches).
        if (limit == 0 || offset >= page.totalCount)
            return page;
        const int64_t rows = std::min<int64_t>(limit, page.totalCount - offset);
        const int64_t live = seeks ? storedCounters(lib)["live"] : 0;
        if (seeks && page.totalCount * kSparseSeekShare <= live) {
            page.assets = queryAssets(lib, sparseSeekPageSql(plan, offset, rows), RowDetail::Light);
            return page;
        }
        if (offset < kAnchorStride) {
            // A seek's count keeps where its first match lies; kept anchors know their rows.
            int64_t skip = offset;
            const PageKey *start = nullptr;
            if (anchors && anchors->keyed)
                start = anchors->start(offset, skip);
            else if (anchors && !anchors->keys.empty())
                start = &anchors->keys.front();
            page.assets = pageRows(lib, rowsPlan(skip + rows, page.totalCount), start, skip, rows);
            return page;
        }
        sortSeek = seeks && page.totalCount * kSortedSeekShare <= live;
    }
    if (!anchors || !anchors->keyed) {
        anchors = buildAnchors(lib, plan, sortSeek);
        if (!cacheKey.empty())
            anchorCache().put(cacheKey, state, anchors);
    }
    page.totalCount = anchors->total;
    if (limit == 0 || offset >= anchors->total)
        return page;
    int64_t skip = 0;
    const PageKey *start = anchors->start(offset, skip);
    const auto rows = uint32_t(std::min<int64_t>(limit, anchors->total - offset));
    page.assets = pageRows(lib, rowsPlan(skip + rows, anchors->total), start, skip, rows);
    return page;
}
} // namespace

AssetGridPage assetGridPage(Library &lib, const AssetFilter &filter, uint32_t offset, uint32_t limit)
{
    // A search filter is the library narrowed by that search, so its pages choose between
    // looking the hits up and walking the order by their number like a narrowing search.
    if (const auto *f = std::get_if<AssetFilter_Search>(&filter.value)) {
        const std::optional<std::vector<std::string>> columns(f->scopes);
        const SearchNarrowing search{f->query, columns};
        return withSearchErrors([&] { return gridPage(lib, AssetFilter{AssetFilter_All{}}, &search, offset, limit); });
    }
    return withSearchErrors([&] { return gridPage(lib, filter, nullptr, offset, limit); });
}

FacetCounts facetCounts(Library &lib, const AssetFilter &filter, const std::optional<std::string> &searchQuery,
                        const std::optional<std::vector<std::string>> &searchColumns)
{
    // A search filter is the library narrowed by its search, as its pages are.
    AssetFilter listed = filter;
    std::optional<std::string> query = searchQuery;
    std::optional<std::vector<std::string>> columns = searchColumns;
    if (const auto *f = std::get_if<AssetFilter_Search>(&filter.value)) {
        query = f->query;
        columns = f->scopes;
        listed = AssetFilter{AssetFilter_All{}};
    }
    return withSearchErrors([&] {
        ReadScope read(lib.db());
        AssetQuery plan = queryForFilter(lib, listed);
        if (query && !query->empty()) {
            const auto scopes = resolveSearchScopes(columns);
            plan.narrow([&](Sql &w) { appendSearchCondition(w, *query, scopes, SearchProbe::byKey); });
        }
        Sql q;
        q << "SELECT a.filename, coalesce(a.width, 0), coalesce(a.height, 0)" << plan.from << plan.where;
        auto st = q.prepare(lib.db());
        std::unordered_map<std::string, int64_t> byExtension;
        FacetCounts out;
        while (st.step()) {
            // The extension as the grid's type criterion reads it: after the last dot, lower case.
            std::string name = st.text(0);
            const auto dot = name.rfind('.');
            std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
            for (char &c : extension)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            ++byExtension[extension];
            const int64_t w = st.int64(1);
            const int64_t h = st.int64(2);
            if (w < 1 || h < 1)
                continue;
            const double ratio = double(w) / double(h);
            if (ratio > 1.2)
                ++out.horizontal;
            else if (ratio < 0.8)
                ++out.vertical;
            else
                ++out.square;
        }
        std::vector<std::pair<std::string, int64_t>> sorted(byExtension.begin(), byExtension.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
        for (auto &entry : sorted)
            out.extensions.emplace_back(std::move(entry.first), entry.second);
        return out;
    });
}

AssetGridPage filteredAssetPage(Library &lib, const AssetFilter &filter, const std::optional<std::string> &searchQuery,
                                const std::optional<std::vector<std::string>> &searchColumns, uint32_t offset,
                                uint32_t limit)
{
    if (!searchQuery)
        return assetGridPage(lib, filter, offset, limit);
    const SearchNarrowing search{*searchQuery, searchColumns};
    return withSearchErrors([&] { return gridPage(lib, filter, &search, offset, limit); });
}

} // namespace qe
