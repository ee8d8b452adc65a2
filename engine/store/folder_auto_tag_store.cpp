/*
 * Keeps an ordered list of tags per folder and links those tags to assets. A folder's effective
 * tags are its ancestors' lists, outermost first, then its own, each tag kept at its first place.
 * setFolderAutoTags writes the list and links no assets; applyAutoTagsToExistingAssets does that
 * for current members. applyFolderAutoTags leaves reindexing to its caller.
 */
#include "store/folder_auto_tag_store.h"

#include "core/failure.h"
#include "core/util.h"
#include "store/store_internal.h"
#include "store/time_text.h"

#include <algorithm>
#include <unordered_set>

namespace qe {

using namespace detail;

namespace {
std::vector<std::string> ownTagIds(Library &lib, const std::string &folderId)
{
    auto q = lib.db().prepare("SELECT tag_id FROM folder_auto_tags WHERE folder_id = ? ORDER BY position");
    q.bind(1, folderId);
    std::vector<std::string> out;
    while (q.step())
        out.push_back(q.text(0));
    return out;
}

// The folder's ancestors, its parent first. A cycle (which the tree never stores) ends the walk.
std::vector<std::string> ancestorIds(Library &lib, const std::string &folderId)
{
    std::vector<std::string> out;
    // Seeded with the folder itself, so a parent link leading back to it ends the walk too.
    std::unordered_set<std::string> seen{folderId};
    std::string current = folderId;
    auto q = lib.db().prepare("SELECT parent_id FROM folders WHERE id = ?");
    for (;;) {
        q.bind(1, current);
        std::optional<std::string> parent;
        if (q.step())
            parent = q.optText(0);
        // The statement serves every level, so it is reset before the next bind, after the parent
        // has been copied out.
        q.reset();
        if (!parent || parent->empty() || !seen.insert(*parent).second)
            return out;
        out.push_back(*parent);
        current = *parent;
    }
}

std::vector<std::string> inheritedTagIds(Library &lib, const std::string &folderId)
{
    auto ancestors = ancestorIds(lib, folderId);
    // With root R, child C and this folder below C, the walk gives C, R; reversed, R's tags come
    // first.
    std::reverse(ancestors.begin(), ancestors.end());
    std::vector<std::string> out;
    for (const auto &a : ancestors)
        for (auto &id : ownTagIds(lib, a))
            out.push_back(std::move(id));
    return distinctIds(out);
}

std::vector<Tag> tagsInOrder(Library &lib, const std::vector<std::string> &ids)
{
    if (ids.empty())
        return {};
    const auto full = loadTags(lib, &ids);
    std::vector<Tag> out;
    // The lookup by id has no list order, so walking `ids` restores it; an id without a loaded tag
    // is dropped.
    for (const auto &id : ids)
        if (auto it = full.find(id); it != full.end())
            out.push_back(it->second);
    return out;
}
} // namespace

std::vector<Tag> folderAutoTags(Library &lib, const std::string &folderId)
{
    requireFolder(lib, folderId);
    return tagsInOrder(lib, ownTagIds(lib, folderId));
}

std::vector<Tag> inheritedAutoTags(Library &lib, const std::string &folderId)
{
    requireFolder(lib, folderId);
    return tagsInOrder(lib, inheritedTagIds(lib, folderId));
}

void setFolderAutoTags(Library &lib, const std::string &folderId, const std::vector<std::string> &tagIds)
{
    auto &db = lib.db();
    db.transaction([&] {
        requireFolder(lib, folderId);
        // A, B, A is stored as A at position 0 and B at 1.
        const auto ids = distinctIds(tagIds);
        auto known = db.prepare("SELECT 1 FROM tags WHERE id = ?");
        // Every id is checked before the delete, so an unknown one throws while the old list is
        // still untouched.
        for (const auto &id : ids) {
            known.bind(1, id);
            const bool found = known.step();
            known.reset();
            if (!found)
                throw Failure("Tag not found: " + id);
        }
        // An empty `tagIds` ends here, with the list cleared.
        db.prepare("DELETE FROM folder_auto_tags WHERE folder_id = ?").bind(1, folderId).run();
        auto ins = db.prepare("INSERT INTO folder_auto_tags (folder_id, tag_id, position) VALUES (?, ?, ?)");
        int64_t position = 0;
        for (const auto &id : ids) {
            ins.bind(1, folderId).bind(2, id).bind(3, position++);
            ins.run();
        }
    });
}

uint64_t applyFolderAutoTags(Library &lib, const std::vector<int64_t> &assetSeqs, const std::string &folderId)
{
    if (assetSeqs.empty())
        return 0;
    auto tagIds = inheritedTagIds(lib, folderId);
    for (auto &id : ownTagIds(lib, folderId))
        tagIds.push_back(std::move(id));
    tagIds = distinctIds(tagIds);
    if (tagIds.empty())
        return 0;
    uint64_t created = 0;
    lib.db().transaction([&] {
        // An existing link is ignored and keeps its group key and time; a seq with no asset
        // selects no row. `live` is worked out from the asset because folder and tag listings read
        // it from the link.
        auto ins = lib.db().prepare("INSERT OR IGNORE INTO tag_assets (tag_id, asset_seq, group_key, added_at, live) "
                                    "SELECT ?, seq, ?, ?, deleted_at IS NULL AND hiding_links = 0 FROM assets WHERE seq = ?");
        const std::string now = nowIso();
        for (const int64_t seq : assetSeqs)
            for (const auto &tagId : tagIds) {
                ins.bind(1, tagId).bind(2, kAutoTagGroupKey).bind(3, now).bind(4, seq);
                ins.run();
                // Counts links, not assets: two assets and three tags with one link already
                // present add 5.
                created += uint64_t(lib.db().changes());
            }
    });
    return created;
}

uint64_t applyAutoTagsToExistingAssets(Library &lib, const std::string &folderId)
{
    uint64_t created = 0;
    // applyFolderAutoTags opens its own transaction inside this one, so transactions must be able
    // to nest.
    lib.db().transaction([&] {
        requireFolder(lib, folderId);
        std::vector<int64_t> members;
        auto q = lib.db().prepare("SELECT asset_seq FROM folder_assets WHERE folder_id = ? ORDER BY asset_seq");
        q.bind(1, folderId);
        while (q.step())
            members.push_back(q.int64(0));
        q.reset();
        created = applyFolderAutoTags(lib, members, folderId);
        // One new link reindexes all members, since the count does not tell which assets gained
        // it.
        if (created > 0)
            reindexAssets(lib, members);
    });
    return created;
}

} // namespace qe
