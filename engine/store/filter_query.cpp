#include "store/filter_query.h"

#include "abi/runtime.h"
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

namespace qe {

using namespace detail;

namespace {
constexpr int kRecentDays = 7;
constexpr int kHighRating = 4;
constexpr int kDefaultColorTolerance = 15;
// Grid pages deeper than this start from a remembered key instead of skipping rows.
constexpr int64_t kAnchorStride = 512;
constexpr size_t kAnchorCacheEntries = 16;

constexpr const char *kOrderImported = " ORDER BY a.imported_at DESC, a.seq DESC";
constexpr const char *kOrderDeleted = " ORDER BY a.deleted_at DESC, a.seq DESC";
constexpr const char *kOrderOpened = " ORDER BY rv.view_order DESC, a.seq DESC";
constexpr const char *kOrderRandom = " ORDER BY random()";

void appendIdList(Sql &q, const std::vector<std::string> &ids)
{
    q << "(SELECT value FROM json_each(";
    q.bind(jsonTextList(ids)) << "))";
}

// any / all / exclude over a membership table (tag_assets.tag_id or folder_assets.folder_id).
void appendMembership(Sql &w, const char *table, const char *column, const std::vector<std::string> &any,
                      const std::vector<std::string> &all, const std::vector<std::string> &exclude)
{
    if (!any.empty()) {
        w << " AND a.seq IN (SELECT asset_seq FROM " << table << " WHERE " << column << " IN ";
        appendIdList(w, any);
        w << ")";
    }
    std::vector<std::string> distinctAll;
    for (const auto &id : all)
        if (std::find(distinctAll.begin(), distinctAll.end(), id) == distinctAll.end())
            distinctAll.push_back(id);
    if (!distinctAll.empty()) {
        w << " AND (SELECT count(*) FROM " << table << " m WHERE m.asset_seq = a.seq AND m." << column << " IN ";
        appendIdList(w, distinctAll);
        w << ") = ";
        w.bind(int64_t(distinctAll.size()));
    }
    if (!exclude.empty()) {
        w << " AND a.seq NOT IN (SELECT asset_seq FROM " << table << " WHERE " << column << " IN ";
        appendIdList(w, exclude);
        w << ")";
    }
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

void appendCondition(AssetQuery &plan, Library &lib, const AssetFilter &filter)
{
    Sql &w = plan.where;
    const auto &v = filter.value;
    auto kind = [&](const char *k) {
        w << " AND a.kind = ";
        w.bind(k);
    };
    switch (v.index()) {
    case 0: // all
    case 16: // automations: the automations page has no asset list of its own
        break;
    case 1: kind("image"); break;
    case 2: kind("video"); break;
    case 3: kind("audio"); break;
    case 4: kind("document"); break;
    case 5: kind("source"); break;
    case 6: kind("raw"); break;
    case 7: kind("font"); break;
    case 8: kind("model3d"); break;
    case 9: kind("other"); break;
    case 10: // uncategorized: in no folder
        w << " AND NOT EXISTS (SELECT 1 FROM folder_assets m WHERE m.asset_seq = a.seq)";
        break;
    case 11: // untagged
        w << " AND NOT EXISTS (SELECT 1 FROM tag_assets m WHERE m.asset_seq = a.seq)";
        break;
    case 12: // recently used: the opened history, last opened first
        plan.from << " JOIN recent_views rv ON rv.asset_seq = a.seq";
        plan.order = kOrderOpened;
        plan.key = AssetQuery::Key::OpenedAt;
        break;
    case 13: // random
        plan.order = kOrderRandom;
        plan.key = AssetQuery::Key::None;
        break;
    case 14: // all tags: assets that carry a tag
        w << " AND EXISTS (SELECT 1 FROM tag_assets m WHERE m.asset_seq = a.seq)";
        break;
    case 15: // trash (handled by the caller)
        break;
    case 17: {
        const auto &f = std::get<AssetFilter_ByFolderId>(v);
        w << " AND a.seq IN (SELECT asset_seq FROM folder_assets WHERE folder_id = ";
        w.bind(f.field0) << ")";
        break;
    }
    case 18: {
        const auto &f = std::get<AssetFilter_ByTagId>(v);
        w << " AND a.seq IN (SELECT asset_seq FROM tag_assets WHERE tag_id = ";
        w.bind(f.field0) << ")";
        break;
    }
    case 19:
        w << " AND a.is_favorite = 1";
        break;
    case 20: {
        const auto &f = std::get<AssetFilter_ByReactions>(v);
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
            w << " AND a.seq IN (SELECT asset_seq FROM asset_reactions WHERE emoji IN ";
            appendIdList(w, emoji);
            w << ")";
        }
        break;
    }
    case 21:
        w << " AND EXISTS (SELECT 1 FROM asset_reactions r WHERE r.asset_seq = a.seq)";
        break;
    case 22: // recent: imported in the last days, newest first
        w << " AND a.imported_at >= ";
        w.bind(isoFromMillis(nowMillis() - int64_t(kRecentDays) * 24 * 3600 * 1000));
        break;
    case 23: {
        const auto &f = std::get<AssetFilter_ByFileType>(v);
        if (auto k = kindForKeyword(f.field0)) {
            w << " AND a.kind = ";
            w.bind(*k);
        } else {
            w << " AND 0";
        }
        break;
    }
    case 24:
        w << " AND a.rating >= ";
        w.bind(int64_t(kHighRating));
        break;
    case 25: {
        const auto &f = std::get<AssetFilter_Search>(v);
        appendSearchCondition(w, f.query, resolveSearchScopes(f.scopes));
        break;
    }
    case 26: {
        const auto &f = std::get<AssetFilter_ByColors>(v);
        std::vector<Rgb> colors;
        for (const auto &c : f.field0)
            if (auto rgb = parseRgb(c))
                colors.push_back(*rgb);
        const int tolerance = f.field2 ? int(std::min<uint32_t>(*f.field2, 100)) : kDefaultColorTolerance;
        if (colors.empty()) {
            if (f.field1 != ColorFilterMode::exclude)
                w << " AND 0";
            break;
        }
        const bool all = f.field1 == ColorFilterMode::all;
        w << (f.field1 == ColorFilterMode::exclude ? " AND NOT (" : " AND (");
        for (size_t i = 0; i < colors.size(); ++i) {
            if (i)
                w << (all ? " AND " : " OR ");
            appendColorExists(w, colors[i], tolerance);
        }
        w << ")";
        break;
    }
    case 27: {
        const auto &f = std::get<AssetFilter_ByTags>(v);
        appendMembership(w, "tag_assets", "tag_id", f.any, f.all, f.exclude);
        break;
    }
    case 28: {
        const auto &f = std::get<AssetFilter_ByFolders>(v);
        appendMembership(w, "folder_assets", "folder_id", f.any, f.all, f.exclude);
        break;
    }
    case 29: {
        const auto &f = std::get<AssetFilter_ByShapes>(v);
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
        break;
    }
    case 30: {
        const auto &f = std::get<AssetFilter_ByDimensions>(v);
        auto bound = [&](const char *sql, const std::optional<int32_t> &b) {
            if (b) {
                w << sql;
                w.bind(int64_t(*b));
            }
        };
        bound(" AND a.width >= ", f.minWidth);
        bound(" AND a.width <= ", f.maxWidth);
        bound(" AND a.height >= ", f.minHeight);
        bound(" AND a.height <= ", f.maxHeight);
        break;
    }
    case 31: {
        const auto &f = std::get<AssetFilter_ByDuration>(v);
        if (f.minSeconds) {
            w << " AND a.duration >= ";
            w.bind(*f.minSeconds);
        }
        if (f.maxSeconds) {
            w << " AND a.duration <= ";
            w.bind(*f.maxSeconds);
        }
        break;
    }
    case 32: {
        const auto &f = std::get<AssetFilter_ByFileSize>(v);
        if (f.minBytes) {
            w << " AND a.file_size >= ";
            w.bind(*f.minBytes);
        }
        if (f.maxBytes) {
            w << " AND a.file_size <= ";
            w.bind(*f.maxBytes);
        }
        break;
    }
    case 33: {
        const auto &f = std::get<AssetFilter_ByDateAdded>(v);
        appendDateRange(w, "a.imported_at", f.start, f.end);
        break;
    }
    case 34: {
        const auto &f = std::get<AssetFilter_ByDateModified>(v);
        appendDateRange(w, "a.modified_at", f.start, f.end);
        break;
    }
    case 35: {
        const auto &f = std::get<AssetFilter_ByDescription>(v);
        appendTextMatch(w, "a.description", f.query, f.exact);
        break;
    }
    case 36: {
        const auto &f = std::get<AssetFilter_ByNote>(v);
        appendTextMatch(w, "a.notes", f.query, f.exact);
        break;
    }
    case 37: {
        const auto &f = std::get<AssetFilter_ByUrl>(v);
        appendTextMatch(w, "a.links", f.query, false);
        if (f.exact && !f.query.empty()) {
            // An exact link is one of the stored urls.
            w << " AND EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(a.links) AND json_type(a.links) = 'array' "
              << "THEN a.links ELSE '[]' END) j WHERE j.type = 'object' AND (json_extract(j.value, '$.url') = ";
            w.bind(f.query) << " OR json_extract(j.value, '$.download_url') = ";
            w.bind(f.query) << "))";
        }
        break;
    }
    case 38: {
        const auto &f = std::get<AssetFilter_ByRating>(v);
        if (f.mode == RatingMode::exact) {
            if (f.rating <= 0) {
                w << " AND a.rating IS NULL";
            } else {
                w << " AND a.rating = ";
                w.bind(int64_t(f.rating));
            }
        } else if (f.rating > 0) {
            w << " AND a.rating >= ";
            w.bind(int64_t(f.rating));
        }
        break;
    }
    case 39: {
        const auto &f = std::get<AssetFilter_ByMimeTypes>(v);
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
        break;
    }
    default:
        throw Failure("Unknown asset filter");
    }
}

// Remembered keys every kAnchorStride rows of one result, so a deep page starts at a key
// instead of skipping rows. Valid for one state of the store.
struct Anchors {
    int64_t total = 0;
    bool keyed = false; // false: only the total is known
    std::vector<std::pair<SqlValue, int64_t>> keys;
};

class AnchorCache {
public:
    std::shared_ptr<const Anchors> find(const std::string &key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return it->second->second;
    }
    void put(const std::string &key, std::shared_ptr<const Anchors> value)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_order.erase(it->second);
            m_index.erase(it);
        }
        m_order.emplace_front(key, std::move(value));
        m_index[key] = m_order.begin();
        while (m_order.size() > kAnchorCacheEntries) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }

private:
    std::mutex m_mutex;
    std::list<std::pair<std::string, std::shared_ptr<const Anchors>>> m_order;
    std::unordered_map<std::string, decltype(m_order)::iterator> m_index;
};

AnchorCache &anchorCache()
{
    static AnchorCache *cache = new AnchorCache();
    return *cache;
}

const char *keyColumn(AssetQuery::Key key)
{
    switch (key) {
    case AssetQuery::Key::ImportedAt: return "a.imported_at";
    case AssetQuery::Key::DeletedAt: return "a.deleted_at";
    case AssetQuery::Key::OpenedAt: return "rv.view_order";
    case AssetQuery::Key::None: break;
    }
    return nullptr;
}

std::shared_ptr<const Anchors> buildAnchors(Library &lib, const AssetQuery &plan)
{
    auto anchors = std::make_shared<Anchors>();
    Sql q;
    q << "SELECT " << keyColumn(plan.key) << ", a.seq" << plan.from << plan.where << plan.order;
    auto st = q.prepare(lib.db());
    int64_t n = 0;
    while (st.step()) {
        if (n % kAnchorStride == 0) {
            SqlValue key = st.isNull(0) ? SqlValue() : plan.key == AssetQuery::Key::OpenedAt ? SqlValue(st.int64(0))
                                                                                              : SqlValue(st.text(0));
            anchors->keys.emplace_back(std::move(key), st.int64(1));
        }
        ++n;
    }
    anchors->total = n;
    anchors->keyed = true;
    return anchors;
}

std::vector<Asset> pageRows(Library &lib, const AssetQuery &plan, const std::pair<SqlValue, int64_t> *anchor,
                            int64_t skip, int64_t limit)
{
    Sql q;
    q << "SELECT " << kAssetColumns << plan.from << plan.where;
    if (anchor) {
        q << " AND (" << keyColumn(plan.key) << ", a.seq) <= (";
        q.bindValue(anchor->first) << ", ";
        q.bind(anchor->second) << ")";
    }
    q << plan.order << " LIMIT ";
    q.bind(limit) << " OFFSET ";
    q.bind(skip);
    return queryAssets(lib, q, RowDetail::Light);
}

int64_t countPlan(Library &lib, const AssetQuery &plan)
{
    Sql q;
    q << "SELECT count(*)" << plan.from << plan.where;
    auto st = q.prepare(lib.db());
    st.step();
    return st.int64(0);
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
    } else {
        plan.where << " WHERE a.deleted_at IS NULL";
    }
    appendCondition(plan, lib, filter);
    appendVisibility(plan.where, lib);
    return plan;
}

std::vector<Asset> filteredAssets(Library &lib, const AssetFilter &filter, const std::optional<std::string> &searchQuery,
                                  const std::optional<std::vector<std::string>> &searchColumns)
{
    AssetQuery plan = queryForFilter(lib, filter);
    if (searchQuery)
        appendSearchCondition(plan.where, *searchQuery, resolveSearchScopes(searchColumns));
    Sql q;
    q << "SELECT " << kAssetColumns << plan.from << plan.where << plan.order;
    return queryAssets(lib, q, RowDetail::Full);
}

AssetGridPage assetGridPage(Library &lib, const AssetFilter &filter, uint32_t offset, uint32_t limit)
{
    const AssetQuery plan = queryForFilter(lib, filter);
    AssetGridPage page;
    page.extra1 = offset;
    page.extra2 = limit;
    if (plan.key == AssetQuery::Key::None) {
        page.totalCount = countPlan(lib, plan);
        page.assets = pageRows(lib, plan, nullptr, offset, limit);
        return page;
    }
    const std::string generation = storeGeneration(lib);
    std::string cacheKey;
    std::shared_ptr<const Anchors> anchors;
    if (!generation.empty()) {
        Sql keyed;
        keyed << plan.from << plan.where << plan.order;
        cacheKey = lib.path() + '\x1e' + generation + '\x1e' + keyed.cacheKey();
        anchors = anchorCache().find(cacheKey);
    }
    if (offset < kAnchorStride) {
        // The first pages need no anchors: skipping fewer rows than one stride is cheap. The
        // total is remembered until the next change.
        if (anchors) {
            page.totalCount = anchors->total;
        } else {
            page.totalCount = countPlan(lib, plan);
            if (!cacheKey.empty()) {
                auto counted = std::make_shared<Anchors>();
                counted->total = page.totalCount;
                anchorCache().put(cacheKey, counted);
            }
        }
        page.assets = limit ? pageRows(lib, plan, nullptr, offset, limit) : std::vector<Asset>{};
        return page;
    }
    if (!anchors || !anchors->keyed) {
        anchors = buildAnchors(lib, plan);
        if (!cacheKey.empty())
            anchorCache().put(cacheKey, anchors);
    }
    page.totalCount = anchors->total;
    if (limit == 0 || offset >= anchors->total)
        return page;
    const size_t k = size_t(offset / kAnchorStride);
    const int64_t skip = int64_t(offset % kAnchorStride);
    page.assets = pageRows(lib, plan, k == 0 ? nullptr : &anchors->keys[k], skip, limit);
    return page;
}

int64_t countAssets(Library &lib, const AssetFilter &filter)
{
    return countPlan(lib, queryForFilter(lib, filter));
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
    const std::string endText = isoFromMillis(*end);
    Sql q("SELECT ");
    auto range = [&](int64_t from, const std::string &to, bool last) {
        q << "coalesce(sum(" << column << " >= ";
        q.bind(isoFromMillis(from)) << " AND " << column << " <= ";
        q.bind(to) << "), 0)" << (last ? "" : ", ");
    };
    range(*start, endText, false);
    range(addLocalDays(*start, -1), isoFromMillis(*start - 1), false);
    range(addLocalDays(*start, -6), endText, false);
    range(addLocalDays(*start, -29), endText, false);
    range(addLocalDays(*start, -89), endText, false);
    range(addLocalDays(*start, -364), endText, true);
    q << " FROM assets a WHERE a.deleted_at IS NULL";
    appendVisibility(q, lib);
    auto st = q.prepare(lib.db());
    st.step();
    return DateCounts{st.int64(0), st.int64(1), st.int64(2), st.int64(3), st.int64(4), st.int64(5)};
}

std::vector<FilterWithCount> filtersWithCounts(Library &lib)
{
    Sql q("SELECT count(*), coalesce(sum(a.kind = 'image'), 0), coalesce(sum(a.kind = 'video'), 0), "
          "coalesce(sum(a.kind = 'audio'), 0), coalesce(sum(a.kind = 'document'), 0), "
          "coalesce(sum(a.kind = 'source'), 0), coalesce(sum(a.kind = 'raw'), 0), coalesce(sum(a.kind = 'font'), 0), "
          "coalesce(sum(a.kind = 'model3d'), 0), coalesce(sum(a.kind = 'other'), 0), "
          "coalesce(sum(a.is_favorite), 0), coalesce(sum(a.imported_at >= ");
    q.bind(isoFromMillis(nowMillis() - int64_t(kRecentDays) * 24 * 3600 * 1000)) << "), 0), ";
    q << "coalesce(sum(a.seq IN (SELECT asset_seq FROM recent_views)), 0), coalesce(sum(a.rating >= ";
    q.bind(int64_t(kHighRating)) << "), 0), ";
    q << "coalesce(sum(NOT EXISTS (SELECT 1 FROM tag_assets m WHERE m.asset_seq = a.seq)), 0), "
      << "coalesce(sum(NOT EXISTS (SELECT 1 FROM folder_assets m WHERE m.asset_seq = a.seq)), 0) "
      << "FROM assets a WHERE a.deleted_at IS NULL";
    appendVisibility(q, lib);
    auto st = q.prepare(lib.db());
    st.step();
    std::vector<int64_t> c;
    for (int i = 0; i < 16; ++i)
        c.push_back(st.int64(i));
    const int64_t trash = countAssets(lib, AssetFilter{AssetFilter_Trash{}});
    auto entry = [](AssetFilter f, const char *name, int64_t count, const char *icon) {
        return FilterWithCount{std::move(f), name, int32_t(std::min<int64_t>(count, INT32_MAX)), icon};
    };
    return {
        entry({AssetFilter_All{}}, "All Assets", c[0], "photo_library"),
        entry({AssetFilter_Images{}}, "Images", c[1], "image"),
        entry({AssetFilter_Videos{}}, "Videos", c[2], "movie"),
        entry({AssetFilter_Audios{}}, "Audios", c[3], "audiotrack"),
        entry({AssetFilter_Documents{}}, "Documents", c[4], "description"),
        entry({AssetFilter_Sources{}}, "Sources", c[5], "code"),
        entry({AssetFilter_RawPhotos{}}, "RAW", c[6], "camera"),
        entry({AssetFilter_Fonts{}}, "Fonts", c[7], "font_download"),
        entry({AssetFilter_Model3d{}}, "3D Models", c[8], "view_in_ar"),
        entry({AssetFilter_Others{}}, "Others", c[9], "category"),
        entry({AssetFilter_Favorites{}}, "Favorites", c[10], "favorite"),
        entry({AssetFilter_Recent{}}, "Recent", c[11], "schedule"),
        entry({AssetFilter_RecentlyUsed{}}, "Recently Viewed", c[12], "history"),
        entry({AssetFilter_HighlyRated{}}, "Highly Rated", c[13], "star"),
        entry({AssetFilter_Untagged{}}, "Untagged", c[14], "label_off"),
        entry({AssetFilter_Uncategorized{}}, "Uncategorized", c[15], "folder_off"),
        entry({AssetFilter_Random{}}, "Random", c[0], "shuffle"),
        entry({AssetFilter_Trash{}}, "Trash", trash, "delete"),
    };
}

Map<int32_t, int64_t> ratingCounts(Library &lib)
{
    Sql q("SELECT coalesce(a.rating, 0) AS r, count(*) FROM assets a WHERE a.deleted_at IS NULL");
    appendVisibility(q, lib);
    q << " GROUP BY r ORDER BY r DESC";
    Map<int32_t, int64_t> out;
    auto st = q.prepare(lib.db());
    while (st.step())
        out.emplace_back(int32_t(st.int64(0)), st.int64(1));
    return out;
}

} // namespace qe
