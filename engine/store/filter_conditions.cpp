#include "store/filter_query.h"

#include "core/failure.h"
#include "store/search_index.h"
#include "store/store_internal.h"
#include "store/time_text.h"
#include "core/util.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <cctype>
#include <cmath>

// An AssetFilter as the FROM, WHERE and ORDER BY parts of its listing.

namespace qe {

using namespace detail;

namespace detail {

const char *const kOrderImported = " ORDER BY a.imported_at DESC, a.seq DESC";
const char *const kListedLive = "a.deleted_at IS NULL AND a.hiding_links = 0";

std::vector<std::string> distinctIds(const std::vector<std::string> &ids)
{
    // A set beside the list: a selection of thousands of ids stays linear.
    std::vector<std::string> out;
    out.reserve(ids.size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(ids.size());
    for (const auto &id : ids)
        if (seen.insert(id).second)
            out.push_back(id);
    return out;
}

void appendIdList(Sql &q, const std::vector<std::string> &ids)
{
    q << "(SELECT value FROM json_each(";
    q.bind(jsonTextList(ids)) << "))";
}

} // namespace detail

namespace {
constexpr int kHighRating = 4;
constexpr int kDefaultColorTolerance = 15;

constexpr const char *kOrderDeleted = " ORDER BY a.deleted_at DESC, a.seq DESC";
constexpr const char *kOrderOpened = " ORDER BY rv.view_order DESC, a.seq DESC";
constexpr const char *kOrderRandom = " ORDER BY random()";
// Members of a folder or tag carry their asset's import time, in the same order as the assets.
constexpr const char *kOrderMember = " ORDER BY m.asset_imported_at DESC, m.asset_seq DESC";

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
    for (const auto &id : distinctIds(any))
        if (!contains(exclude, id))
            reachable.push_back(id);
    const std::vector<std::string> distinctAll = distinctIds(all);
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
        plan.memberCountTable = countTable;
        for (const auto &id : reachable)
            plan.memberTerms.emplace_back(id, AssetQuery::MemberRole::any);
        for (const auto &id : distinctAll)
            plan.memberTerms.emplace_back(id, AssetQuery::MemberRole::all);
        for (const auto &id : distinctIds(exclude))
            plan.memberTerms.emplace_back(id, AssetQuery::MemberRole::exclude);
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

// Conditions on an asset's own columns, one function per kind of filter.
void appendReactions(Sql &w, const AssetFilter_ByReactions &f)
{
    std::vector<std::string> emoji;
    bool any = false, none = false;
    for (const auto &e : f.reactions) {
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
}

// How a colour condition meets the assets: probed per asset (a page walking the order stops
// after one page), or as the set of assets any of whose colours is near, gathered in one pass
// over the colour table (a count reads every asset anyway).
enum class ColorForm { probe, set };

void appendColors(Sql &w, const AssetFilter_ByColors &f, ColorForm form = ColorForm::probe)
{
    std::vector<Rgb> colors;
    for (const auto &c : f.colors)
        if (auto rgb = parseRgb(c))
            colors.push_back(*rgb);
    const int tolerance = f.tolerance ? int(std::min<uint32_t>(*f.tolerance, 100)) : kDefaultColorTolerance;
    if (colors.empty()) {
        if (f.mode != ColorFilterMode::exclude)
            w << " AND 0";
        return;
    }
    const bool all = f.mode == ColorFilterMode::all;
    w << (f.mode == ColorFilterMode::exclude ? " AND NOT (" : " AND (");
    for (size_t i = 0; i < colors.size(); ++i) {
        if (i)
            w << (all ? " AND " : " OR ");
        if (form == ColorForm::probe) {
            appendColorExists(w, colors[i], tolerance);
        } else {
            w << "a.seq IN (SELECT c.asset_seq FROM asset_colors c WHERE ";
            appendColorNear(w, colors[i], tolerance);
            w << ")";
        }
    }
    w << ")";
}

void appendShapes(Sql &w, const AssetFilter_ByShapes &f)
{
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
}

// " AND <column> >= lower" and " AND <column> <= upper" for the bounds given. The unary plus in
// the size, dimension and duration columns keeps the duplicate search's indexes out of the grid's
// plans: a page walks the live order and stops after one page, where a range index would sort
// every match first.
template<class T> void appendBounds(Sql &w, const char *column, const std::optional<T> &min, const std::optional<T> &max)
{
    if (min) {
        w << " AND " << column << " >= ";
        w.bind(*min);
    }
    if (max) {
        w << " AND " << column << " <= ";
        w.bind(*max);
    }
}

void appendDimensions(Sql &w, const AssetFilter_ByDimensions &f)
{
    auto wide = [](const std::optional<int32_t> &b) { return b ? std::optional<int64_t>(*b) : std::nullopt; };
    appendBounds(w, "+a.width", wide(f.minWidth), wide(f.maxWidth));
    appendBounds(w, "+a.height", wide(f.minHeight), wide(f.maxHeight));
}

void appendUrlMatch(Sql &w, const AssetFilter_ByUrl &f)
{
    appendTextMatch(w, "a.links", f.query, false);
    if (f.exact && !f.query.empty()) {
        // An exact link is one of the stored urls.
        w << " AND EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(a.links) AND json_type(a.links) = "
          << "'array' THEN a.links ELSE '[]' END) j WHERE j.type = 'object' AND "
          << "(json_extract(j.value, '$.url') = ";
        w.bind(f.query) << " OR json_extract(j.value, '$.download_url') = ";
        w.bind(f.query) << "))";
    }
}

void appendRating(Sql &w, const AssetFilter_ByRating &f)
{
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
}

void appendMimeTypes(Sql &w, const AssetFilter_ByMimeTypes &f)
{
    auto anyOf = [&](const char *open, const std::vector<std::string> &types) {
        if (types.empty())
            return;
        w << open;
        for (const auto &t : types) {
            w << " OR ";
            appendMimeMatch(w, t);
        }
        w << ")";
    };
    anyOf(" AND (0", f.any);
    anyOf(" AND NOT (0", f.exclude);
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
            [&](const AssetFilter_ByFileType &f) {
                if (auto k = kindForKeyword(f.fileType))
                    kind(k->c_str());
                else
                    w << " AND 0";
            },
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
            [&](const AssetFilter_ByFolderId &f) { joinMembership(plan, "folder_assets", "folder_id", f.folderId); },
            [&](const AssetFilter_ByTagId &f) { joinMembership(plan, "tag_assets", "tag_id", f.tagId); },
            [&](const AssetFilter_ByTags &f) {
                appendMembership(lib, plan, "tag_assets", "tag_id", "tags", f.any, f.all, f.exclude);
            },
            [&](const AssetFilter_ByFolders &f) {
                appendMembership(lib, plan, "folder_assets", "folder_id", "folders", f.any, f.all, f.exclude);
            },
            [&](const AssetFilter_Favorites &) { w << " AND a.is_favorite = 1"; },
            [&](const AssetFilter_ByReactions &f) { appendReactions(w, f); },
            [&](const AssetFilter_AnyReaction &) {
                w << " AND EXISTS (SELECT 1 FROM asset_reactions r WHERE r.asset_seq = a.seq)";
            },
            [&](const AssetFilter_Recent &) {
                // Imported in the last days, newest first.
                w << " AND a.imported_at >= ";
                w.bind(isoFromMillis(nowMillis() - int64_t(kRecentDays) * 24 * 3600 * 1000));
            },
            [&](const AssetFilter_HighlyRated &) {
                w << " AND +a.rating >= ";
                w.bind(int64_t(kHighRating));
            },
            [&](const AssetFilter_ByRating &f) { appendRating(w, f); },
            [&](const AssetFilter_Search &f) { appendSearchCondition(w, f.query, resolveSearchScopes(f.scopes)); },
            [&](const AssetFilter_ByColors &f) {
                plan.countWhere = w;
                appendColors(plan.countWhere, f, ColorForm::set);
                appendColors(w, f);
            },
            [&](const AssetFilter_ByShapes &f) { appendShapes(w, f); },
            [&](const AssetFilter_ByDimensions &f) { appendDimensions(w, f); },
            [&](const AssetFilter_ByDuration &f) { appendBounds(w, "+a.duration", f.minSeconds, f.maxSeconds); },
            [&](const AssetFilter_ByFileSize &f) { appendBounds(w, "a.file_size", f.minBytes, f.maxBytes); },
            [&](const AssetFilter_ByDateAdded &f) { appendDateRange(w, "a.imported_at", f.start, f.end); },
            // The unary plus keeps the page walking the import order; the modified-time index
            // gives the total and the newest match, where that walk starts.
            [&](const AssetFilter_ByDateModified &f) {
                appendDateRange(w, "+a.modified_at", f.start, f.end);
                appendDateRange(plan.seekTerms, "a.modified_at", f.start, f.end);
            },
            [&](const AssetFilter_ByDescription &f) { appendTextMatch(w, "a.description", f.query, f.exact); },
            [&](const AssetFilter_ByNote &f) { appendTextMatch(w, "a.notes", f.query, f.exact); },
            [&](const AssetFilter_ByUrl &f) { appendUrlMatch(w, f); },
            [&](const AssetFilter_ByMimeTypes &f) { appendMimeTypes(w, f); },
        },
        filter.value);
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
    q << "EXISTS (SELECT 1 FROM asset_colors c WHERE c.asset_seq = a.seq AND ";
    appendColorNear(q, c, tolerance);
    q << ")";
}

void appendColorNear(Sql &q, const Rgb &c, int tolerance)
{
    const double maxDistance = std::clamp(tolerance, 0, 100) / 100.0 * std::sqrt(3.0) * 255.0;
    q << "(c.red - ";
    q.bind(int64_t(c.r)) << ") * (c.red - ";
    q.bind(int64_t(c.r)) << ") + (c.green - ";
    q.bind(int64_t(c.g)) << ") * (c.green - ";
    q.bind(int64_t(c.g)) << ") + (c.blue - ";
    q.bind(int64_t(c.b)) << ") * (c.blue - ";
    q.bind(int64_t(c.b)) << ") <= ";
    q.bind(maxDistance * maxDistance + 1e-6);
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

AssetQuery queryForFilter(Library &lib, const AssetFilter &filter, bool inTrashToo)
{
    AssetQuery plan;
    plan.order = kOrderImported;
    const bool trash = std::holds_alternative<AssetFilter_Trash>(filter.value);
    if (inTrashToo && !trash) {
        plan.where << " WHERE a.hiding_links = 0";
    } else if (trash) {
        plan.where << " WHERE a.deleted_at IS NOT NULL";
        plan.order = kOrderDeleted;
        plan.key = AssetQuery::Key::DeletedAt;
        plan.keyExpr = "a.deleted_at";
    } else {
        plan.where << " WHERE " << kListedLive;
    }
    appendCondition(lib, plan, filter);
    plan.narrow([&](Sql &w) { appendVisibility(w, lib); });
    return plan;
}

} // namespace qe
