/*
 * Turns an asset filter into finished statements, full listings and totals. The plan from
 * queryForFilter already carries the trash and visibility conditions, so the code here adds at
 * most a search before it joins the parts or hands them on. allAssets and searchLibrary are
 * filteredAssets over the All filter.
 */
#include "store/filter_query.h"

#include "store/asset_counters.h"
#include "store/page_anchors.h"
#include "store/search_index.h"
#include "store/store_internal.h"

namespace qe {

using namespace detail;

Sql firstPageQuery(Library &lib, const AssetFilter &filter, int64_t limit)
{
    return pageSql(queryForFilter(lib, filter), nullptr, 0, limit);
}

Sql totalQuery(Library &lib, const AssetFilter &filter)
{
    return countSql(queryForFilter(lib, filter));
}

std::vector<Asset> filteredAssets(Library &lib, const AssetFilter &filter, const std::optional<std::string> &searchQuery,
                                  const std::optional<std::vector<std::string>> &searchColumns)
{
    ReadScope read(lib.db());
    AssetQuery plan = queryForFilter(lib, filter);
    // The search goes into `where` alone, which is enough here: the statement below uses `from`,
    // `where` and `order`, not the member, seek or count forms.
    if (searchQuery)
        appendSearchCondition(plan.where, *searchQuery, resolveSearchScopes(searchColumns));
    Sql q;
    q << "SELECT " << kAssetColumns << plan.from << plan.where << plan.order;
    return withSearchErrors([&] { return queryAssets(lib, q, RowDetail::Full); });
}

int64_t countAssets(Library &lib, const AssetFilter &filter)
{
    ReadScope read(lib.db());
    return withSearchErrors([&] {
        // A kept counter spares building the plan.
        if (auto n = counterTotal(lib, filter))
            return *n;
        return countPlan(lib, queryForFilter(lib, filter)).total;
    });
}

std::vector<Asset> allAssets(Library &lib)
{
    return filteredAssets(lib, AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt);
}

std::vector<Asset> searchLibrary(Library &lib, const std::string &query, const std::optional<std::vector<std::string>> &scopes)
{
    return filteredAssets(lib, AssetFilter{AssetFilter_All{}}, query, scopes);
}

} // namespace qe
