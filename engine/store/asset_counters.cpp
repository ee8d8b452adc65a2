#include "store/asset_counters.h"

#include "store/folder_store.h"
#include "store/store_internal.h"

#include <algorithm>

namespace qe::detail {

namespace {
template<class T, size_t I = 0> constexpr size_t variantIndex()
{
    using V = decltype(AssetFilter::value);
    if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, T>)
        return I;
    else
        return variantIndex<T, I + 1>();
}

// The same classes over the assets of hidden folders only: the part of the stored counters a
// caller may not see. Its cost follows the hidden assets, not the library.
Counters hiddenCounters(Library &lib, const std::vector<std::string> &hidden)
{
    Counters c;
    if (hidden.empty())
        return c;
    Sql q("SELECT CASE WHEN a.deleted_at IS NOT NULL THEN 0 WHEN a.hiding_links > 0 THEN 2 ELSE 1 END, a.kind, a.is_favorite, "
          "coalesce(a.rating, 0), a.tag_links = 0, a.folder_links = 0, count(*) FROM assets a WHERE a.seq IN ");
    appendHiddenMembers(q, hidden);
    q << " GROUP BY 1, 2, 3, 4, 5, 6";
    auto st = q.prepare(lib.db());
    while (st.step()) {
        const int64_t n = st.int64(6);
        if (st.int64(0) == 0) {
            c.add("trash", n);
            continue;
        }
        if (st.int64(0) == 2) {
            c.add("hidden", n);
            continue;
        }
        c.add("live", n);
        c.add("kind:" + st.text(1), n);
        c.add("rating:" + std::to_string(st.int64(3)), n);
        if (st.int64(2))
            c.add("favorite", n);
        if (st.int64(4))
            c.add("untagged", n);
        if (st.int64(5))
            c.add("uncategorized", n);
    }
    return c;
}

int64_t memberCount(Library &lib, const char *countTable, const char *memberTable, const char *column,
                    const std::string &id, const std::vector<std::string> &hidden)
{
    Sql q("SELECT asset_count FROM ");
    q << countTable << " WHERE id = ";
    q.bind(id);
    auto st = q.prepare(lib.db());
    int64_t n = st.step() ? st.int64(0) : 0;
    if (!hidden.empty() && n > 0) {
        Sql h("SELECT count(*) FROM ");
        h << memberTable << " m WHERE m." << column << " = ";
        h.bind(id) << " AND m.live = 1 AND m.asset_seq IN ";
        appendHiddenMembers(h, hidden);
        auto hs = h.prepare(lib.db());
        hs.step();
        n -= hs.int64(0);
    }
    return n;
}
// A folder or tag filter's total when it names one id: its members, or, excluding that one
// id alone, the library less its members. Several ids overlap, so no counter answers them.
std::optional<int64_t> membershipTotal(Library &lib, const char *countTable, const char *memberTable, const char *column,
                                       const std::vector<std::string> &anyIds, const std::vector<std::string> &allIds,
                                       const std::vector<std::string> &excludeIds)
{
    const auto any = distinctIds(anyIds), all = distinctIds(allIds), exclude = distinctIds(excludeIds);
    const auto hidden = hiddenFolderIds(lib);
    if (exclude.empty() && any.size() + all.size() == 1)
        return memberCount(lib, countTable, memberTable, column, any.empty() ? all.front() : any.front(), hidden);
    if (any.empty() && all.empty() && exclude.size() == 1)
        return visibleCounters(lib, hidden)["live"] -
               memberCount(lib, countTable, memberTable, column, exclude.front(), hidden);
    return std::nullopt;
}
} // namespace

Counters storedCounters(Library &lib)
{
    Counters c;
    auto st = lib.db().prepare("SELECT name, n FROM asset_counters");
    while (st.step())
        c.add(st.text(0), st.int64(1));
    return c;
}

void appendHiddenMembers(Sql &q, const std::vector<std::string> &hidden)
{
    // A derived asset (a region, a clip) shows what its source shows: it is hidden wherever the
    // source is, whichever folders it is in itself.
    q << "(SELECT asset_seq FROM folder_assets WHERE folder_id IN ";
    appendIdList(q, hidden);
    q << " UNION SELECT d.seq FROM derived_asset_backings b JOIN assets s ON s.id = b.source_asset_id"
         " JOIN folder_assets fa ON fa.asset_seq = s.seq JOIN assets d ON d.id = b.asset_id WHERE fa.folder_id IN ";
    appendIdList(q, hidden);
    q << ")";
}

Counters visibleCounters(Library &lib, const std::vector<std::string> &hidden)
{
    Counters c = storedCounters(lib);
    c.subtract(hiddenCounters(lib, hidden));
    return c;
}

std::optional<int64_t> counterTotal(Library &lib, const AssetFilter &filter)
{
    static const std::vector<std::pair<size_t, const char *>> byClass = {
        {variantIndex<AssetFilter_All>(), "live"},           {variantIndex<AssetFilter_Trash>(), "trash"},
        {variantIndex<AssetFilter_Images>(), "kind:image"},   {variantIndex<AssetFilter_Videos>(), "kind:video"},
        {variantIndex<AssetFilter_Audios>(), "kind:audio"},   {variantIndex<AssetFilter_Documents>(), "kind:document"},
        {variantIndex<AssetFilter_Sources>(), "kind:source"}, {variantIndex<AssetFilter_RawPhotos>(), "kind:raw"},
        {variantIndex<AssetFilter_Fonts>(), "kind:font"},     {variantIndex<AssetFilter_Model3d>(), "kind:model3d"},
        {variantIndex<AssetFilter_Others>(), "kind:other"},   {variantIndex<AssetFilter_Favorites>(), "favorite"},
        {variantIndex<AssetFilter_Untagged>(), "untagged"},   {variantIndex<AssetFilter_Uncategorized>(), "uncategorized"},
        {variantIndex<AssetFilter_Random>(), "live"},
    };
    const auto &v = filter.value;
    if (const auto *f = std::get_if<AssetFilter_ByFolderId>(&v)) {
        const auto hidden = hiddenFolderIds(lib);
        if (std::find(hidden.begin(), hidden.end(), f->folderId) != hidden.end())
            return 0;
        return memberCount(lib, "folders", "folder_assets", "folder_id", f->folderId, hidden);
    }
    if (const auto *f = std::get_if<AssetFilter_ByTagId>(&v))
        return memberCount(lib, "tags", "tag_assets", "tag_id", f->tagId, hiddenFolderIds(lib));
    if (const auto *f = std::get_if<AssetFilter_ByFolders>(&v))
        return membershipTotal(lib, "folders", "folder_assets", "folder_id", f->any, f->all, f->exclude);
    if (const auto *f = std::get_if<AssetFilter_ByTags>(&v))
        return membershipTotal(lib, "tags", "tag_assets", "tag_id", f->any, f->all, f->exclude);
    if (const auto *f = std::get_if<AssetFilter_ByRating>(&v)) {
        // Unrated assets count as rating 0; at least 0 is every asset.
        const Counters c = visibleCounters(lib, hiddenFolderIds(lib));
        if (f->mode == RatingMode::exact)
            return f->rating <= 0 ? c["rating:0"] : f->rating > 5 ? 0 : c["rating:" + std::to_string(f->rating)];
        if (f->rating <= 0)
            return c["live"];
        int64_t n = 0;
        for (int r = f->rating; r <= 5; ++r)
            n += c["rating:" + std::to_string(r)];
        return n;
    }
    const bool allTags = std::holds_alternative<AssetFilter_AllTags>(v);
    const bool highlyRated = std::holds_alternative<AssetFilter_HighlyRated>(v);
    const char *name = nullptr;
    for (const auto &[index, counter] : byClass)
        if (index == v.index())
            name = counter;
    if (!name && !allTags && !highlyRated)
        return std::nullopt;
    const Counters c = visibleCounters(lib, hiddenFolderIds(lib));
    if (allTags)
        return c["live"] - c["untagged"];
    if (highlyRated)
        return c["rating:4"] + c["rating:5"];
    return c[name];
}

} // namespace qe::detail
