// Copies assets, tags and folders from another library into the open one: the whole library
// (merge) or chosen assets. The other library's database is only ever read, on a read-only
// connection of its own; its files are copied the way import copies files.
#include "core/app_state.h"
#include "crypto/qrx.h"
#include "store/asset_store.h"
#include "media/content_hash.h"
#include "store/folder_store.h"
#include "import/import_paths.h"
#include "import/importer.h"
#include "handlers/cross_import.h"
#include "import/parallel.h"
#include "core/failure.h"
#include "core/log.h"
#include "store/source_library.h"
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

// copyFromSource does the work for both import calls: it reads the source library into memory,
// chooses the assets, matches or makes the folders and tags they need, then copies the files on
// parallel workers. The maps from source ids to local ids are complete before the workers start,
// and the workers only read them. Beside the open library, the workers share one set of content
// hashes, guarded by a mutex, and each writes its result to its own slot. A folder, tag or asset
// that fails becomes a line in the report's errors, while a refused source ends the whole call.
constexpr const char *kFallbackGroupKey = "General";

// weakly_canonical resolves links in the part of the path that exists and keeps the rest, so a
// missing file is no error. If it fails anyway, the path is tidied as text only, without touching
// the disk.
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
    // Both paths go through canonicalOrSelf, so a link or a ".." spelling of the library's own
    // database still matches. Listing a source passes an empty assetsDir, and only the database
    // path is compared then.
    if (canonicalOrSelf(dbPath) == ownDb || (!assetsDir.empty() && isInside(lib.folder(), assetsDir)))
        throw Failure("The source is the library open in this window; choose another library to merge from");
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
        // With assetsDir "/old/media", the stored path "assets/ab/x.png" becomes
        // "/old/media/ab/x.png". Any other relative path, such as "files/x.png", is joined to the
        // source library's folder and must still pass the containment test below.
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
    // canonical fails for a missing file, and the unresolved path is tested instead. A path that
    // leads outside is thus refused as such before anything is said about its existence, and the
    // ec test after it still stops the missing file.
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
    // A top-level folder has "" as its parent. Names are trimmed on both sides, and where two
    // local folders share a key, emplace keeps the first.
    std::map<std::pair<std::string, std::string>, std::string> existing; // (parent or "", name) -> id
    for (const auto &f : allFoldersFlat(lib))
        existing.emplace(std::make_pair(f.parentId.value_or(""), detail::trimmed(f.name)), f.id);
    std::map<std::string, std::string> mapped;
    // Parents must come before their children in src.folders, since a child finds its new parent
    // through mapped.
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
            // Entering the new folder here lets a later sibling with the same trimmed name reuse
            // it: "Art" and "Art " under one parent end up as one folder.
            existing.emplace(key, made.id);
            mapped[f.id] = made.id;
        } catch (const std::exception &e) {
            // Only this folder and those below it are left out. Their assets are still copied,
            // just without a link to them.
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
        // Only the name, colour, description and creation time travel. The source id is not
        // carried over; links find the tag through the id that createTag returns.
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
        // If source group "g7" is called "Mood", links under "g7" go to the local group "Mood", or
        // to "General" when there is none. The name must match exactly. A plain label has no entry
        // in this map, and copyFromSource passes it on unchanged.
        mapped[id] = it != byName.end() ? it->second : kFallbackGroupKey;
    }
    return mapped;
}

bool needsSanitising(const std::string &name)
{
    // The byte must be unsigned: where char is signed, the bytes of a letter such as "é" would be
    // negative, count as below 0x20 and mark a good name for rewriting.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// No value in onlyIds means the whole library, while an empty list means no assets at all and
// copies nothing.
CrossImportReport copyFromSource(AppState &app, const std::string &dbPathText, const std::string &assetsDirText,
                                 const std::optional<std::vector<std::string>> &onlyIds)
{
    auto libPtr = app.library();
    Library &lib = *libPtr;
    const fs::path dbPath(dbPathText);
    const fs::path assetsDir(assetsDirText);
    refuseOpenLibrary(lib, dbPath, assetsDir);
    const SourceLibrary src = readSourceLibrary(dbPath);

    CrossImportReport report;
    std::vector<std::string> &errors = report.errors;
    std::vector<const SourceAsset *> chosen;
    if (onlyIds) {
        // The pointers here and in chosen point into src.assets, so src must stay unchanged and
        // alive until the workers are done.
        std::unordered_map<std::string, const SourceAsset *> byId;
        for (const auto &a : src.assets)
            byId.emplace(a.record.id, &a);
        std::set<std::string> seen;
        for (const auto &id : *onlyIds) {
            // An id given twice is taken once: A, A, B chooses A and B, and the repeat is neither
            // reported nor counted as skipped.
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
            // Walks from the asset's folder up to the top so that carryFolders can rebuild the
            // whole chain. It stops at a folder already wanted, whose ancestors were added with
            // it: after May, 2024 and Art, an asset in 2024 adds nothing. Each id followed must be
            // in src.folders, as at() throws otherwise.
            for (const auto &id : a->folderIds)
                for (const SourceFolder *f = folderById.at(id); f && wantedFolders.insert(f->id).second;)
                    f = f->parentId ? folderById.at(*f->parentId) : nullptr;
        }
    } else {
        // A merge also brings folders without assets and tags that no asset uses.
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
    // One slot for each chosen asset lets the workers write without a lock and keeps the errors in
    // the order of chosen, whichever worker finishes first.
    std::vector<Outcome> outcomes(chosen.size());
    std::mutex hashMutex;
    // The library finds only content whose row is already stored; this set covers files that other
    // workers are still copying.
    std::set<std::string> hashesThisRun;
    LibraryImportLock lock(lib, false);

    parallelFor(chosen.size(), [&](size_t i) {
        const SourceAsset &a = *chosen[i];
        Outcome &out = outcomes[i];
        ImportedFile file;
        // These two tell the catch block what to undo: a file brought in without its row, and a
        // hash this worker has reserved.
        bool uncommitted = false;
        std::string reservedHash;
        try {
            // Sealed with the other library's key: nothing here could ever read it.
            if (qrx::isEncryptedPath(a.record.filePath))
                throw Failure("is encrypted in the source library and was not copied; decrypt it there first");
            const fs::path source = a.record.isManaged ? resolveManagedSource(a.record.filePath, src, assetsDir)
                                                       : resolveImportSource(a.record.filePath, lib.folder());
            // Hashing reads the whole file, so it is done before the mutex is taken and the
            // workers can hash side by side.
            const std::string hash = sha256File(source);
            {
                std::lock_guard guard(hashMutex);
                // The lookup and the reservation share one lock; apart, two workers with equal
                // content could both find nothing and both import it. A skipped asset gives
                // neither its tags nor its folders to the copy already there.
                if (!findAssetIdsByHash(lib, hash).empty() || !hashesThisRun.insert(hash).second) {
                    out.kind = Kind::Skipped;
                    return;
                }
                // Set only after this worker's own insert succeeded, so a failure never releases a
                // hash that another worker reserved.
                reservedHash = hash;
            }
            const std::string assetId = uuidV4();
            file = importFileContent(lib, source, hash, assetId, a.record.isManaged ? ImportMode::managed : ImportMode::referenced);
            uncommitted = true;
            NewAsset &row = file.row;
            // A reference keeps naming the file the way the source named it.
            if (!a.record.isManaged)
                row.filePath = a.record.filePath;
            // An empty source name leaves the one importFileContent chose. A name without
            // separators or control characters is kept exactly as it is.
            if (!a.record.filename.empty())
                row.filename = needsSanitising(a.record.filename) ? safeFileName(a.record.filename) : a.record.filename;
            row.title = a.record.title;
            row.description = a.record.description;
            row.notes = a.record.notes;
            row.aiPrompt = a.record.aiPrompt;
            row.negativePrompt = a.record.negativePrompt;
            row.links = a.record.links;
            // A rating outside 1 to 5 is not taken over, and the asset still comes in.
            if (a.record.rating && *a.record.rating >= 1 && *a.record.rating <= 5)
                row.rating = a.record.rating;
            for (const auto &id : a.folderIds)
                if (auto f = folderMap.find(id); f != folderMap.end())
                    row.folderIds.push_back(f->second);
            // The row and its tags are stored together or not at all. If a tag fails, the asset
            // counts as failed and the catch block discards its file.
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
            // Cleared once the transaction is through, because from then on the stored row needs
            // the file.
            uncommitted = false;
            out.kind = Kind::Imported;
            // Has its own catch because the asset is already stored: the outer one would report it
            // as failed and release its hash.
            try {
                announceImportedAsset(lib, assetId, row.folderIds.empty() ? std::nullopt : std::optional(row.folderIds.front()),
                                      source.string());
            } catch (const std::exception &e) {
                logWarning(lcCrossImport, assetId, " was copied but not announced: ", e.what());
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

    // Runs after the workers are done, so the counters and errors need no lock. Asset errors
    // follow those for folders and tags.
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

void registerCrossImportModule(ModuleHandlers<CrossImportHandlers> &h, AppState &app)
{
    h.getSourceAssets = [&app](std::string sourceDbPath) {
        // Listing a source works with no library open; there is then nothing to compare it with.
        if (auto lib = app.libraryOrNull())
            refuseOpenLibrary(*lib, sourceDbPath, {});
        std::vector<Asset> out;
        // The loop keeps the temporary result alive until it ends, so the records can be moved out
        // instead of copied.
        for (auto &a : readSourceLibrary(sourceDbPath).assets)
            out.push_back(std::move(a.record));
        return out;
    };
    h.crossLibraryImport = [&app](std::string sourceDbPath, std::string sourceAssetsDir, std::vector<std::string> assetIds) {
        return copyFromSource(app, sourceDbPath, sourceAssetsDir, std::move(assetIds));
    };
    h.mergeLibrary = [&app](std::string sourceDbPath, std::string sourceAssetsDir) {
        return copyFromSource(app, sourceDbPath, sourceAssetsDir, std::nullopt);
    };
}

} // namespace qe
