#include "store/filter_query.h"

#include "core/failure.h"
#include "store/folder_store.h"
#include "store/search_index.h"
#include "store/store_internal.h"
#include "store/time_text.h"
#include "core/util.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <sqlite3.h>

namespace qe {

using namespace detail;

namespace {
template<class T, size_t I = 0> constexpr size_t variantIndex()
{
    using V = decltype(AssetFilter::value);
    if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, T>)
        return I;
    else
        return variantIndex<T, I + 1>();
}

constexpr int kRecentDays = 7;
constexpr int kHighRating = 4;
constexpr int kDefaultColorTolerance = 15;
// Grid pages deeper than this start from a remembered key instead of skipping rows.
constexpr int64_t kAnchorStride = 512;
constexpr size_t kAnchorCacheEntries = 16;
// A seek whose matches are at most this share of the library sorts them from its covering
// index instead of walking the import order from the newest one: scattered thinly, they would
// make that walk read many assets per match.
constexpr int64_t kSparseSeekShare = 64;
// Up to this share, a seek's page anchors come from its matches' keys sorted from the index,
// which costs less than walking the whole import order.
constexpr int64_t kSortedSeekShare = 4;

constexpr const char *kOrderImported = " ORDER BY a.imported_at DESC, a.seq DESC";
constexpr const char *kOrderDeleted = " ORDER BY a.deleted_at DESC, a.seq DESC";
constexpr const char *kOrderOpened = " ORDER BY rv.view_order DESC, a.seq DESC";
constexpr const char *kOrderRandom = " ORDER BY random()";
// Members of a folder or tag carry their asset's import time, in the same order as the assets.
constexpr const char *kOrderMember = " ORDER BY m.asset_imported_at DESC, m.asset_seq DESC";

void appendIdList(Sql &q, const std::vector<std::string> &ids)
{
    q << "(SELECT value FROM json_each(";
    q.bind(jsonTextList(ids)) << "))";
}

std::vector<std::string> distinct(const std::vector<std::string> &ids)
{
    std::vector<std::string> out;
    for (const auto &id : ids)
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    return out;
}

bool contains(const std::vector<std::string> &ids, const std::string &id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The id of `ids` with the fewest members (by the trigger-kept counts of `countTable`).
std::string fewestMembers(Library &lib, const char *countTable, const std::vector<std::string> &ids)
{
    Sql q("SELECT id FROM ");
    q << countTable << " WHERE id IN ";
    appendIdList(q, ids);
    q << " ORDER BY asset_count LIMIT 1";
    auto st = q.prepare(lib.db());
    return st.step() ? st.text(0) : ids.front();
}

// any / all / exclude over a membership table (tag_assets.tag_id or folder_assets.folder_id),
// whose members `countTable` counts.
void appendMembership(Library &lib, AssetQuery &plan, const char *table, const char *column, const char *countTable,
                      const std::vector<std::string> &any, const std::vector<std::string> &all,
                      const std::vector<std::string> &exclude)
{
    Sql &w = plan.where;
    // An asset reached through an excluded id is left out anyway: such ids lead nowhere.
    std::vector<std::string> reachable;
    for (const auto &id : distinct(any))
        if (!contains(exclude, id))
            reachable.push_back(id);
    const std::vector<std::string> distinctAll = distinct(all);
    const bool none = (!any.empty() && reachable.empty()) ||
                      std::any_of(distinctAll.begin(), distinctAll.end(), [&](const auto &id) { return contains(exclude, id); });
    if (none) {
        w << " AND 0";
        return;
    }
    // The page walks the members themselves: of the ids any of which will do, or else of the
    // required id with the fewest members.
    if (!reachable.empty())
        plan.memberIds = reachable;
    else if (!distinctAll.empty())
        plan.memberIds = {fewestMembers(lib, countTable, distinctAll)};
    if (!plan.memberIds.empty()) {
        plan.memberTable = table;
        plan.memberColumn = column;
    }
    Sql rest;
    if (!distinctAll.empty()) {
        rest << " AND (SELECT count(*) FROM " << table << " x WHERE x.asset_seq = a.seq AND x." << column << " IN ";
        appendIdList(rest, distinctAll);
        rest << ") = ";
        rest.bind(int64_t(distinctAll.size()));
    }
    // Probed per asset: a NOT IN list would first gather every member of the excluded folders
    // or tags, a cost that grows with the library instead of the page.
    if (!exclude.empty()) {
        rest << " AND NOT EXISTS (SELECT 1 FROM " << table << " x WHERE x.asset_seq = a.seq AND x." << column << " IN ";
        appendIdList(rest, exclude);
        rest << ")";
    }
    // The walks reach only members of the ids any of which will do; `where` probes that too,
    // so `from` and `where` stand on their own.
    if (!plan.memberIds.empty()) {
        plan.memberWhere = w;
        plan.memberWhere << rest;
    }
    if (!reachable.empty()) {
        w << " AND EXISTS (SELECT 1 FROM " << table << " x WHERE x.asset_seq = a.seq AND x." << column << " IN ";
        appendIdList(w, reachable);
        w << ")";
    }
    w << rest;
}

void appendTextMatch(Sql &w, const char *column, const std::string &query, bool exact)
{
    if (exact) {
        if (query.empty()) {
            w << " AND coalesce(" << column << ", '') = ''";
        } else {
            w << " AND lower(" << column << ") = lower(";
            w.bind(query) << ")";
        }
        return;
    }
    if (query.empty())
        return;
    w << " AND instr(lower(" << column << "), lower(";
    w.bind(query) << ")) > 0";
}

// A caller's date text as a stored-form bound; bare dates cover their whole local day.
std::string dateBound(const std::string &text, bool end)
{
    if (auto ms = parseIsoMillis(text, end))
        return isoFromMillis(*ms);
    throw Failure("Invalid date: " + text);
}

void appendDateRange(Sql &w, const char *column, const std::optional<std::string> &start, const std::optional<std::string> &end)
{
    if (start && !trimmed(*start).empty()) {
        w << " AND " << column << " >= ";
        w.bind(dateBound(*start, false));
    }
    if (end && !trimmed(*end).empty()) {
        w << " AND " << column << " <= ";
        w.bind(dateBound(*end, true));
    }
}

void appendMimeMatch(Sql &q, const std::string &rawType)
{
    const std::string type = lowerAscii(trimmed(rawType));
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "/*") == 0) {
        q << "substr(lower(a.mime_type), 1, ";
        q.bind(int64_t(type.size() - 1)) << ") = ";
        q.bind(type.substr(0, type.size() - 1));
    } else {
        q << "lower(a.mime_type) = ";
        q.bind(type);
    }
}

template<class... F> struct Overloaded : F... {
    using F::operator()...;
};
template<class... F> Overloaded(F...) -> Overloaded<F...>;

// Members of one folder or one tag, walked through the membership's own order index
// (folder_assets_latest / tag_assets_latest), so the first page reads one page of rows.
void joinMembership(AssetQuery &plan, const char *table, const char *column, const std::string &id)
{
    plan.from = Sql(" FROM ");
    plan.from << table << " m CROSS JOIN assets a ON a.seq = m.asset_seq";
    plan.where << " AND m." << column << " = ";
    plan.where.bind(id) << " AND m.live = 1";
    plan.order = kOrderMember;
    plan.keyExpr = "m.asset_imported_at";
    plan.seqExpr = "m.asset_seq";
}

void appendCondition(Library &lib, AssetQuery &plan, const AssetFilter &filter)
{
    Sql &w = plan.where;
    auto kind = [&](const char *k) {
        w << " AND a.kind = ";
        w.bind(k);
    };
    std::visit(
        Overloaded{
            [](const AssetFilter_All &) {},
            // The automations page has no asset list of its own.
            [](const AssetFilter_Automations &) {},
            // Trash is the caller's choice of the base condition and order.
            [](const AssetFilter_Trash &) {},
            [&](const AssetFilter_Images &) { kind("image"); },
            [&](const AssetFilter_Videos &) { kind("video"); },
            [&](const AssetFilter_Audios &) { kind("audio"); },
            [&](const AssetFilter_Documents &) { kind("document"); },
            [&](const AssetFilter_Sources &) { kind("source"); },
            [&](const AssetFilter_RawPhotos &) { kind("raw"); },
            [&](const AssetFilter_Fonts &) { kind("font"); },
            [&](const AssetFilter_Model3d &) { kind("model3d"); },
            [&](const AssetFilter_Others &) { kind("other"); },
            // In no folder / with no tag: the per-asset link counts kept by triggers.
            [&](const AssetFilter_Uncategorized &) { w << " AND a.folder_links = 0"; },
            [&](const AssetFilter_Untagged &) { w << " AND a.tag_links = 0"; },
            [&](const AssetFilter_AllTags &) { w << " AND a.tag_links > 0"; },
            [&](const AssetFilter_RecentlyUsed &) {
                // The opened history, last opened first.
                plan.from = Sql(" FROM recent_views rv CROSS JOIN assets a ON a.seq = rv.asset_seq");
                plan.order = kOrderOpened;
                plan.key = AssetQuery::Key::OpenedAt;
                plan.keyExpr = "rv.view_order";
            },
            [&](const AssetFilter_Random &) {
                plan.order = kOrderRandom;
                plan.key = AssetQuery::Key::None;
            },
            [&](const AssetFilter_ByFolderId &f) { joinMembership(plan, "folder_assets", "folder_id", f.field0); },
            [&](const AssetFilter_ByTagId &f) { joinMembership(plan, "tag_assets", "tag_id", f.field0); },
            [&](const AssetFilter_Favorites &) { w << " AND a.is_favorite = 1"; },
            [&](const AssetFilter_ByReactions &f) {
                std::vector<std::string> emoji;
                bool any = false, none = false;
                for (const auto &e : f.field0) {
                    const std::string t = trimmed(e);
                    if (t == "any")
                        any = true;
                    else if (t == "none")
                        none = true;
                    else if (!t.empty())
                        emoji.push_back(t);
                }
                if (any) {
                    w << " AND EXISTS (SELECT 1 FROM asset_reactions r WHERE r.asset_seq = a.seq)";
                } else if (none) {
                    w << " AND NOT EXISTS (SELECT 1 FROM asset_reactions r WHERE r.asset_seq = a.seq)";
                } else if (emoji.empty()) {
                    w << " AND 0";
                } else {
                    w << " AND EXISTS (SELECT 1 FROM asset_reactions r WHERE r.asset_seq = a.seq AND r.emoji IN ";
                    appendIdList(w, emoji);
                    w << ")";
                }
            },
            [&](const AssetFilter_AnyReaction &) {
                w << " AND EXISTS (SELECT 1 FROM asset_reactions r WHERE r.asset_seq = a.seq)";
            },
            [&](const AssetFilter_Recent &) {
                // Imported in the last days, newest first.
                w << " AND a.imported_at >= ";
                w.bind(isoFromMillis(nowMillis() - int64_t(kRecentDays) * 24 * 3600 * 1000));
            },
            [&](const AssetFilter_ByFileType &f) {
                if (auto k = kindForKeyword(f.field0)) {
                    w << " AND a.kind = ";
                    w.bind(*k);
                } else {
                    w << " AND 0";
                }
            },
            [&](const AssetFilter_HighlyRated &) {
                w << " AND +a.rating >= ";
                w.bind(int64_t(kHighRating));
            },
            [&](const AssetFilter_Search &f) { appendSearchCondition(w, f.query, resolveSearchScopes(f.scopes)); },
            [&](const AssetFilter_ByColors &f) {
                std::vector<Rgb> colors;
                for (const auto &c : f.field0)
                    if (auto rgb = parseRgb(c))
                        colors.push_back(*rgb);
                const int tolerance = f.field2 ? int(std::min<uint32_t>(*f.field2, 100)) : kDefaultColorTolerance;
                if (colors.empty()) {
                    if (f.field1 != ColorFilterMode::exclude)
                        w << " AND 0";
                    return;
                }
                const bool all = f.field1 == ColorFilterMode::all;
                w << (f.field1 == ColorFilterMode::exclude ? " AND NOT (" : " AND (");
                for (size_t i = 0; i < colors.size(); ++i) {
                    if (i)
                        w << (all ? " AND " : " OR ");
                    appendColorExists(w, colors[i], tolerance);
                }
                w << ")";
            },
            [&](const AssetFilter_ByTags &f) {
                appendMembership(lib, plan, "tag_assets", "tag_id", "tags", f.any, f.all, f.exclude);
            },
            [&](const AssetFilter_ByFolders &f) {
                appendMembership(lib, plan, "folder_assets", "folder_id", "folders", f.any, f.all, f.exclude);
            },
            [&](const AssetFilter_ByShapes &f) {
                auto shapes = [](const std::vector<std::string> &in) {
                    std::vector<std::string> out;
                    for (const auto &s : in)
                        out.push_back(lowerAscii(trimmed(s)));
                    return out;
                };
                if (!f.any.empty()) {
                    w << " AND " << kShapeExpr << " IN ";
                    appendIdList(w, shapes(f.any));
                }
                for (const auto &s : shapes(f.all)) {
                    w << " AND " << kShapeExpr << " = ";
                    w.bind(s);
                }
                if (!f.exclude.empty()) {
                    w << " AND coalesce(" << kShapeExpr << ", '') NOT IN ";
                    appendIdList(w, shapes(f.exclude));
                }
            },
            [&](const AssetFilter_ByDimensions &f) {
                auto bound = [&](const char *sql, const std::optional<int32_t> &b) {
                    if (b) {
                        w << sql;
                        w.bind(int64_t(*b));
                    }
                };
                bound(" AND +a.width >= ", f.minWidth);
                bound(" AND +a.width <= ", f.maxWidth);
                bound(" AND +a.height >= ", f.minHeight);
                bound(" AND +a.height <= ", f.maxHeight);
            },
            // The unary plus keeps the duplicate search's size, dimension and duration indexes out
            // of the grid's plans: a page walks the live order and stops after one page, where a
            // range index would sort every match first.
            [&](const AssetFilter_ByDuration &f) {
                if (f.minSeconds) {
                    w << " AND +a.duration >= ";
                    w.bind(*f.minSeconds);
                }
                if (f.maxSeconds) {
                    w << " AND +a.duration <= ";
                    w.bind(*f.maxSeconds);
                }
            },
            [&](const AssetFilter_ByFileSize &f) {
                if (f.minBytes) {
                    w << " AND a.file_size >= ";
                    w.bind(*f.minBytes);
                }
                if (f.maxBytes) {
                    w << " AND a.file_size <= ";
                    w.bind(*f.maxBytes);
                }
            },
            [&](const AssetFilter_ByDateAdded &f) { appendDateRange(w, "a.imported_at", f.start, f.end); },
            // The unary plus keeps the page walking the import order; the modified-time index
            // gives the total and the newest match, where that walk starts.
            [&](const AssetFilter_ByDateModified &f) {
                appendDateRange(w, "+a.modified_at", f.start, f.end);
                appendDateRange(plan.seekTerms, "a.modified_at", f.start, f.end);
            },
            [&](const AssetFilter_ByDescription &f) { appendTextMatch(w, "a.description", f.query, f.exact); },
            [&](const AssetFilter_ByNote &f) { appendTextMatch(w, "a.notes", f.query, f.exact); },
            [&](const AssetFilter_ByUrl &f) {
                appendTextMatch(w, "a.links", f.query, false);
                if (f.exact && !f.query.empty()) {
                    // An exact link is one of the stored urls.
                    w << " AND EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(a.links) AND json_type(a.links) = "
                      << "'array' THEN a.links ELSE '[]' END) j WHERE j.type = 'object' AND "
                      << "(json_extract(j.value, '$.url') = ";
                    w.bind(f.query) << " OR json_extract(j.value, '$.download_url') = ";
                    w.bind(f.query) << "))";
                }
            },
            [&](const AssetFilter_ByRating &f) {
                // The unary plus keeps the planner on the order index: a page of rated assets
                // is found walking newest first, never by sorting every rated asset.
                if (f.mode == RatingMode::exact) {
                    if (f.rating <= 0) {
                        w << " AND +a.rating IS NULL";
                    } else {
                        w << " AND +a.rating = ";
                        w.bind(int64_t(f.rating));
                    }
                } else if (f.rating > 0) {
                    w << " AND +a.rating >= ";
                    w.bind(int64_t(f.rating));
                }
            },
            [&](const AssetFilter_ByMimeTypes &f) {
                if (!f.any.empty()) {
                    w << " AND (0";
                    for (const auto &t : f.any) {
                        w << " OR ";
                        appendMimeMatch(w, t);
                    }
                    w << ")";
                }
                if (!f.exclude.empty()) {
                    w << " AND NOT (0";
                    for (const auto &t : f.exclude) {
                        w << " OR ";
                        appendMimeMatch(w, t);
                    }
                    w << ")";
                }
            },
        },
        filter.value);
}

// Remembered keys every kAnchorStride rows of one result, so a deep page starts at a key
// instead of skipping rows. Valid for one state of the store.
struct Anchors {
    int64_t total = 0;
    bool keyed = false; // false: only the total is known
    std::vector<std::pair<SqlValue, int64_t>> keys;
};

// The state a cached result belongs to. Reads on the write connection name it by the
// writer's data version, which the database's commit log can relate to later states; reads on a
// pooled reader by that connection and its own data version (valid for that connection only).
struct ReadState {
    std::string scope;  // "w" or the reader connection
    uint32_t version = 0;
    bool known = false; // false: the state cannot be named (do not cache)
};

class AnchorCache {
public:
    // The entry for `key` if it was made in `state`, or in an earlier state of the write
    // connection from which the library's own commits touched none of `tables`; such an
    // entry is carried over to `state`.
    std::shared_ptr<const Anchors> find(Database &db, const std::string &key, const ReadState &state,
                                        const std::string &planText)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        Entry &e = it->second->second;
        if (e.version != state.version) {
            if (state.scope != "w")
                return nullptr;
            const auto written = db.tablesWrittenBetween(e.version, state.version);
            if (!written)
                return nullptr;
            for (const auto &t : *written)
                if (listingReads(planText, t))
                    return nullptr;
            e.version = state.version;
        }
        m_order.splice(m_order.begin(), m_order, it->second);
        return e.anchors;
    }
    void put(const std::string &key, const ReadState &state, std::shared_ptr<const Anchors> value)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_order.erase(it->second);
            m_index.erase(it);
        }
        m_order.emplace_front(key, Entry{state.version, std::move(value)});
        m_index[key] = m_order.begin();
        while (m_order.size() > kAnchorCacheEntries) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }

    // Whether a listing's statement reads `table` (full-text shadow tables count as their
    // table). Conservative: any mention counts.
    static bool listingReads(const std::string &planText, const std::string &table)
    {
        if (planText.find(table) != std::string::npos)
            return true;
        static const std::string search = "asset_search";
        return table.compare(0, search.size(), search) == 0 && planText.find(search) != std::string::npos;
    }

private:
    struct Entry {
        uint32_t version = 0;
        std::shared_ptr<const Anchors> anchors;
    };
    std::mutex m_mutex;
    std::list<std::pair<std::string, Entry>> m_order;
    std::unordered_map<std::string, decltype(m_order)::iterator> m_index;
};

AnchorCache &anchorCache()
{
    static AnchorCache *cache = new AnchorCache();
    return *cache;
}

// The rows of `plan` as one statement: `columns`, then the order key and asset key, from
// the rows at or after `anchor`, in the page order. Member walks are merged: each walks its
// membership's order index, so the merge reads about as many rows as it returns.
Sql orderedRows(const AssetQuery &plan, const char *columns, const std::pair<SqlValue, int64_t> *anchor)
{
    Sql q;
    auto from = [&](const char *keyExpr, const char *seqExpr) {
        if (!anchor)
            return;
        q << " AND (" << keyExpr << ", " << seqExpr << ") <= (";
        q.bindValue(anchor->first) << ", ";
        q.bind(anchor->second) << ")";
    };
    if (plan.memberIds.empty()) {
        q << "SELECT " << columns << ", " << plan.keyExpr << ", " << plan.seqExpr << plan.from << plan.where;
        from(plan.keyExpr, plan.seqExpr);
        q << plan.order;
        return q;
    }
    for (size_t i = 0; i < plan.memberIds.size(); ++i) {
        if (i > 0)
            q << " UNION ALL ";
        q << "SELECT " << columns << ", m.asset_imported_at AS page_key, m.asset_seq AS page_seq FROM "
          << plan.memberTable << " m CROSS JOIN assets a ON a.seq = m.asset_seq" << plan.memberWhere << " AND m."
          << plan.memberColumn << " = ";
        q.bind(plan.memberIds[i]) << " AND m.live = 1";
        if (i > 0) {
            q << " AND NOT EXISTS (SELECT 1 FROM " << plan.memberTable << " x WHERE x.asset_seq = a.seq AND x."
              << plan.memberColumn << " IN ";
            appendIdList(q, std::vector<std::string>(plan.memberIds.begin(), plan.memberIds.begin() + ptrdiff_t(i)));
            q << ")";
        }
        from("m.asset_imported_at", "m.asset_seq");
    }
    q << " ORDER BY page_key DESC, page_seq DESC";
    return q;
}

std::shared_ptr<const Anchors> buildAnchors(Library &lib, const AssetQuery &plan, bool sortSeek)
{
    auto anchors = std::make_shared<Anchors>();
    Sql keys;
    if (sortSeek)
        keys << "SELECT NULL, a.imported_at, a.seq FROM assets a WHERE a.deleted_at IS NULL" << plan.seekTerms << kOrderImported;
    else
        keys = orderedRows(plan, "NULL", nullptr);
    auto st = keys.prepare(lib.db());
    int64_t n = 0;
    while (st.step()) {
        if (n % kAnchorStride == 0) {
            SqlValue key = st.isNull(1) ? SqlValue() : plan.key == AssetQuery::Key::OpenedAt ? SqlValue(st.int64(1))
                                                                                              : SqlValue(st.text(1));
            anchors->keys.emplace_back(std::move(key), st.int64(2));
        }
        ++n;
    }
    anchors->total = n;
    anchors->keyed = true;
    return anchors;
}

Sql pageSql(const AssetQuery &plan, const std::pair<SqlValue, int64_t> *anchor, int64_t skip, int64_t limit)
{
    Sql q = orderedRows(plan, kAssetColumns, anchor);
    q << " LIMIT ";
    q.bind(limit) << " OFFSET ";
    q.bind(skip);
    return q;
}

// A page of a seek's few matches: their keys sorted from the covering index, then the rows.
Sql sparseSeekPageSql(const AssetQuery &plan, int64_t skip, int64_t limit)
{
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a WHERE a.seq IN (SELECT a.seq FROM assets a WHERE a.deleted_at IS NULL"
      << plan.seekTerms << kOrderImported << " LIMIT ";
    q.bind(limit) << " OFFSET ";
    q.bind(skip) << ")" << kOrderImported;
    return q;
}

std::vector<Asset> pageRows(Library &lib, const AssetQuery &plan, const std::pair<SqlValue, int64_t> *anchor,
                            int64_t skip, int64_t limit)
{
    return queryAssets(lib, pageSql(plan, anchor, skip, limit), RowDetail::Light);
}

// The number of rows, and where a walk finds the first of them when an index tells more
// cheaply than the walk would.
struct PlanCount {
    int64_t total = 0;
    std::optional<std::pair<SqlValue, int64_t>> first;
};

// The count of the rows, and with a seek the newest match's import time (a walk from there
// reads no newer asset).
Sql countSql(const AssetQuery &plan)
{
    Sql q;
    if (!plan.seekTerms.empty())
        q << "SELECT count(*), max(a.imported_at) FROM assets a WHERE a.deleted_at IS NULL" << plan.seekTerms;
    else if (plan.memberIds.empty())
        q << "SELECT count(*)" << plan.from << plan.where;
    else
        q << "SELECT count(*) FROM (" << orderedRows(plan, "NULL", nullptr) << ")";
    return q;
}

PlanCount countPlan(Library &lib, const AssetQuery &plan)
{
    PlanCount out;
    auto st = countSql(plan).prepare(lib.db());
    st.step();
    out.total = st.int64(0);
    if (!plan.seekTerms.empty() && !st.isNull(1))
        out.first.emplace(SqlValue(st.text(1)), INT64_MAX);
    return out;
}
} // namespace

namespace detail {

const char *const kShapeExpr =
    "(CASE WHEN a.width IS NULL OR a.height IS NULL OR a.width <= 0 OR a.height <= 0 THEN NULL "
    "WHEN abs(a.width - a.height) * 20 <= max(a.width, a.height) THEN 'square' "
    "WHEN a.width >= 2 * a.height THEN 'panorama' "
    "WHEN a.width > a.height THEN 'horizontal' ELSE 'vertical' END)";

std::optional<Rgb> parseRgb(const std::string &text)
{
    std::string h = trimmed(text);
    if (!h.empty() && h[0] == '#')
        h.erase(0, 1);
    else if (h.size() > 2 && (h.compare(0, 2, "0x") == 0 || h.compare(0, 2, "0X") == 0))
        h.erase(0, 2);
    if (h.size() == 8)
        h.erase(0, 2); // alpha first
    if (h.size() != 6 || !std::all_of(h.begin(), h.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const int v = std::stoi(h, nullptr, 16);
    return Rgb{(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
}

void appendColorExists(Sql &q, const Rgb &c, int tolerance)
{
    const double maxDistance = std::clamp(tolerance, 0, 100) / 100.0 * std::sqrt(3.0) * 255.0;
    q << "EXISTS (SELECT 1 FROM asset_colors c WHERE c.asset_seq = a.seq AND "
      << "(c.red - ";
    q.bind(int64_t(c.r)) << ") * (c.red - ";
    q.bind(int64_t(c.r)) << ") + (c.green - ";
    q.bind(int64_t(c.g)) << ") * (c.green - ";
    q.bind(int64_t(c.g)) << ") + (c.blue - ";
    q.bind(int64_t(c.b)) << ") * (c.blue - ";
    q.bind(int64_t(c.b)) << ") <= ";
    q.bind(maxDistance * maxDistance + 1e-6) << ")";
}

std::optional<std::string> kindForKeyword(const std::string &keyword)
{
    static const std::vector<std::pair<const char *, const char *>> names = {
        {"image", "image"},       {"images", "image"},       {"video", "video"},   {"videos", "video"},
        {"audio", "audio"},       {"audios", "audio"},       {"document", "document"}, {"documents", "document"},
        {"source", "source"},     {"sources", "source"},     {"raw", "raw"},       {"rawphotos", "raw"},
        {"font", "font"},         {"fonts", "font"},         {"model3d", "model3d"}, {"3d", "model3d"},
        {"model", "model3d"},     {"models", "model3d"},     {"other", "other"},   {"others", "other"}};
    const std::string k = lowerAscii(trimmed(keyword));
    for (const auto &[name, kind] : names)
        if (k == name)
            return std::string(kind);
    return std::nullopt;
}

} // namespace detail

AssetQuery queryForFilter(Library &lib, const AssetFilter &filter)
{
    AssetQuery plan;
    plan.order = kOrderImported;
    const bool trash = std::holds_alternative<AssetFilter_Trash>(filter.value);
    if (trash) {
        plan.where << " WHERE a.deleted_at IS NOT NULL";
        plan.order = kOrderDeleted;
        plan.key = AssetQuery::Key::DeletedAt;
        plan.keyExpr = "a.deleted_at";
    } else {
        plan.where << " WHERE a.deleted_at IS NULL";
    }
    appendCondition(lib, plan, filter);
    plan.narrow([&](Sql &w) { appendVisibility(w, lib); });
    return plan;
}

namespace {

// The counted classes of asset, by name, as the triggers keep them in asset_counters.
class Counters {
public:
    int64_t operator[](const std::string &name) const
    {
        auto it = m_n.find(name);
        return it == m_n.end() ? 0 : it->second;
    }
    void add(const std::string &name, int64_t n) { m_n[name] += n; }
    void subtract(const Counters &other)
    {
        for (const auto &[name, n] : other.m_n)
            m_n[name] -= n;
    }

private:
    std::unordered_map<std::string, int64_t> m_n;
};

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
    q << "(SELECT asset_seq FROM folder_assets WHERE folder_id IN (SELECT value FROM json_each(";
    q.bind(jsonTextList(hidden)) << ")))";
}

// The same classes over the assets of hidden folders only: the part of the stored counters a
// caller may not see. Its cost follows the hidden assets, not the library.
Counters hiddenCounters(Library &lib, const std::vector<std::string> &hidden)
{
    Counters c;
    if (hidden.empty())
        return c;
    Sql q("SELECT a.deleted_at IS NULL, a.kind, a.is_favorite, coalesce(a.rating, 0), a.tag_links = 0, "
          "a.folder_links = 0, count(*) FROM assets a WHERE a.seq IN ");
    appendHiddenMembers(q, hidden);
    q << " GROUP BY 1, 2, 3, 4, 5, 6";
    auto st = q.prepare(lib.db());
    while (st.step()) {
        const int64_t n = st.int64(6);
        if (st.int64(0) == 0) {
            c.add("trash", n);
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

// What the caller may see of the counters.
Counters visibleCounters(Library &lib, const std::vector<std::string> &hidden)
{
    Counters c = storedCounters(lib);
    c.subtract(hiddenCounters(lib, hidden));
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

// A filter's total from the counters, when the counters answer it.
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
        if (std::find(hidden.begin(), hidden.end(), f->field0) != hidden.end())
            return 0;
        return memberCount(lib, "folders", "folder_assets", "folder_id", f->field0, hidden);
    }
    if (const auto *f = std::get_if<AssetFilter_ByTagId>(&v))
        return memberCount(lib, "tags", "tag_assets", "tag_id", f->field0, hiddenFolderIds(lib));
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

// The state this scope reads, for the anchor cache: on the write connection its data version
// (which changes with every commit of any connection, its own included); on a pooled reader
// that connection's data version (which changes with every commit of any other connection).
ReadState readState(Library &lib, const ReadScope &scope)
{
    ReadState state;
    if (scope.onWriter()) {
        state.scope = "w";
        state.version = lib.db().writerDataVersion();
        state.known = true;
        return state;
    }
    sqlite3 *conn = scope.handle();
    if (!conn) {
        // On the writer outside any scope: cacheable only between transactions.
        const std::string generation = storeGeneration(lib);
        if (generation.empty())
            return state;
        state.scope = "g" + generation;
        state.known = true;
        return state;
    }
    auto st = lib.db().prepare("PRAGMA data_version");
    st.step();
    state.scope = "r" + std::to_string(reinterpret_cast<uintptr_t>(conn));
    state.version = uint32_t(st.int64(0));
    state.known = true;
    return state;
}

// Runs a listing, giving a failed search the engine's own words.
template<class Fn> auto withSearchErrors(Fn fn) -> decltype(fn())
{
    try {
        return fn();
    } catch (const std::exception &e) {
        rethrowSearchFailure(e);
    }
}

int64_t planTotal(Library &lib, const AssetFilter &filter, const AssetQuery &plan)
{
    if (auto n = counterTotal(lib, filter))
        return *n;
    return countPlan(lib, plan).total;
}

} // namespace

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
    if (searchQuery)
        appendSearchCondition(plan.where, *searchQuery, resolveSearchScopes(searchColumns));
    Sql q;
    q << "SELECT " << kAssetColumns << plan.from << plan.where << plan.order;
    return withSearchErrors([&] { return queryAssets(lib, q, RowDetail::Full); });
}

namespace {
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
    // `total`; walking the listing's order costs about the rows walked past, `rows` spread
    // over the listing. The listing's size is the filter's own, or the library's when the
    // counters do not know it.
    const auto rowsPlan = [&](int64_t rows, int64_t total) -> const AssetQuery & {
        if (!narrowed || !walk || total <= 0)
            return plan;
        const auto listed = counterTotal(lib, filter);
        const int64_t size = listed ? *listed : counterTotal(lib, AssetFilter{AssetFilter_All{}}).value_or(0);
        return double(rows) * double(size) / double(total) < double(total) ? *walk : plan;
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
        anchors = anchorCache().find(lib.db(), cacheKey, state, keyed.text());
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
            const auto *start = anchors && !anchors->keys.empty() ? &anchors->keys.front() : nullptr;
            page.assets = pageRows(lib, rowsPlan(int64_t(offset) + rows, page.totalCount), start, offset, rows);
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
    const size_t k = size_t(offset / kAnchorStride);
    const int64_t skip = int64_t(offset % kAnchorStride);
    const auto rows = uint32_t(std::min<int64_t>(limit, anchors->total - offset));
    page.assets = pageRows(lib, rowsPlan(skip + rows, anchors->total), k == 0 ? nullptr : &anchors->keys[k], skip, rows);
    return page;
}
} // namespace

AssetGridPage assetGridPage(Library &lib, const AssetFilter &filter, uint32_t offset, uint32_t limit)
{
    return withSearchErrors([&] { return gridPage(lib, filter, nullptr, offset, limit); });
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

int64_t countAssets(Library &lib, const AssetFilter &filter)
{
    ReadScope read(lib.db());
    return withSearchErrors([&] { return planTotal(lib, filter, queryForFilter(lib, filter)); });
}

std::vector<Asset> allAssets(Library &lib)
{
    return filteredAssets(lib, AssetFilter{AssetFilter_All{}}, std::nullopt, std::nullopt);
}

std::vector<Asset> searchLibrary(Library &lib, const std::string &query, const std::optional<std::vector<std::string>> &scopes)
{
    return filteredAssets(lib, AssetFilter{AssetFilter_All{}}, query, scopes);
}

DateCounts dateFilterCounts(Library &lib, const std::string &field, const std::string &dayStart, const std::string &dayEnd)
{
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
    const std::string endText = isoFromMillis(*end);
    // One range count per answer, each answered by the column's index over live assets.
    auto range = [&](int64_t from, const std::string &to) {
        Sql q("SELECT count(*) FROM assets a WHERE a.deleted_at IS NULL AND ");
        q << column << " BETWEEN ";
        q.bind(isoFromMillis(from)) << " AND ";
        q.bind(to) << visibility;
        auto st = q.prepare(lib.db());
        st.step();
        return st.int64(0);
    };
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
    auto countOf = [&](Sql q) {
        q << visibility;
        auto st = q.prepare(lib.db());
        st.step();
        return st.int64(0);
    };
    // Recent imports: a range of the live order index. Recently viewed: the history's rows.
    Sql recentQuery("SELECT count(*) FROM assets a WHERE a.deleted_at IS NULL AND a.imported_at >= ");
    recentQuery.bind(isoFromMillis(nowMillis() - int64_t(kRecentDays) * 24 * 3600 * 1000));
    const int64_t recent = countOf(recentQuery);
    const int64_t viewed =
        countOf(Sql("SELECT count(*) FROM recent_views rv CROSS JOIN assets a ON a.seq = rv.asset_seq WHERE a.deleted_at IS NULL"));
    auto entry = [](AssetFilter f, const char *name, int64_t count, const char *icon) {
        return FilterWithCount{std::move(f), name, int32_t(std::clamp<int64_t>(count, 0, INT32_MAX)), icon};
    };
    return {
        entry({AssetFilter_All{}}, "All Assets", c["live"], "photo_library"),
        entry({AssetFilter_Images{}}, "Images", c["kind:image"], "image"),
        entry({AssetFilter_Videos{}}, "Videos", c["kind:video"], "movie"),
        entry({AssetFilter_Audios{}}, "Audios", c["kind:audio"], "audiotrack"),
        entry({AssetFilter_Documents{}}, "Documents", c["kind:document"], "description"),
        entry({AssetFilter_Sources{}}, "Sources", c["kind:source"], "code"),
        entry({AssetFilter_RawPhotos{}}, "RAW", c["kind:raw"], "camera"),
        entry({AssetFilter_Fonts{}}, "Fonts", c["kind:font"], "font_download"),
        entry({AssetFilter_Model3d{}}, "3D Models", c["kind:model3d"], "view_in_ar"),
        entry({AssetFilter_Others{}}, "Others", c["kind:other"], "category"),
        entry({AssetFilter_Favorites{}}, "Favorites", c["favorite"], "favorite"),
        entry({AssetFilter_Recent{}}, "Recent", recent, "schedule"),
        entry({AssetFilter_RecentlyUsed{}}, "Recently Viewed", viewed, "history"),
        entry({AssetFilter_HighlyRated{}}, "Highly Rated", c["rating:4"] + c["rating:5"], "star"),
        entry({AssetFilter_Untagged{}}, "Untagged", c["untagged"], "label_off"),
        entry({AssetFilter_Uncategorized{}}, "Uncategorized", c["uncategorized"], "folder_off"),
        entry({AssetFilter_Random{}}, "Random", c["live"], "shuffle"),
        entry({AssetFilter_Trash{}}, "Trash", c["trash"], "delete"),
    };
}

Map<int32_t, int64_t> ratingCounts(Library &lib)
{
    ReadScope read(lib.db(), ReadScope::Length::Short);
    const Counters c = visibleCounters(lib, hiddenFolderIds(lib));
    Map<int32_t, int64_t> out;
    for (int r = 5; r >= 0; --r)
        if (const int64_t n = c["rating:" + std::to_string(r)]; n > 0)
            out.emplace_back(int32_t(r), n);
    return out;
}

Map<std::string, int64_t> folderMemberCounts(Library &lib)
{
    ReadScope read(lib.db(), ReadScope::Length::Short);
    const auto hidden = hiddenFolderIds(lib);
    const std::unordered_set<std::string> hiddenSet(hidden.begin(), hidden.end());
    std::unordered_map<std::string, int64_t> inHidden;
    if (!hidden.empty()) {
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
        int64_t n = st.int64(1);
        if (auto it = inHidden.find(id); it != inHidden.end())
            n -= it->second;
        if (n > 0)
            out.emplace_back(id, n);
    }
    return out;
}

} // namespace qe
