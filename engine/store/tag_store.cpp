/*
 * Stores tags, their groups, aliases and parent links in the library database, and answers the tag
 * and asset queries built on them. Tag reads pass through loadTags, which fills relations, counts
 * and covers in one place; listTags adds selection and name order on top. Writers run inside a
 * transaction, check that the tag or group exists where they need it, and where holders need it
 * reindex the assets carrying the tag. The Sql builder keeps bound values beside the text, so
 * fragments can be joined without renumbering parameters. Pictures and assets in locked folders
 * are left out of results as they are read.
 */
#include "store/tag_store.h"

#include "core/failure.h"
#include "store/folder_store.h"
#include "store/store_internal.h"
#include "store/time_text.h"
#include "core/util.h"

#include <algorithm>
#include <unordered_map>

namespace qe {

using namespace detail;

namespace {
// The order is a contract with readTag, which reads by position: created_at is the fifth column,
// hence index 4. A column added in the middle shifts each index after it. The columns carry the
// alias `t`, so a query using them must name the table that way.
constexpr const char *kTagColumns =
    "t.id, t.name, t.color, t.description, t.created_at, t.is_starred, t.aux_text, t.cover_asset_id, t.custom_data";

// Fills only what the tags row itself holds. Groups, aliases, parents and the asset count stay at
// their initial values until loadTags adds them, and the cover is not yet checked against locked
// folders.
Tag readTag(const Statement &st)
{
    Tag t;
    t.id = st.text(0);
    t.name = st.text(1);
    t.color = st.optText(2);
    t.description = st.optText(3);
    t.createdAt = st.text(4);
    t.isStarred = st.int64(5) != 0;
    t.auxText = st.optText(6);
    t.coverAssetId = st.optText(7);
    t.customData = st.optText(8);
    return t;
}

// Tags selected by `where` (a condition on `t`), ordered by name, with their relations.
std::vector<Tag> listTags(Library &lib, const Sql &where)
{
    // Two passes: this query settles which tags are wanted and in what order, and loadTags then
    // supplies the complete records. The id breaks ties between names that differ only in case, so
    // the order is stable between calls.
    Sql q;
    q << "SELECT " << kTagColumns << " FROM tags t WHERE " << where << " ORDER BY t.name COLLATE NOCASE, t.id";
    std::vector<Tag> out;
    auto st = q.prepare(lib.db());
    while (st.step())
        out.push_back(readTag(st));
    if (out.empty())
        return out;
    std::vector<std::string> ids;
    for (const auto &t : out)
        ids.push_back(t.id);
    // loadTags returns a map keyed by id, which loses the name order. Each full record is
    // therefore copied back into the slot its id already has in `out`.
    const auto full = loadTags(lib, &ids);
    for (auto &t : out)
        if (auto it = full.find(t.id); it != full.end())
            t = it->second;
    return out;
}

// Throws when the id is unknown. Writers call it first, because an UPDATE or DELETE that matches
// no row succeeds without a word and the caller would take it for done.
void requireTag(Library &lib, const std::string &tagId)
{
    auto q = lib.db().prepare("SELECT 1 FROM tags WHERE id = ?");
    q.bind(1, tagId);
    if (!q.step())
        throw Failure("Tag not found: " + tagId);
}

void requireGroup(Library &lib, const std::string &groupId)
{
    auto q = lib.db().prepare("SELECT 1 FROM tag_groups WHERE id = ?");
    q.bind(1, groupId);
    if (!q.step())
        throw Failure("Tag group not found: " + groupId);
}

// Folds an empty text into an absent value, so that a cleared field has one stored form instead of
// two.
std::optional<std::string> nonEmpty(const std::optional<std::string> &v)
{
    if (!v || v->empty())
        return std::nullopt;
    return v;
}

// Cover pictures that lie in a locked folder are not named while it stays locked.
template<class Record> void hideLockedCovers(Library &lib, std::vector<Record *> records)
{
    // Only the records in memory are changed; the stored cover id remains and shows again once the
    // folder is unlocked. The ids are gathered first so that one lookup serves the whole list, and
    // no lookup is made when no record has a cover.
    std::vector<std::string> covers;
    for (const Record *r : records)
        if (r->coverAssetId)
            covers.push_back(*r->coverAssetId);
    if (covers.empty())
        return;
    const auto hidden = hiddenAssetIds(lib, covers);
    if (hidden.empty())
        return;
    for (Record *r : records)
        if (r->coverAssetId && hidden.count(*r->coverAssetId))
            r->coverAssetId.reset();
}

// Hands over a query instead of a list, so it finds the holders as they stand at the time of the
// call. It cannot serve a deletion, where the holders have to be read beforehand.
void reindexTagHolders(Library &lib, const std::string &tagId)
{
    Sql q("SELECT asset_seq FROM tag_assets WHERE tag_id = ");
    q.bind(tagId);
    reindexAssetsWhere(lib, q);
}

// Readable times are rewritten in the one form isoFromMillis gives, which keeps created_at
// comparable as text. An empty or unreadable time becomes the present moment instead of an error.
std::string storedCreatedAt(const std::string &text)
{
    if (auto ms = parseIsoMillis(text))
        return isoFromMillis(*ms);
    return nowIso();
}

// A macro and not a constant, so that it can be joined to the neighbouring string literals at
// compile time. The order must match the indexes in readGroup, from id at 0 to cover_asset_id at
// 14.
#define QE_GROUP_COLUMNS \
    "id, name, color, created_at, web_key, show_in_library, show_in_details, always_show_in_details, " \
    "mandatory_image, mandatory_description, mandatory_links, display_order, icon, custom_fields_schema, cover_asset_id"

TagGroup readGroup(const Statement &st)
{
    TagGroup g;
    g.id = st.text(0);
    g.name = st.text(1);
    g.color = st.optText(2);
    g.createdAt = st.text(3);
    g.webKey = st.optText(4);
    g.showInLibrary = st.int64(5) != 0;
    g.showInDetails = st.int64(6) != 0;
    g.alwaysShowInDetails = st.int64(7) != 0;
    g.mandatoryImage = st.int64(8) != 0;
    g.mandatoryDescription = st.int64(9) != 0;
    g.mandatoryLinks = st.int64(10) != 0;
    g.displayOrder = int32_t(st.int64(11));
    g.icon = st.optText(12);
    g.customFieldsSchema = st.optText(13);
    g.coverAssetId = st.optText(14);
    return g;
}

// Like requireGroup it throws on an unknown id, but it returns the record, with a cover in a
// locked folder already removed. The group writers use it to return what is really stored.
TagGroup requireGroupRecord(Library &lib, const std::string &groupId)
{
    auto q = lib.db().prepare("SELECT " QE_GROUP_COLUMNS " FROM tag_groups WHERE id = ?");
    q.bind(1, groupId);
    if (!q.step())
        throw Failure("Tag group not found: " + groupId);
    TagGroup group = readGroup(q);
    q.reset();
    // The template argument is spelled out because it cannot be deduced from a braced list.
    hideLockedCovers<TagGroup>(lib, {&group});
    return group;
}
} // namespace

namespace detail {

// Loads complete tags keyed by id. A null `ids` means every tag; otherwise only the listed ones,
// and ids that do not exist are simply missing from the result. Each relation is fetched by one
// query for the whole set, so the number of queries does not grow with the number of tags.
std::map<std::string, Tag> loadTags(Library &lib, const std::vector<std::string> *ids)
{
    auto &db = lib.db();
    std::map<std::string, Tag> out;
    const std::string idList = ids ? jsonTextList(*ids) : std::string();
    // Appends an AND condition, so the query it extends must already have a WHERE; that is why the
    // queries without a condition of their own say WHERE 1. The ids travel as one JSON text, which
    // keeps the statement at a single parameter however long the list is.
    auto restrict = [&](Sql &q, const char *column) {
        if (ids) {
            q << " AND " << column << " IN (SELECT value FROM json_each(";
            q.bind(idList) << "))";
        }
    };
    {
        Sql q;
        q << "SELECT " << kTagColumns << " FROM tags t WHERE 1";
        restrict(q, "t.id");
        auto st = q.prepare(db);
        while (st.step()) {
            Tag t = readTag(st);
            out.emplace(t.id, std::move(t));
        }
    }
    if (out.empty())
        return out;
    // Expects the tag id in column 0 and the related text in column 1. Rows are appended as they
    // arrive, so the ORDER BY of each query decides the order inside the vectors. Rows of tags
    // that were not loaded are skipped.
    auto collect = [&](Sql q, std::vector<std::string> Tag::*member) {
        auto st = q.prepare(db);
        while (st.step())
            if (auto it = out.find(st.text(0)); it != out.end())
                (it->second.*member).push_back(st.text(1));
    };
    {
        Sql q("SELECT tag_id, group_id FROM tag_group_members WHERE 1");
        restrict(q, "tag_id");
        q << " ORDER BY tag_id, position, group_id";
        // The position column gives the order in which groups were added, and the group id settles
        // equal positions. Aliases and parents below follow the same scheme.
        collect(q, &Tag::groupIds);
    }
    {
        Sql q("SELECT tag_id, alias FROM tag_aliases WHERE 1");
        restrict(q, "tag_id");
        q << " ORDER BY tag_id, position, alias";
        collect(q, &Tag::aliases);
    }
    {
        Sql q("SELECT child_id, parent_id FROM tag_parents WHERE 1");
        restrict(q, "child_id");
        q << " ORDER BY child_id, position, parent_id";
        collect(q, &Tag::parentIds);
    }
    // The kept count covers every untrashed asset; while a protected folder is locked its assets
    // are counted out one by one.
    Sql hidden;
    // An empty fragment means nothing has to be hidden, and the cheap stored count can be used.
    // Otherwise the fragment holds further conditions on `a`, the assets table.
    appendVisibility(hidden, lib);
    if (hidden.empty()) {
        Sql q("SELECT t.id, t.asset_count FROM tags t WHERE 1");
        restrict(q, "t.id");
        auto st = q.prepare(db);
        while (st.step())
            if (auto it = out.find(st.text(0)); it != out.end())
                it->second.assetCount = int32_t(st.int64(1));
    } else {
        // The alias `a` is needed by the visibility conditions, which are appended before GROUP BY
        // because they extend the WHERE. A tag whose assets are all hidden yields no row here and
        // keeps its initial count.
        Sql q("SELECT ta.tag_id, count(*) FROM tag_assets ta JOIN assets a ON a.seq = ta.asset_seq "
              "WHERE ta.live = 1");
        restrict(q, "ta.tag_id");
        q << hidden << " GROUP BY ta.tag_id";
        auto st = q.prepare(db);
        while (st.step())
            if (auto it = out.find(st.text(0)); it != out.end())
                it->second.assetCount = int32_t(st.int64(1));
    }
    // Pointers into the map stay valid, as its entries do not move, so the covers are cleared
    // directly in the result.
    std::vector<Tag *> records;
    for (auto &[id, tag] : out)
        records.push_back(&tag);
    hideLockedCovers(lib, records);
    return out;
}

} // namespace detail

std::vector<Tag> allTags(Library &lib)
{
    return listTags(lib, Sql("1"));
}

std::vector<Tag> starredTags(Library &lib)
{
    return listTags(lib, Sql("t.is_starred = 1"));
}

std::vector<Tag> uncategorizedTags(Library &lib)
{
    return listTags(lib, Sql("NOT EXISTS (SELECT 1 FROM tag_group_members m WHERE m.tag_id = t.id)"));
}

// An unknown group id is not an error here: it matches no member and gives an empty list.
std::vector<Tag> tagsInGroup(Library &lib, const std::string &groupId)
{
    Sql where("t.id IN (SELECT tag_id FROM tag_group_members WHERE group_id = ");
    where.bind(groupId) << ")";
    return listTags(lib, where);
}

// Returns nothing for an unknown id instead of throwing, unlike the writers, which call
// requireTag.
std::optional<Tag> tagDetails(Library &lib, const std::string &tagId)
{
    const std::vector<std::string> ids{tagId};
    auto tags = loadTags(lib, &ids);
    if (auto it = tags.find(tagId); it != tags.end())
        return it->second;
    return std::nullopt;
}

// Finds tags whose name or one of whose aliases contains the query, without regard to ASCII case.
// A query of nothing but blanks lists every tag.
std::vector<Tag> searchTags(Library &lib, const std::string &rawQuery)
{
    const std::string query = trimmed(rawQuery);
    if (query.empty())
        return allTags(lib);
    Sql where("(instr(lower(t.name), lower(");
    where.bind(query) << ")) > 0 OR EXISTS (SELECT 1 FROM tag_aliases al WHERE al.tag_id = t.id AND instr(lower(al.alias), lower(";
    where.bind(query) << ")) > 0))";
    auto tags = listTags(lib, where);
    const std::string q = lowerAscii(query);
    // Exact name first, then names that begin with the query, then the rest. For "sun", "Sun"
    // ranks 0, "Sunset" 1 and "Blue sun" 2; a tag found only through an alias also ranks 2.
    auto rank = [&](const Tag &t) {
        const std::string n = lowerAscii(t.name);
        return n == q ? 0 : n.rfind(q, 0) == 0 ? 1 : 2;
    };
    // The sort has to be stable: within one rank the tags keep the name order that listTags gave
    // them.
    std::stable_sort(tags.begin(), tags.end(), [&](const Tag &a, const Tag &b) { return rank(a) < rank(b); });
    return tags;
}

// Names are compared without regard to ASCII case, and blanks around the given name are ignored.
// Should several tags share the name, the one with the earliest created_at wins, so repeated calls
// agree.
std::optional<std::string> findTagIdByName(Library &lib, const std::string &name)
{
    auto q = lib.db().prepare("SELECT id FROM tags WHERE name = ? COLLATE NOCASE ORDER BY created_at, id LIMIT 1");
    q.bind(1, trimmed(name));
    if (q.step())
        return q.text(0);
    return std::nullopt;
}

// Returns the id the tag really has, which can differ from tag.id: a tag with the same name is
// reused, and an id already taken is replaced. Callers must go on with the returned id. The
// helpers called here open transactions of their own, so this relies on transactions nesting.
std::string createTag(Library &lib, const Tag &tag, const std::vector<std::string> &groupIds,
                      const std::vector<std::string> &parentIds)
{
    const std::string name = trimmed(tag.name);
    if (name.empty())
        throw Failure("A tag name cannot be empty");
    std::string id;
    auto &db = lib.db();
    db.transaction([&] {
        // When the name exists, its tag is kept as it is: the colour, description, aliases and
        // other fields passed in are not applied. Only the groups and parents below are still
        // added to it.
        if (auto existing = findTagIdByName(lib, name)) {
            id = *existing;
        } else {
            id = tag.id;
            if (id.empty()) {
                id = uuidV4();
            } else {
                // The given id belongs to a tag with another name, since the name search above
                // found nothing. A fresh id avoids a clash without touching that tag.
                auto q = db.prepare("SELECT 1 FROM tags WHERE id = ?");
                q.bind(1, id);
                if (q.step())
                    id = uuidV4();
            }
            auto ins = db.prepare("INSERT INTO tags (id, name, color, description, created_at, is_starred, aux_text, "
                                  "cover_asset_id, custom_data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            ins.bind(1, id).bind(2, name).bind(3, nonEmpty(tag.color)).bind(4, tag.description);
            ins.bind(5, storedCreatedAt(tag.createdAt)).bind(6, tag.isStarred).bind(7, tag.auxText);
            ins.bind(8, nonEmpty(tag.coverAssetId)).bind(9, nonEmpty(tag.customData)).run();
            // The tag row must exist by now, because addTagAlias checks for it. A blank alias
            // throws and ends the creation.
            for (const auto &alias : tag.aliases)
                addTagAlias(lib, id, alias);
        }
        // Runs for new and reused tags alike. The two sources may overlap, since addTagToGroup
        // inserts with OR IGNORE; an unknown group or parent throws.
        for (const auto &g : tag.groupIds)
            addTagToGroup(lib, id, g);
        for (const auto &g : groupIds)
            addTagToGroup(lib, id, g);
        for (const auto &p : tag.parentIds)
            addTagParent(lib, id, p);
        for (const auto &p : parentIds)
            addTagParent(lib, id, p);
    });
    return id;
}

void deleteTag(Library &lib, const std::string &tagId)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        // The holders are found through the links of this tag, so they are read before the tag is
        // deleted and reindexed after it, when the index should no longer know the tag.
        std::vector<int64_t> holders;
        auto q = lib.db().prepare("SELECT asset_seq FROM tag_assets WHERE tag_id = ?");
        q.bind(1, tagId);
        while (q.step())
            holders.push_back(q.int64(0));
        q.reset();
        lib.db().prepare("DELETE FROM tags WHERE id = ?").bind(1, tagId).run();
        reindexAssets(lib, holders);
    });
}

void deleteAllTags(Library &lib)
{
    lib.db().transaction([&] {
        std::vector<int64_t> holders;
        // An asset with several tags has several links; DISTINCT lists it once, so it is reindexed
        // once.
        auto q = lib.db().prepare("SELECT DISTINCT asset_seq FROM tag_assets");
        while (q.step())
            holders.push_back(q.int64(0));
        q.reset();
        lib.db().exec("DELETE FROM tags");
        reindexAssets(lib, holders);
    });
}

// The name is treated differently from the other fields: an absent name leaves the stored one
// alone, while a blank one throws. A caller who wants to keep the colour, description or cover
// must pass its present value.
void updateTagBasicInfo(Library &lib, const std::string &tagId, const std::optional<std::string> &name,
                        const std::optional<std::string> &color, const std::optional<std::string> &description,
                        const std::optional<std::string> &coverAssetId)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        if (name) {
            const std::string n = trimmed(*name);
            if (n.empty())
                throw Failure("A tag name cannot be empty");
            lib.db().prepare("UPDATE tags SET name = ? WHERE id = ?").bind(1, n).bind(2, tagId).run();
        }
        // The editor sends every value, and an emptied field as absent or as an empty text:
        // both clear it.
        lib.db()
            .prepare("UPDATE tags SET color = ?, description = ?, cover_asset_id = ? WHERE id = ?")
            .bind(1, nonEmpty(color))
            .bind(2, nonEmpty(description))
            .bind(3, nonEmpty(coverAssetId))
            .bind(4, tagId)
            .run();
        reindexTagHolders(lib, tagId);
    });
}

void updateTagCustomData(Library &lib, const std::string &tagId, const std::string &customData)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        lib.db().prepare("UPDATE tags SET custom_data = ? WHERE id = ?").bind(1, nonEmpty(customData)).bind(2, tagId).run();
    });
}

void setTagStarred(Library &lib, const std::string &tagId, bool starred)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        lib.db().prepare("UPDATE tags SET is_starred = ? WHERE id = ?").bind(1, starred).bind(2, tagId).run();
    });
}

// Blanks around the alias are cut before it is stored, and removeTagAlias cuts them too, so both
// meet on the same text.
void addTagAlias(Library &lib, const std::string &tagId, const std::string &rawAlias)
{
    const std::string alias = trimmed(rawAlias);
    if (alias.empty())
        throw Failure("An alias cannot be empty");
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        // A new alias goes to the end: the first gets position 0, and after positions 0, 1 and 3
        // the next is 4, as gaps are not refilled. OR IGNORE drops a row that would break a unique
        // constraint, which leaves the existing row and its position as they were.
        lib.db()
            .prepare("INSERT OR IGNORE INTO tag_aliases (tag_id, alias, position) "
                     "VALUES (?, ?, (SELECT coalesce(max(position), -1) + 1 FROM tag_aliases WHERE tag_id = ?))")
            .bind(1, tagId)
            .bind(2, alias)
            .bind(3, tagId)
            .run();
        reindexTagHolders(lib, tagId);
    });
}

void removeTagAlias(Library &lib, const std::string &tagId, const std::string &alias)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        lib.db().prepare("DELETE FROM tag_aliases WHERE tag_id = ? AND alias = ?").bind(1, tagId).bind(2, trimmed(alias)).run();
        reindexTagHolders(lib, tagId);
    });
}

// Adds one link and throws when it would close a loop; addTagParents reports the same case as a
// result instead.
void addTagParent(Library &lib, const std::string &childId, const std::string &parentId)
{
    if (childId == parentId)
        throw Failure("A tag cannot be its own parent");
    lib.db().transaction([&] {
        requireTag(lib, childId);
        requireTag(lib, parentId);
        // A parent that already descends from the child would close a loop.
        auto q = lib.db().prepare("WITH RECURSIVE up(id) AS (SELECT ? UNION SELECT p.parent_id FROM tag_parents p "
                                  "JOIN up ON p.child_id = up.id) SELECT 1 FROM up WHERE id = ?");
        // The walk starts at the proposed parent and climbs. If "cat" has the parent "animal",
        // making "cat" the parent of "animal" climbs from "cat" to "animal", meets the child and
        // is refused. UNION drops ids already seen, so the walk ends even if a loop is stored.
        q.bind(1, parentId).bind(2, childId);
        if (q.step())
            throw Failure("A tag cannot be a parent of one of its own ancestors");
        q.reset();
        lib.db()
            .prepare("INSERT OR IGNORE INTO tag_parents (child_id, parent_id, position) "
                     "VALUES (?, ?, (SELECT coalesce(max(position), -1) + 1 FROM tag_parents WHERE child_id = ?))")
            .bind(1, childId)
            .bind(2, parentId)
            .bind(3, childId)
            .run();
    });
}

// Adds many links in one go, with one result per link in the order given. A link that exists or
// would close a loop is reported and skipped, and the rest go on. The parent graph is held in
// memory, so the checks need no query per link.
std::vector<TagParentLink> addTagParents(Library &lib, const std::vector<std::pair<std::string, std::string>> &links)
{
    std::vector<TagParentLink> out;
    lib.db().transaction([&] {
        out.clear();
        // Every link by a number per tag, read once.
        std::unordered_map<std::string, size_t> index;
        std::vector<std::vector<size_t>> parents;
        // Gives each id a number on first sight and makes room for its parents at the same moment,
        // so a number is always a valid index into `parents`. Tags without any stored link get
        // theirs when they appear in `links`.
        auto number = [&](const std::string &id) {
            const auto [it, added] = index.emplace(id, parents.size());
            if (added)
                parents.emplace_back();
            return it->second;
        };
        {
            auto q = lib.db().prepare("SELECT child_id, parent_id FROM tag_parents");
            while (q.step()) {
                const size_t child = number(q.text(0)), parent = number(q.text(1));
                parents[child].push_back(parent);
            }
        }
        // Each walk has its own round number, and a tag counts as visited only when its mark
        // equals it. Marks of earlier walks thus expire by themselves, and the vector need not be
        // cleared for each link.
        std::vector<uint32_t> seen;
        uint32_t round = 0;
        // Whether `target` is `from` or one of its ancestors; stored cycles end the walk.
        auto reaches = [&](size_t from, size_t target) {
            // Numbers may have been handed out since the last walk, so the marks are extended
            // first. New entries are 0, which no walk uses, because the round is raised before the
            // first one.
            seen.resize(parents.size(), 0);
            ++round;
            std::vector<size_t> next{from};
            while (!next.empty()) {
                const size_t at = next.back();
                next.pop_back();
                if (seen[at] == round)
                    continue;
                seen[at] = round;
                if (at == target)
                    return true;
                next.insert(next.end(), parents[at].begin(), parents[at].end());
            }
            return false;
        };
        auto insert = lib.db().prepare("INSERT INTO tag_parents (child_id, parent_id, position) "
                                       "VALUES (?, ?, (SELECT coalesce(max(position), -1) + 1 FROM tag_parents WHERE child_id = ?))");
        for (const auto &[childId, parentId] : links) {
            // Both numbers are taken before `parents` is indexed, since a new id makes that vector
            // grow.
            const size_t child = number(childId), parent = number(parentId);
            if (std::find(parents[child].begin(), parents[child].end(), parent) != parents[child].end()) {
                out.push_back(TagParentLink::present);
                continue;
            }
            // The link points from child to parent, so a loop arises when the child can be reached
            // by climbing from the parent. A tag named as its own parent is caught as well, for
            // the walk tests its starting point first.
            if (reaches(parent, child)) {
                out.push_back(TagParentLink::cycle);
                continue;
            }
            insert.bind(1, childId).bind(2, parentId).bind(3, childId);
            insert.run();
            // Keeps the graph in step with the table, so later links are judged against earlier
            // ones. Given cat to animal and then animal to cat, the first is added and the second
            // reported as a cycle; a repeated link is reported as present.
            parents[child].push_back(parent);
            out.push_back(TagParentLink::added);
        }
    });
    return out;
}

void removeTagParent(Library &lib, const std::string &childId, const std::string &parentId)
{
    lib.db().transaction([&] {
        requireTag(lib, childId);
        lib.db().prepare("DELETE FROM tag_parents WHERE child_id = ? AND parent_id = ?").bind(1, childId).bind(2, parentId).run();
    });
}

// The group goes to the end of the tag's own list, as `position` counts per tag and not per group.
// Adding a membership twice is meant to be harmless, which createTag relies on.
void addTagToGroup(Library &lib, const std::string &tagId, const std::string &groupId)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        requireGroup(lib, groupId);
        lib.db()
            .prepare("INSERT OR IGNORE INTO tag_group_members (tag_id, group_id, position) "
                     "VALUES (?, ?, (SELECT coalesce(max(position), -1) + 1 FROM tag_group_members WHERE tag_id = ?))")
            .bind(1, tagId)
            .bind(2, groupId)
            .bind(3, tagId)
            .run();
        reindexTagHolders(lib, tagId);
    });
}

void removeTagFromGroup(Library &lib, const std::string &tagId, const std::string &groupId)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        lib.db().prepare("DELETE FROM tag_group_members WHERE tag_id = ? AND group_id = ?").bind(1, tagId).bind(2, groupId).run();
        reindexTagHolders(lib, tagId);
    });
}

// Files the assets under the tag and remembers in group_key which group they were tagged through.
// The assets pass requireVisibleAssetSeqs before the first link is written.
void assignTag(Library &lib, const std::vector<std::string> &assetIds, const std::string &tagId, const std::string &groupKey)
{
    lib.db().transaction([&] {
        requireTag(lib, tagId);
        const auto seqs = requireVisibleAssetSeqs(lib, assetIds);
        // `live` is worked out from the asset row at the time of linking: 1 when it is not deleted
        // and hiding_links is 0. If the link exists already, only group_key changes; added_at and
        // `live` keep their values, so assigning again just moves the asset to another group key.
        auto st = lib.db().prepare("INSERT INTO tag_assets (tag_id, asset_seq, group_key, added_at, live) "
                                   "SELECT ?, seq, ?, ?, deleted_at IS NULL AND hiding_links = 0 FROM assets WHERE seq = ? "
                                   "ON CONFLICT (tag_id, asset_seq) DO UPDATE SET group_key = excluded.group_key");
        const std::string now = nowIso();
        for (const int64_t seq : seqs) {
            st.bind(1, tagId).bind(2, groupKey).bind(3, now).bind(4, seq);
            st.run();
        }
        reindexAssets(lib, seqs);
    });
}

// The tag id is not checked: an unknown tag, or an asset that does not carry it, matches no link
// and nothing is deleted.
void unassignTag(Library &lib, const std::vector<std::string> &assetIds, const std::string &tagId)
{
    lib.db().transaction([&] {
        const auto seqs = requireVisibleAssetSeqs(lib, assetIds);
        auto st = lib.db().prepare("DELETE FROM tag_assets WHERE tag_id = ? AND asset_seq = ?");
        for (const int64_t seq : seqs) {
            st.bind(1, tagId).bind(2, seq);
            st.run();
        }
        reindexAssets(lib, seqs);
    });
}

void unassignAllTags(Library &lib, const std::vector<std::string> &assetIds)
{
    lib.db().transaction([&] {
        const auto seqs = requireVisibleAssetSeqs(lib, assetIds);
        // The whole list is one JSON parameter, so a single statement serves however many assets
        // are given.
        lib.db().prepare("DELETE FROM tag_assets WHERE asset_seq IN (SELECT value FROM json_each(?))").bind(1, jsonIntList(seqs)).run();
        reindexAssets(lib, seqs);
    });
}

std::vector<TagGroup> allTagGroups(Library &lib)
{
    auto q = lib.db().prepare(
        "SELECT " QE_GROUP_COLUMNS " FROM tag_groups ORDER BY display_order, name COLLATE NOCASE, id");
    std::vector<TagGroup> out;
    while (q.step())
        out.push_back(readGroup(q));
    q.reset();
    // The pointers are taken only once `out` is complete, because a push_back may move its
    // elements and leave earlier pointers dangling.
    std::vector<TagGroup *> records;
    for (auto &g : out)
        records.push_back(&g);
    hideLockedCovers(lib, records);
    return out;
}

TagGroup createTagGroup(Library &lib, const std::string &rawName, const std::optional<std::string> &color,
                        const std::optional<std::string> &coverAssetId)
{
    const std::string name = trimmed(rawName);
    if (name.empty())
        throw Failure("A tag group name cannot be empty");
    const std::string id = uuidV4();
    lib.db().transaction([&] {
        // The group is placed last in the display order, the first one at 0. Columns not named
        // here take the defaults of the table, so the record returned is read back instead of
        // being put together from the arguments.
        lib.db()
            .prepare("INSERT INTO tag_groups (id, name, color, created_at, cover_asset_id, display_order) "
                     "VALUES (?, ?, ?, ?, ?, (SELECT coalesce(max(display_order), -1) + 1 FROM tag_groups))")
            .bind(1, id)
            .bind(2, name)
            .bind(3, nonEmpty(color))
            .bind(4, nowIso())
            .bind(5, coverAssetId)
            .run();
    });
    return requireGroupRecord(lib, id);
}

// Changes only the fields that are present, with one exception, the web key. The updated record is
// read back after the transaction.
TagGroup updateTagGroup(Library &lib, const std::string &groupId, const TagGroupUpdate &u)
{
    auto &db = lib.db();
    db.transaction([&] {
        requireGroup(lib, groupId);
        if (u.name) {
            const std::string n = trimmed(*u.name);
            if (n.empty())
                throw Failure("A tag group name cannot be empty");
            db.prepare("UPDATE tag_groups SET name = ? WHERE id = ?").bind(1, n).bind(2, groupId).run();
        }
        // Absent means unchanged. A text that is present is stored as given, even when empty;
        // unlike the web key it does not pass through nonEmpty.
        auto setText = [&](const char *sql, const std::optional<std::string> &v) {
            if (v)
                db.prepare(sql).bind(1, *v).bind(2, groupId).run();
        };
        auto setFlag = [&](const char *sql, const std::optional<bool> &v) {
            if (v)
                db.prepare(sql).bind(1, *v).bind(2, groupId).run();
        };
        setText("UPDATE tag_groups SET color = ? WHERE id = ?", u.color);
        setText("UPDATE tag_groups SET icon = ? WHERE id = ?", u.icon);
        setText("UPDATE tag_groups SET custom_fields_schema = ? WHERE id = ?", u.customFieldsSchema);
        setText("UPDATE tag_groups SET cover_asset_id = ? WHERE id = ?", u.coverAssetId);
        // The editor sends an emptied web key as absent, so absent clears it.
        db.prepare("UPDATE tag_groups SET web_key = ? WHERE id = ?").bind(1, nonEmpty(u.webKey)).bind(2, groupId).run();
        setFlag("UPDATE tag_groups SET show_in_library = ? WHERE id = ?", u.showInLibrary);
        setFlag("UPDATE tag_groups SET show_in_details = ? WHERE id = ?", u.showInDetails);
        setFlag("UPDATE tag_groups SET always_show_in_details = ? WHERE id = ?", u.alwaysShowInDetails);
        setFlag("UPDATE tag_groups SET mandatory_image = ? WHERE id = ?", u.mandatoryImage);
        setFlag("UPDATE tag_groups SET mandatory_description = ? WHERE id = ?", u.mandatoryDescription);
        setFlag("UPDATE tag_groups SET mandatory_links = ? WHERE id = ?", u.mandatoryLinks);
        if (u.displayOrder)
            db.prepare("UPDATE tag_groups SET display_order = ? WHERE id = ?").bind(1, int64_t(*u.displayOrder)).bind(2, groupId).run();
        // Of all the group's fields only a new name leads to reindexing. It concerns assets filed
        // under the group by key as well as those with a tag that is a member of it, since an
        // asset can be linked in one way without the other.
        if (u.name) {
            Sql q("SELECT asset_seq FROM tag_assets WHERE group_key = ");
            q.bind(groupId) << " OR tag_id IN (SELECT tag_id FROM tag_group_members WHERE group_id = ";
            q.bind(groupId) << ")";
            reindexAssetsWhere(lib, q);
        }
    });
    return requireGroupRecord(lib, groupId);
}

// Removes the group but not its tags.
void deleteTagGroup(Library &lib, const std::string &groupId)
{
    lib.db().transaction([&] {
        requireGroup(lib, groupId);
        // Must be read before the statements below: once group_key is rewritten, the assets filed
        // under the group can no longer be found by it. An asset may be listed more than once, as
        // it can match through several tags.
        Sql q("SELECT asset_seq FROM tag_assets WHERE group_key = ");
        q.bind(groupId) << " OR tag_id IN (SELECT tag_id FROM tag_group_members WHERE group_id = ";
        q.bind(groupId) << ")";
        std::vector<int64_t> holders;
        {
            auto st = q.prepare(lib.db());
            while (st.step())
                holders.push_back(st.int64(0));
        }
        // Assets keep their tags; those filed under the group move to the general key.
        lib.db().prepare("UPDATE tag_assets SET group_key = 'General' WHERE group_key = ?").bind(1, groupId).run();
        lib.db().prepare("DELETE FROM tag_groups WHERE id = ?").bind(1, groupId).run();
        reindexAssets(lib, holders);
    });
}

// Matches the whole name without regard to ASCII case. The tags are tested in a subquery instead
// of a join, so an asset carrying two tags of that name is still listed once.
std::vector<Asset> assetsByTagName(Library &lib, const std::string &tagName)
{
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a WHERE " << kListedLive << " AND a.seq IN "
      << "(SELECT ta.asset_seq FROM tag_assets ta JOIN tags t ON t.id = ta.tag_id WHERE t.name = ";
    q.bind(trimmed(tagName)) << " COLLATE NOCASE)";
    // Extends the WHERE, so it has to come before the ORDER BY.
    appendVisibility(q, lib);
    q << " ORDER BY a.imported_at DESC, a.seq DESC";
    return queryAssets(lib, q, RowDetail::Full);
}

namespace {
// The custom value of field `propertyId` on the asset's tags of the group, as `j.value`.
void appendCustomValueSource(Sql &q, const std::string &groupId, const std::string &propertyId)
{
    q << "FROM tag_assets cta JOIN tags ct ON ct.id = cta.tag_id, "
      << "json_each(CASE WHEN json_valid(ct.custom_data) AND json_type(ct.custom_data) = 'object' "
      << "THEN ct.custom_data ELSE '{}' END) j "
      << "WHERE cta.asset_seq = a.seq AND j.key = ";
    q.bind(propertyId) << " AND (cta.group_key = ";
    q.bind(groupId) << " OR cta.tag_id IN (SELECT tag_id FROM tag_group_members WHERE group_id = ";
    q.bind(groupId) << "))";
}

// Adds one AND condition to `where`, or nothing when the filter is unset, so several filters
// narrow the result together. The conditions gathered in `cond` apply to one `j` row: a minimum
// and a maximum must both hold for the same tag's value, not for two tags in turn.
void appendCustomFilter(Sql &where, const std::string &groupId, const CustomPropertyFilter &f)
{
    const std::string type = lowerAscii(f.propertyType);
    Sql cond;
    if (type == "text") {
        if (!f.query || f.query->empty())
            return;
        // A missing match mode, like an unknown one, is treated as "contains".
        const std::string mode = lowerAscii(f.matchMode.value_or("contains"));
        const Sql value = [&] {
            Sql v("lower(CAST(j.value AS TEXT))");
            return v;
        }();
        if (mode == "equals" || mode == "exact" || mode == "is" || mode == "eq") {
            cond << value << " = lower(";
            cond.bind(*f.query) << ")";
        } else if (mode == "startswith" || mode == "starts_with" || mode == "prefix") {
            cond << "substr(" << value << ", 1, length(";
            cond.bind(*f.query) << ")) = lower(";
            cond.bind(*f.query) << ")";
        } else if (mode == "endswith" || mode == "ends_with" || mode == "suffix") {
            // A negative start makes substr count from the end. For the query "sky" it takes the
            // last three characters, so "Night Sky" gives "sky" and matches.
            cond << "substr(" << value << ", -length(";
            cond.bind(*f.query) << ")) = lower(";
            cond.bind(*f.query) << ")";
        } else if (mode == "notcontains" || mode == "not_contains") {
            where << " AND NOT EXISTS (SELECT 1 ";
            // The negation has to enclose the whole search: an asset passes when none of its
            // values contains the text, and so does one with no value at all. The shared EXISTS
            // below would demand a value, hence the early return.
            appendCustomValueSource(where, groupId, f.propertyId);
            where << " AND instr(lower(CAST(j.value AS TEXT)), lower(";
            where.bind(*f.query) << ")) > 0)";
            return;
        } else {
            cond << "instr(" << value << ", lower(";
            cond.bind(*f.query) << ")) > 0";
        }
    } else if (type == "number") {
        if (!f.min && !f.max)
            return;
        // Numbers kept as text count too: "7.5" passes a minimum of 5. Both limits are inclusive,
        // and either may be absent.
        cond << "j.type IN ('integer', 'real', 'text') AND CAST(j.value AS REAL) = CAST(j.value AS REAL)";
        if (f.min) {
            cond << " AND CAST(j.value AS REAL) >= ";
            cond.bind(*f.min);
        }
        if (f.max) {
            cond << " AND CAST(j.value AS REAL) <= ";
            cond.bind(*f.max);
        }
    } else if (type == "date") {
        if (!f.startDate && !f.endDate)
            return;
        // Dates compare by their calendar day.
        cond << "j.type = 'text'";
        // Only the first ten characters are compared, as text, which gives calendar order for
        // year-month-day forms. A time of day after them is ignored, so the whole end day is
        // included.
        if (f.startDate) {
            cond << " AND substr(j.value, 1, 10) >= substr(";
            cond.bind(*f.startDate) << ", 1, 10)";
        }
        if (f.endDate) {
            cond << " AND substr(j.value, 1, 10) <= substr(";
            cond.bind(*f.endDate) << ", 1, 10)";
        }
    } else if (type == "boolean") {
        if (!f.value)
            return;
        // Reduces the stored forms to 1 or 0: JSON true, a non-zero integer and the text "true" in
        // any case give 1, other values 0. An asset without the field matches neither choice,
        // because EXISTS needs a row.
        cond << "(CASE WHEN j.type = 'true' OR (j.type = 'integer' AND j.value <> 0) OR lower(CAST(j.value AS TEXT)) = 'true' "
             << "THEN 1 ELSE 0 END) = ";
        cond.bind(int64_t(*f.value ? 1 : 0));
    } else if (type == "select") {
        if (!f.selectedValues || f.selectedValues->empty())
            return;
        const std::string list = jsonTextList(*f.selectedValues);
        // A field with several choices is stored as an array and matches when at least one element
        // is among the selected values; a single value is compared itself. Both sides are compared
        // as text, so a stored 3 matches a selected "3".
        cond << "(CASE WHEN j.type = 'array' THEN EXISTS (SELECT 1 FROM json_each(j.value) s WHERE CAST(s.value AS TEXT) IN "
             << "(SELECT value FROM json_each(";
        cond.bind(list) << "))) ELSE CAST(j.value AS TEXT) IN (SELECT value FROM json_each(";
        cond.bind(list) << ")) END)";
    } else {
        return; // a filter of an unknown type carries no condition
    }
    where << " AND EXISTS (SELECT 1 ";
    appendCustomValueSource(where, groupId, f.propertyId);
    where << " AND " << cond << ")";
}
} // namespace

// Lists the assets filed under the group or carrying one of its member tags, narrowed by the
// filters. An unknown group throws, as opposed to giving an empty list.
std::vector<Asset> assetsForTagGroup(Library &lib, const std::string &groupId, const std::optional<std::string> &sortBy,
                                     bool ascending, const std::optional<std::vector<CustomPropertyFilter>> &filters)
{
    requireGroup(lib, groupId);
    Sql where;
    where << " WHERE " << kListedLive << " AND a.seq IN (SELECT asset_seq FROM tag_assets WHERE group_key = ";
    where.bind(groupId) << " OR tag_id IN (SELECT tag_id FROM tag_group_members WHERE group_id = ";
    where.bind(groupId) << "))";
    appendVisibility(where, lib);
    if (filters)
        for (const auto &f : *filters)
            appendCustomFilter(where, groupId, f);

    Sql order;
    const char *dir = ascending ? " ASC" : " DESC";
    static const std::vector<std::pair<const char *, const char *>> standard = {
        {"dateAdded", "a.imported_at"}, {"dateModified", "a.modified_at"},  {"name", "a.filename COLLATE NOCASE"},
        {"fileSize", "a.file_size"},    {"rating", "coalesce(a.rating, 0)"}, {"dateDeleted", "a.deleted_at"}};
    const char *column = nullptr;
    // Without a sort key the newest imports come first and `ascending` is ignored.
    if (!sortBy) {
        column = "a.imported_at";
        dir = " DESC";
    } else {
        for (const auto &[key, col] : standard)
            if (*sortBy == key)
                column = col;
    }
    if (column) {
        // The sequence number settles ties in the same direction, so reversing the sort reverses
        // the list exactly.
        order << " ORDER BY " << column << dir << ", a.seq" << dir;
    } else {
        // Any other key names a custom field of the group; its value sorts as a number when
        // it is one, as text otherwise, and assets without a value come last.
        Sql value("(SELECT j.value ");
        appendCustomValueSource(value, groupId, *sortBy);
        // Several tags of the asset may hold the field; the sort needs one value, so only one is
        // taken.
        value << " LIMIT 1)";
        // The test for null sorts first and has no direction: it is 0 for assets with a value and
        // 1 for those without, so the latter stay at the end in both directions. The fragment is
        // inserted twice and brings its bound values along each time.
        order << " ORDER BY " << value << " IS NULL, " << value << dir << ", a.imported_at DESC, a.seq DESC";
    }
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a" << where << order;
    return queryAssets(lib, q, RowDetail::Full);
}

} // namespace qe
