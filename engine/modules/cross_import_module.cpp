// Copies assets, tags and folders from another library into the open one: the whole library
// (merge) or chosen assets. The other library's database is only ever read, on a read-only
// connection of its own; its files are copied the way import copies files.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "media/content_hash.h"
#include "store/folder_store.h"
#include "import/import_paths.h"
#include "import/importer.h"
#include "handlers/cross_import.h"
#include "import/parallel.h"
#include "core/failure.h"
#include "store/schema.h"
#include "store/store_internal.h"
#include "store/tag_store.h"
#include "core/util.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

namespace fs = std::filesystem;

namespace qe {

namespace {

constexpr const char *kFallbackGroupKey = "General";

// Another library's database, opened read only through the store with its schema's functions
// not trusted. Nothing in it is trusted: every value read is checked before it names a file or
// reaches the open library.
using SourceDatabase = Database;

struct SourceFolder {
    std::string id;
    std::string name;
    std::optional<std::string> parentId;
    bool locked = false;
};

struct TagLink {
    std::string tagId;
    std::string groupKey;
};

struct SourceAsset {
    Asset record;
    std::vector<TagLink> tags;
    std::vector<std::string> folderIds;
};

struct SourceLibrary {
    fs::path folder;
    std::vector<SourceFolder> folders;                  // parents before their children
    std::set<std::string> protectedFolders;             // locked folders and everything below them
    std::vector<std::string> protectedRoots;            // names of the outermost locked folders
    std::map<std::string, Tag> tags;                    // by source id
    std::map<std::string, std::string> groupNames;      // tag group id -> name
    std::vector<SourceAsset> assets;                    // visible, untrashed, newest first
    std::map<std::string, std::string> hiddenAssets;    // id -> file name, assets of protected folders
};

fs::path canonicalOrSelf(const fs::path &p)
{
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

// The open library must never read itself as "another" library.
void refuseOpenLibrary(const Library &lib, const fs::path &dbPath, const fs::path &assetsDir)
{
    const fs::path ownDb = canonicalOrSelf(lib.folder() / Library::kDatabaseFile);
    if (canonicalOrSelf(dbPath) == ownDb || (!assetsDir.empty() && isInside(lib.folder(), assetsDir)))
        throw Failure("The source is the library open in this window; choose another library to merge from");
}

void requireLibraryDatabase(const fs::path &dbPath)
{
    std::error_code ec;
    if (dbPath.empty() || !fs::is_regular_file(dbPath, ec))
        throw Failure("Not a Quonta library (no " + std::string(Library::kDatabaseFile) + "): " + dbPath.parent_path().string(), EngineErrorCode::notALibrary);
}

void readFolders(SourceDatabase &db, SourceLibrary &src)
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
    std::vector<std::pair<size_t, bool>> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.emplace_back(*it, false);
    while (!stack.empty()) {
        auto [i, parentProtected] = stack.back();
        stack.pop_back();
        SourceFolder f = all[i];
        if (!seen.insert(f.id).second)
            continue;
        if (!hasParent(f))
            f.parentId.reset();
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

void readTags(SourceDatabase &db, SourceLibrary &src)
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
        src.tags.emplace(t.id, std::move(t));
    }
}

void readAssets(SourceDatabase &db, SourceLibrary &src)
{
    std::unordered_map<int64_t, SourceAsset> bySeq;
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
        while (q.step())
            if (auto it = bySeq.find(q.int64(0)); it != bySeq.end() && src.tags.count(q.text(1)))
                it->second.tags.push_back({q.text(1), q.text(2)});
    }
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
            if (src.protectedFolders.count(folderId))
                hidden.insert(it->first);
            else if (known.count(folderId))
                it->second.folderIds.push_back(folderId);
        }
    }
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

SourceLibrary readSourceLibrary(const fs::path &dbPath)
{
    requireLibraryDatabase(dbPath);
    SourceLibrary src;
    src.folder = dbPath.parent_path();
    SourceDatabase db(dbPath, Database::Mode::ReadOnlyUntrusted);
    const std::string notALibrary = "Not a Quonta library: " + src.folder.string();
    int version = 0;
    try {
        version = schemaVersionOf(db);
        if (version >= 1) {
            auto id = db.prepare("SELECT value FROM meta WHERE key = 'library_id'");
            if (!id.step())
                version = 0;
        }
    } catch (const std::exception &) {
        throw Failure(notALibrary);
    }
    if (version > currentSchemaVersion())
        throw Failure("The source library was created by a newer version of Quonta (schema " + std::to_string(version) + ")");
    // Version 2 brought the asset tables; an older file has nothing to copy from.
    if (version < 2)
        throw Failure(notALibrary);
    try {
        readFolders(db, src);
        readTags(db, src);
        readAssets(db, src);
    } catch (const std::exception &e) {
        throw Failure("Cannot read the source library: " + std::string(e.what()));
    }
    return src;
}

// The file of a managed source asset. Its stored path is relative to the source library (its
// first part "assets" stands for the given assets folder); wherever it leads, links followed,
// it must stay inside that folder.
fs::path resolveManagedSource(const std::string &stored, const SourceLibrary &src, const fs::path &assetsDir)
{
    if (stored.empty() || stored.find('\0') != std::string::npos)
        throw Failure("The source library names no usable file");
    const fs::path given(stored);
    fs::path candidate;
    if (given.is_absolute()) {
        candidate = given;
    } else {
        auto part = given.begin();
        if (part != given.end() && *part == "assets") {
            candidate = assetsDir;
            for (++part; part != given.end(); ++part)
                candidate /= *part;
        } else {
            candidate = src.folder / given;
        }
    }
    std::error_code ec;
    const fs::path resolved = fs::canonical(candidate, ec);
    if (!isInside(canonicalOrSelf(assetsDir), ec ? candidate : resolved))
        throw Failure("The file lies outside the source library's assets folder: " + stored);
    if (ec)
        throw Failure("File not found in the source library: " + stored);
    if (!fs::is_regular_file(resolved, ec))
        throw Failure("Not a regular file: " + stored);
    return resolved;
}

std::string displayName(const Asset &a)
{
    return a.filename.empty() ? a.id : a.filename;
}

// Source folder id -> folder in the open library, matched by name under the matched parent and
// made where missing.
std::map<std::string, std::string> carryFolders(Library &lib, const SourceLibrary &src, const std::set<std::string> &wanted,
                                                std::vector<std::string> &errors)
{
    std::map<std::pair<std::string, std::string>, std::string> existing; // (parent or "", name) -> id
    for (const auto &f : allFoldersFlat(lib))
        existing.emplace(std::make_pair(f.parentId.value_or(""), detail::trimmed(f.name)), f.id);
    std::map<std::string, std::string> mapped;
    for (const auto &f : src.folders) {
        if (!wanted.count(f.id))
            continue;
        std::optional<std::string> parent;
        if (f.parentId) {
            auto p = mapped.find(*f.parentId);
            if (p == mapped.end())
                continue; // its parent could not be made; reported there
            parent = p->second;
        }
        const std::string name = detail::trimmed(f.name);
        const auto key = std::make_pair(parent.value_or(""), name);
        if (auto it = existing.find(key); it != existing.end()) {
            mapped[f.id] = it->second;
            continue;
        }
        try {
            const Folder made = createFolder(lib, name, parent);
            existing.emplace(key, made.id);
            mapped[f.id] = made.id;
        } catch (const std::exception &e) {
            errors.push_back("Folder \"" + f.name + "\": " + e.what());
        }
    }
    return mapped;
}

// Source tag id -> tag in the open library with the same name (ignoring case), made where missing.
std::map<std::string, std::string> carryTags(Library &lib, const SourceLibrary &src, const std::set<std::string> &wanted,
                                             std::vector<std::string> &errors)
{
    std::map<std::string, std::string> mapped;
    for (const auto &[id, tag] : src.tags) {
        if (!wanted.count(id))
            continue;
        Tag copy;
        copy.name = tag.name;
        copy.color = tag.color;
        copy.description = tag.description;
        copy.createdAt = tag.createdAt;
        try {
            mapped[id] = createTag(lib, copy, {}, {});
        } catch (const std::exception &e) {
            errors.push_back("Tag \"" + tag.name + "\": " + e.what());
        }
    }
    return mapped;
}

// A source group key names a source tag group or is a plain label; groups are matched by name.
std::map<std::string, std::string> carryGroupKeys(Library &lib, const SourceLibrary &src)
{
    std::map<std::string, std::string> byName;
    for (const auto &g : allTagGroups(lib))
        byName.emplace(g.name, g.id);
    std::map<std::string, std::string> mapped;
    for (const auto &[id, name] : src.groupNames) {
        auto it = byName.find(name);
        mapped[id] = it != byName.end() ? it->second : kFallbackGroupKey;
    }
    return mapped;
}

bool needsSanitising(const std::string &name)
{
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return true;
    return false;
}

CrossImportReport copyFromSource(const std::string &dbPathText, const std::string &assetsDirText,
                                 const std::optional<std::vector<std::string>> &onlyIds)
{
    auto libPtr = AppState::instance().library();
    Library &lib = *libPtr;
    const fs::path dbPath(dbPathText);
    const fs::path assetsDir(assetsDirText);
    refuseOpenLibrary(lib, dbPath, assetsDir);
    const SourceLibrary src = readSourceLibrary(dbPath);

    CrossImportReport report;
    std::vector<std::string> &errors = report.errors;
    std::vector<const SourceAsset *> chosen;
    if (onlyIds) {
        std::unordered_map<std::string, const SourceAsset *> byId;
        for (const auto &a : src.assets)
            byId.emplace(a.record.id, &a);
        std::set<std::string> seen;
        for (const auto &id : *onlyIds) {
            if (!seen.insert(id).second)
                continue;
            if (auto it = byId.find(id); it != byId.end())
                chosen.push_back(it->second);
            else if (auto h = src.hiddenAssets.find(id); h != src.hiddenAssets.end())
                errors.push_back(h->second + ": lies in a protected folder and was not copied");
            else
                errors.push_back("Asset not found in the source library: " + id);
        }
    } else {
        for (const auto &a : src.assets)
            chosen.push_back(&a);
        // Protected content stays protected: it is not copied into a library without its lock.
        for (const auto &name : src.protectedRoots)
            errors.push_back("Protected folder \"" + name + "\" was not copied; its assets stay in the source library");
    }

    // Folders and tags first, one after another, so the assets copied in parallel only link them.
    std::set<std::string> wantedFolders, wantedTags;
    if (onlyIds) {
        std::map<std::string, const SourceFolder *> folderById;
        for (const auto &f : src.folders)
            folderById[f.id] = &f;
        for (const SourceAsset *a : chosen) {
            for (const auto &link : a->tags)
                wantedTags.insert(link.tagId);
            for (const auto &id : a->folderIds)
                for (const SourceFolder *f = folderById.at(id); f && wantedFolders.insert(f->id).second;)
                    f = f->parentId ? folderById.at(*f->parentId) : nullptr;
        }
    } else {
        for (const auto &f : src.folders)
            if (!src.protectedFolders.count(f.id))
                wantedFolders.insert(f.id);
        for (const auto &[id, tag] : src.tags)
            wantedTags.insert(id);
    }
    const auto folderMap = carryFolders(lib, src, wantedFolders, errors);
    const auto tagMap = carryTags(lib, src, wantedTags, errors);
    const auto groupMap = carryGroupKeys(lib, src);

    enum class Kind { Imported, Skipped, Failed };
    struct Outcome {
        Kind kind = Kind::Failed;
        std::string error;
    };
    std::vector<Outcome> outcomes(chosen.size());
    std::mutex hashMutex;
    std::set<std::string> hashesThisRun;
    LibraryImportLock lock(lib, false);

    parallelFor(chosen.size(), [&](size_t i) {
        const SourceAsset &a = *chosen[i];
        Outcome &out = outcomes[i];
        ImportedFile file;
        bool uncommitted = false;
        std::string reservedHash;
        try {
            const fs::path source = a.record.isManaged ? resolveManagedSource(a.record.filePath, src, assetsDir)
                                                       : resolveImportSource(a.record.filePath, lib.folder());
            const std::string hash = sha256File(source);
            {
                std::lock_guard guard(hashMutex);
                if (!findAssetIdsByHash(lib, hash).empty() || !hashesThisRun.insert(hash).second) {
                    out.kind = Kind::Skipped;
                    return;
                }
                reservedHash = hash;
            }
            const std::string assetId = uuidV4();
            file = importFileContent(lib, source, hash, assetId, a.record.isManaged ? ImportMode::managed : ImportMode::referenced);
            uncommitted = true;
            NewAsset &row = file.row;
            // A reference keeps naming the file the way the source named it.
            if (!a.record.isManaged)
                row.filePath = a.record.filePath;
            if (!a.record.filename.empty())
                row.filename = needsSanitising(a.record.filename) ? safeFileName(a.record.filename) : a.record.filename;
            row.title = a.record.title;
            row.description = a.record.description;
            row.notes = a.record.notes;
            row.aiPrompt = a.record.aiPrompt;
            row.negativePrompt = a.record.negativePrompt;
            row.links = a.record.links;
            if (a.record.rating && *a.record.rating >= 1 && *a.record.rating <= 5)
                row.rating = a.record.rating;
            for (const auto &id : a.folderIds)
                if (auto f = folderMap.find(id); f != folderMap.end())
                    row.folderIds.push_back(f->second);
            lib.db().transaction([&] {
                insertAsset(lib, row);
                for (const auto &link : a.tags) {
                    auto t = tagMap.find(link.tagId);
                    if (t == tagMap.end())
                        continue;
                    auto g = groupMap.find(link.groupKey);
                    assignTag(lib, {assetId}, t->second, g != groupMap.end() ? g->second : link.groupKey);
                }
            });
            uncommitted = false;
            out.kind = Kind::Imported;
            try {
                announceImportedAsset(lib, assetId, row.folderIds.empty() ? std::nullopt : std::optional(row.folderIds.front()),
                                      source.string());
            } catch (const std::exception &e) {
                std::fprintf(stderr, "[cross_import] %s was copied but not announced: %s\n", assetId.c_str(), e.what());
            }
        } catch (const std::exception &e) {
            if (uncommitted)
                discardImportedFile(lib, file);
            if (!reservedHash.empty()) {
                // A later copy of the same content may still come in.
                std::lock_guard guard(hashMutex);
                hashesThisRun.erase(reservedHash);
            }
            out.kind = Kind::Failed;
            out.error = displayName(a.record) + ": " + e.what();
        }
    });

    for (const auto &o : outcomes) {
        if (o.kind == Kind::Imported)
            ++report.importedCount;
        else if (o.kind == Kind::Skipped)
            ++report.skippedCount;
        else
            errors.push_back(o.error);
    }
    return report;
}

} // namespace

void registerCrossImportModule(ModuleHandlers<CrossImportHandlers> &h)
{
    h.getSourceAssets = [](std::string sourceDbPath) {
        if (auto lib = AppState::instance().libraryOrNull())
            refuseOpenLibrary(*lib, sourceDbPath, {});
        std::vector<Asset> out;
        for (auto &a : readSourceLibrary(sourceDbPath).assets)
            out.push_back(std::move(a.record));
        return out;
    };
    h.crossLibraryImport = [](std::string sourceDbPath, std::string sourceAssetsDir, std::vector<std::string> assetIds) {
        return copyFromSource(sourceDbPath, sourceAssetsDir, std::move(assetIds));
    };
    h.mergeLibrary = [](std::string sourceDbPath, std::string sourceAssetsDir) {
        return copyFromSource(sourceDbPath, sourceAssetsDir, std::nullopt);
    };
}

} // namespace qe
