// Asset listings by AssetFilter: the filtered query, the paged grid, the library search and the
// sidebar counts. Every listing leaves out assets of protected folders that are still locked.
#pragma once

#include "engine_types_assets.h"
#include "engine_types_filters.h"
#include "store/library.h"
#include "store/sql.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

// The FROM, WHERE and ORDER BY parts for one filter.
struct AssetQuery {
    enum class Key { ImportedAt, DeletedAt, OpenedAt, None };
    Sql from{" FROM assets a"};
    Sql where;                 // starts with " WHERE "
    const char *order = nullptr;
    Key key = Key::ImportedAt; // the order's leading column, for paging by key
    const char *keyExpr = "a.imported_at"; // that column, and the tie-breaking asset key
    const char *seqExpr = "a.seq";
    // Any of several folders or tags: the page merges one walk per id of that membership's
    // order index (m in `memberTable`, matched on `memberColumn`), each walk leaving out the
    // assets an earlier one gives. `from` and `where` alone still give the same rows.
    const char *memberTable = nullptr;
    const char *memberColumn = nullptr;
    std::vector<std::string> memberIds;
    Sql memberWhere; // `where` less the any-of probe the walks make needless
    // Terms a covering index answers beside each asset's import key (a modified-time range):
    // the total and the newest match come from that index, so the walk in import order starts
    // at the first match instead of reading every newer asset. Empty: none.
    Sql seekTerms;
    // The same rows as `where` in a form that counts them in fewer steps (a colour filter's
    // matches gathered in one pass over the colour table instead of probed asset by asset);
    // empty: `where` counts best.
    Sql countWhere;

    // Adds a condition to every part that lists rows on its own: `where`, and the member walks'
    // terms, the seek's terms and the count's form when the plan has them.
    template<class Append> void narrow(const Append &append)
    {
        append(where);
        if (!memberIds.empty())
            append(memberWhere);
        if (!seekTerms.empty())
            append(seekTerms);
        if (!countWhere.text().empty())
            append(countWhere);
    }
};
// `inTrashToo`: the same conditions over trashed assets as well (what a live listing would hold
// of an asset were it out of the trash).
AssetQuery queryForFilter(Library &lib, const AssetFilter &filter, bool inTrashToo = false);
// The statement of a grid page at offset 0 (for query-plan checks).
Sql firstPageQuery(Library &lib, const AssetFilter &filter, int64_t limit);
// The statement that counts a filter's rows when no counter holds its total (the same).
Sql totalQuery(Library &lib, const AssetFilter &filter);

std::vector<Asset> filteredAssets(Library &lib, const AssetFilter &filter, const std::optional<std::string> &searchQuery,
                                  const std::optional<std::vector<std::string>> &searchColumns);
// Light rows in the stable grid order, with the size of the whole result.
AssetGridPage assetGridPage(Library &lib, const AssetFilter &filter, uint32_t offset, uint32_t limit);
// The same page of the filter narrowed by a library search (absent or blank text: no search),
// with the size of the narrowed result: the paged form of filteredAssets.
AssetGridPage filteredAssetPage(Library &lib, const AssetFilter &filter, const std::optional<std::string> &searchQuery,
                                const std::optional<std::vector<std::string>> &searchColumns, uint32_t offset,
                                uint32_t limit);
// Extensions (most frequent first) and orientations over the whole listing, narrowed as a page of
// filteredAssetPage is.
FacetCounts facetCounts(Library &lib, const AssetFilter &filter, const std::optional<std::string> &searchQuery,
                        const std::optional<std::vector<std::string>> &searchColumns);
int64_t countAssets(Library &lib, const AssetFilter &filter);

std::vector<Asset> allAssets(Library &lib);
std::vector<Asset> searchLibrary(Library &lib, const std::string &query, const std::optional<std::vector<std::string>> &scopes);

DateCounts dateFilterCounts(Library &lib, const std::string &field, const std::string &dayStart, const std::string &dayEnd);
std::vector<FilterWithCount> filtersWithCounts(Library &lib);
Map<int32_t, int64_t> ratingCounts(Library &lib);
// Live, visible members per folder (folders with none left out), from the trigger-kept counts.
Map<std::string, int64_t> folderMemberCounts(Library &lib);

} // namespace qe
