/*
 * Loads the folders, tags and assets of another library's database into one SourceLibrary in
 * memory. Three readers fill that shared structure in a fixed order: folders, then tags, then
 * assets. The asset step needs the first two finished, because it drops links to tags or folders
 * they did not record and uses the protected folder set to decide which assets are hidden. The
 * entry point checks the file and its schema version before any of them runs.
 */
#include "store/source_library.h"

#include "core/failure.h"
#include "store/database.h"
#include "store/library.h"
#include "store/schema.h"
#include "store/store_internal.h"

#include <algorithm>
#include <unordered_map>

namespace fs = std::filesystem;

namespace qe {

namespace {

void requireLibraryDatabase(const fs::path &dbPath)
{
    // The error_code overload does not throw, so a path that cannot be examined ends in the same
    // failure as a missing file.
    std::error_code ec;
    if (dbPath.empty() || !fs::is_regular_file(dbPath, ec))
        throw Failure("Not a Quonta library (no " + std::string(Library::kDatabaseFile) + "): " + dbPath.parent_path().string(), EngineErrorCode::notALibrary);
}

// Flattens the folder tree depth first, keeping siblings in the order of the query, and passes
// protection down from parent to child on the way.
void readFolders(Database &db, SourceLibrary &src)
{
    std::vector<SourceFolder> all;
    {
        auto q = db.prepare("SELECT id, name, parent_id, is_locked FROM folders ORDER BY sort_order, name COLLATE NOCASE, id");
        while (q.step())
            all.push_back({q.text(0), q.text(1), q.optText(2), q.int64(3) != 0});
    }
    std::set<std::string> ids;
    for (const auto &f : all)
        ids.insert(f.id);
    // A folder naming itself as parent counts as having none, so it becomes a root instead of a
    // cycle of one.
    auto hasParent = [&](const SourceFolder &f) { return f.parentId && *f.parentId != f.id && ids.count(*f.parentId); };
    std::unordered_map<std::string, std::vector<size_t>> children;
    std::vector<size_t> roots;
    for (size_t i = 0; i < all.size(); ++i) {
        // A parent that does not exist makes a top-level folder, as the tree shows it.
        if (hasParent(all[i]))
            children[*all[i].parentId].push_back(i);
        else
            roots.push_back(i);
    }
    // Walk from the roots so parents come first; a cycle in a damaged file is never entered.
    std::set<std::string> seen;
    // Each entry is a row index and whether the parent is protected. Children are pushed in
    // reverse so they pop in order: with roots A, B and A's children A1, A2 the result is A, A1,
    // A2, B.
    std::vector<std::pair<size_t, bool>> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.emplace_back(*it, false);
    while (!stack.empty()) {
        auto [i, parentProtected] = stack.back();
        stack.pop_back();
        SourceFolder f = all[i];
        if (!seen.insert(f.id).second)
            continue;
        // Clears a dangling parent id, so a parentId kept here names a folder already in
        // src.folders.
        if (!hasParent(f))
            f.parentId.reset();
        // If A is locked and holds B, both enter protectedFolders but only A enters
        // protectedRoots, even when B is locked too.
        const bool isProtected = parentProtected || f.locked;
        if (isProtected) {
            src.protectedFolders.insert(f.id);
            if (!parentProtected)
                src.protectedRoots.push_back(f.name);
        }
        if (auto c = children.find(f.id); c != children.end())
            for (auto it = c->second.rbegin(); it != c->second.rend(); ++it)
                stack.emplace_back(*it, isProtected);
        src.folders.push_back(std::move(f));
    }
    // Folders outside the tree are not copied; a locked one still hides its assets.
    for (const auto &f : all)
        if (!seen.count(f.id) && f.locked)
            src.protectedFolders.insert(f.id);
}

void readTags(Database &db, SourceLibrary &src)
{
    {
        auto q = db.prepare("SELECT id, name FROM tag_groups");
        while (q.step())
            src.groupNames[q.text(0)] = q.text(1);
    }
    auto q = db.prepare("SELECT id, name, color, description, created_at FROM tags ORDER BY name COLLATE NOCASE, id");
    while (q.step()) {
        Tag t;
        t.id = q.text(0);
        t.name = q.text(1);
        t.color = q.optText(2);
        t.description = q.optText(3);
        t.createdAt = q.text(4);
        // The map's pair builds its key before its value, so t.id is copied before t is moved
        // from.
        src.tags.emplace(t.id, std::move(t));
    }
}

void readAssets(Database &db, SourceLibrary &src)
{
    std::unordered_map<int64_t, SourceAsset> bySeq;
    // Keeps the listing order, which the hash map loses.
    std::vector<int64_t> order;
    {
        auto q = db.prepare((std::string("SELECT ") + detail::kAssetColumns +
                             " FROM assets a WHERE a.deleted_at IS NULL ORDER BY a.imported_at DESC, a.seq DESC")
                                .c_str());
        while (q.step()) {
            detail::AssetRow row = detail::readAssetRow(q);
            order.push_back(row.seq);
            bySeq[row.seq].record = std::move(row.asset);
        }
    }
    {
        auto q = db.prepare("SELECT ta.asset_seq, ta.tag_id, ta.group_key FROM tag_assets ta "
                            "ORDER BY ta.asset_seq, ta.added_at, ta.tag_id");
        // Links of trashed assets find no entry here and are skipped, as are links to unknown
        // tags; the later tags.at() relies on that.
        while (q.step())
            if (auto it = bySeq.find(q.int64(0)); it != bySeq.end() && src.tags.count(q.text(1)))
                it->second.tags.push_back({q.text(1), q.text(2)});
    }
    // One protected membership is enough: an asset in a locked folder and an open one is hidden.
    std::set<int64_t> hidden;
    {
        std::set<std::string> known;
        for (const auto &f : src.folders)
            known.insert(f.id);
        auto q = db.prepare("SELECT fa.asset_seq, fa.folder_id FROM folder_assets fa ORDER BY fa.asset_seq, fa.folder_id");
        while (q.step()) {
            auto it = bySeq.find(q.int64(0));
            const std::string folderId = q.text(1);
            if (it == bySeq.end())
                continue;
            // Tested before the known folders, because protected folders reached by the walk are
            // in src.folders as well.
            if (src.protectedFolders.count(folderId))
                hidden.insert(it->first);
            else if (known.count(folderId))
                it->second.folderIds.push_back(folderId);
        }
    }
    // Points into src.folders, which must not grow or be reordered while this map is in use.
    std::map<std::string, const SourceFolder *> folderById;
    for (const auto &f : src.folders)
        folderById[f.id] = &f;
    for (int64_t seq : order) {
        SourceAsset &a = bySeq[seq];
        if (hidden.count(seq)) {
            src.hiddenAssets[a.record.id] = a.record.filename;
            continue;
        }
        // The listing shows tags by the key they were assigned under, and the folders by name.
        for (const auto &link : a.tags) {
            // Groups keep the order in which their keys first appear: links t1/k1, t2/k2, t3/k1
            // give k1 with t1 and t3, then k2 with t2.
            auto &grouped = a.record.groupedTags;
            auto g = std::find_if(grouped.begin(), grouped.end(), [&](const auto &p) { return p.first == link.groupKey; });
            if (g == grouped.end()) {
                grouped.emplace_back(link.groupKey, std::vector<Tag>{});
                g = std::prev(grouped.end());
            }
            g->second.push_back(src.tags.at(link.tagId));
        }
        for (const auto &id : a.folderIds) {
            const SourceFolder &f = *folderById.at(id);
            Folder record;
            record.id = f.id;
            record.name = f.name;
            record.parentId = f.parentId;
            record.status = "active";
            a.record.folders.push_back(std::move(record));
        }
        src.assets.push_back(std::move(a));
    }
}

} // namespace

SourceLibrary readSourceLibrary(const fs::path &dbPath)
{
    requireLibraryDatabase(dbPath);
    SourceLibrary src;
    src.folder = dbPath.parent_path();
    Database db(dbPath, Database::Mode::ReadOnlyUntrusted);
    const std::string notALibrary = "Not a Quonta library: " + src.folder.string();
    int version = 0;
    try {
        version = schemaVersionOf(db);
        if (version >= 1) {
            // A missing library id is turned into version 0, which the minimum version check below
            // rejects.
            if (!storedLibraryId(db))
                version = 0;
        }
    } catch (const std::exception &) {
        // An error while probing the schema means the file is not recognised as a library, so the
        // database's own message is not passed on.
        throw Failure(notALibrary);
    }
    if (version > currentSchemaVersion())
        throw Failure("The source library was created by a newer version of Quonta (schema " + std::to_string(version) + ")");
    // Version 2 brought the asset tables; an older file has nothing to copy from.
    if (version < 2)
        throw Failure(notALibrary);
    // A failure in any reader discards the partly filled result, so the caller gets a complete
    // SourceLibrary or an exception.
    try {
        readFolders(db, src);
        readTags(db, src);
        readAssets(db, src);
    } catch (const std::exception &e) {
        throw Failure("Cannot read the source library: " + std::string(e.what()));
    }
    return src;
}

} // namespace qe
