/*
 * Computes the numbers shown beside the sidebar's filters, date choices, ratings and folders. Each
 * function opens a read scope first and then does its counting inside it, leaving out what locked
 * folders hide. Two ways of hiding are at work: direct queries append a visibility condition to
 * their SQL, while stored totals are corrected for the hidden folder ids. Nothing here writes or
 * caches, so every call counts afresh.
 */
#include "store/filter_query.h"

#include "core/failure.h"
#include "store/asset_counters.h"
#include "store/folder_store.h"
#include "store/store_internal.h"
#include "store/time_text.h"
#include "core/util.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// The sidebar's counts: classes from the trigger-kept counters, dates from index ranges.

namespace qe {

using namespace detail;

// The caller supplies the bounds of its current day, and the longer windows are derived by
// stepping back from dayStart. An unknown field, an unparsable bound or an end before the start
// throws before any read begins; equal bounds pass.
DateCounts dateFilterCounts(Library &lib, const std::string &field, const std::string &dayStart, const std::string &dayEnd)
{
    // Spliced into the SQL as text, since a column name can't be a bound parameter; it therefore
    // comes from these two literals and never from `field` itself.
    const char *column = nullptr;
    if (field == "DateAdded")
        column = "a.imported_at";
    else if (field == "DateModified")
        column = "a.modified_at";
    else
        throw Failure("Unknown date field: " + field);
    const auto start = parseIsoMillis(dayStart);
    const auto end = parseIsoMillis(dayEnd);
    if (!start || !end || *end < *start)
        throw Failure("Invalid day bounds: " + dayStart + " .. " + dayEnd);
    ReadScope read(lib.db());
    Sql visibility;
    appendVisibility(visibility, lib);
    // Parsed and written out again, so every bound has the one text form isoFromMillis gives,
    // whatever form the caller used.
    const std::string endText = isoFromMillis(*end);
    // One range count per answer, each answered by the column's index over live assets.
    auto range = [&](int64_t from, const std::string &to) {
        Sql q("SELECT count(*) FROM assets a WHERE ");
        // BETWEEN includes both ends. No AND is written before `visibility`, so its text must
        // bring its own or be empty.
        q << kListedLive << " AND " << column << " BETWEEN ";
        q.bind(isoFromMillis(from)) << " AND ";
        q.bind(to) << visibility;
        auto st = q.prepare(lib.db());
        st.step();
        return st.int64(0);
    };
    // Today, yesterday, then windows of 7, 30, 90 and 365 days that include today, hence offsets
    // one smaller: -6 plus today makes 7. Yesterday ends 1 ms before dayStart, or an asset stamped
    // exactly at midnight would count in both days.
    return DateCounts{range(*start, endText),
                      range(addLocalDays(*start, -1), isoFromMillis(*start - 1)),
                      range(addLocalDays(*start, -6), endText),
                      range(addLocalDays(*start, -29), endText),
                      range(addLocalDays(*start, -89), endText),
                      range(addLocalDays(*start, -364), endText)};
}

std::vector<FilterWithCount> filtersWithCounts(Library &lib)
{
    ReadScope read(lib.db());
    const auto hidden = hiddenFolderIds(lib);
    const Counters c = visibleCounters(lib, hidden);
    Sql visibility;
    appendVisibility(visibility, lib);
    // Takes the query by value and adds the visibility last, so the text passed in must end inside
    // a WHERE clause.
    auto countOf = [&](Sql q) {
        q << visibility;
        auto st = q.prepare(lib.db());
        st.step();
        return st.int64(0);
    };
    // Recent imports: a range of the live order index. Recently viewed: the history's rows.
    Sql recentQuery("SELECT count(*) FROM assets a WHERE ");
    recentQuery << kListedLive << " AND a.imported_at >= ";
    // A window rolling back from this moment, not from midnight. The cast keeps the product in 64
    // bits: 25 days is already 2,160,000,000 ms, beyond a 32-bit int.
    recentQuery.bind(isoFromMillis(nowMillis() - int64_t(kRecentDays) * 24 * 3600 * 1000));
    const int64_t recent = countOf(recentQuery);
    // In SQLite, CROSS JOIN fixes the loop order: the history's rows are walked and each asset is
    // looked up by seq, rather than scanning the assets.
    Sql viewedQuery("SELECT count(*) FROM recent_views rv CROSS JOIN assets a ON a.seq = rv.asset_seq WHERE ");
    viewedQuery << kListedLive;
    const int64_t viewed = countOf(viewedQuery);
    // Not narrowed by visibility: a tag used only on hidden assets still counts.
    auto tagsQuery = lib.db().prepare("SELECT count(*) FROM tags");
    tagsQuery.step();
    const int64_t tagCount = tagsQuery.int64(0);
    // The count is narrowed to 32 bits, so it is clamped first: a negative one shows as 0 and a
    // huge one as INT32_MAX instead of wrapping.
    auto entry = [](AssetFilter f, const char *name, int64_t count, const char *icon) {
        return FilterWithCount{std::move(f), name, int32_t(std::clamp<int64_t>(count, 0, INT32_MAX)), icon};
    };
    return {
        entry({AssetFilter_All{}}, "All Assets", c["live"], "grid_view"),
        entry({AssetFilter_Images{}}, "Images", c["kind:image"], "image"),
        entry({AssetFilter_Videos{}}, "Videos", c["kind:video"], "videocam"),
        entry({AssetFilter_Audios{}}, "Audios", c["kind:audio"], "audiotrack"),
        entry({AssetFilter_Documents{}}, "Documents", c["kind:document"], "description"),
        entry({AssetFilter_Sources{}}, "Sources", c["kind:source"], "layers"),
        entry({AssetFilter_RawPhotos{}}, "RAW", c["kind:raw"], "camera"),
        entry({AssetFilter_Fonts{}}, "Fonts", c["kind:font"], "type_specimen"),
        entry({AssetFilter_Model3d{}}, "3D Models", c["kind:model3d"], "3d_rotation"),
        entry({AssetFilter_Others{}}, "Others", c["kind:other"], "category"),
        entry({AssetFilter_Favorites{}}, "Favorites", c["favorite"], "favorite"),
        entry({AssetFilter_Recent{}}, "Recent", recent, "auto_awesome"),
        entry({AssetFilter_RecentlyUsed{}}, "Recently Viewed", viewed, "schedule"),
        entry({AssetFilter_HighlyRated{}}, "Highly Rated", c["rating:4"] + c["rating:5"], "star"),
        entry({AssetFilter_Untagged{}}, "Untagged", c["untagged"], "label_off"),
        entry({AssetFilter_Uncategorized{}}, "Uncategorized", c["uncategorized"], "folder_off"),
        entry({AssetFilter_Random{}}, "Random", c["live"], "shuffle"),
        // The only way to the Tags page; its number is the library's tags.
        entry({AssetFilter_AllTags{}}, "All Tags", tagCount, "local_offer"),
        entry({AssetFilter_Trash{}}, "Trash", c["trash"], "delete"),
    };
}

Map<int32_t, int64_t> ratingCounts(Library &lib)
{
    ReadScope read(lib.db(), ReadScope::Length::Short);
    const Counters c = visibleCounters(lib, hiddenFolderIds(lib));
    Map<int32_t, int64_t> out;
    // Ratings with no assets are left out of the map, so a caller must read a missing key as 0.
    for (int r = 5; r >= 0; --r)
        if (const int64_t n = c["rating:" + std::to_string(r)]; n > 0)
            out.emplace_back(int32_t(r), n);
    return out;
}

// Starts from each folder's stored asset_count and subtracts the members that also sit in a hidden
// folder. Hidden folders, and those left with nothing to show, are absent from the result.
Map<std::string, int64_t> folderMemberCounts(Library &lib)
{
    ReadScope read(lib.db(), ReadScope::Length::Short);
    const auto hidden = hiddenFolderIds(lib);
    const std::unordered_set<std::string> hiddenSet(hidden.begin(), hidden.end());
    std::unordered_map<std::string, int64_t> inHidden;
    if (!hidden.empty()) {
        // This must count the same live memberships that asset_count does, or the subtraction
        // below drifts.
        Sql q("SELECT m.folder_id, count(*) FROM folder_assets m WHERE m.live = 1 AND m.asset_seq IN ");
        appendHiddenMembers(q, hidden);
        q << " GROUP BY m.folder_id";
        auto st = q.prepare(lib.db());
        while (st.step())
            inHidden[st.text(0)] = st.int64(1);
    }
    Map<std::string, int64_t> out;
    auto st = lib.db().prepare("SELECT id, asset_count FROM folders WHERE asset_count > 0 ORDER BY id");
    while (st.step()) {
        const std::string id = st.text(0);
        if (hiddenSet.count(id))
            continue;
        // With 10 stored members of which 3 are also in a hidden folder, 7 remain; if all 10 are,
        // the folder is dropped.
        int64_t n = st.int64(1);
        if (auto it = inHidden.find(id); it != inHidden.end())
            n -= it->second;
        if (n > 0)
            out.emplace_back(id, n);
    }
    return out;
}

} // namespace qe
