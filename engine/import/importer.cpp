#include "import/importer.h"

#include "store/asset_store.h"
#include "media/content_hash.h"
#include "core/events.h"
#include "core/utf8.h"
#include "store/folder_store.h"
#include "import/import_paths.h"
#include "import/library_reads.h"
#include "media/media_probe.h"
#include "import/parallel.h"
#include "import/duplicate_search.h"
#include "store/similar_assets.h"
#include <condition_variable>
#include "media/previews.h"
#include "core/failure.h"
#include "core/util.h"
#include "store/time_text.h"

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

namespace {

// ---- cancellation: every running import holds a flag that cancelRunningImports raises

std::mutex g_runningMutex;
std::set<std::shared_ptr<std::atomic<bool>>> g_running;

struct RunningImport {
    std::shared_ptr<std::atomic<bool>> flag = std::make_shared<std::atomic<bool>>(false);
    RunningImport()
    {
        std::lock_guard lock(g_runningMutex);
        g_running.insert(flag);
    }
    ~RunningImport()
    {
        std::lock_guard lock(g_runningMutex);
        g_running.erase(flag);
    }
    bool cancelled() const { return flag->load(); }
};

std::mutex g_hooksMutex;
std::map<int, std::function<void(Library &, const std::string &, const std::optional<std::string> &)>> g_hooks;
int g_nextHook = 1;

// Item texts are always valid UTF-8, whatever bytes a file name brought in.
std::string text(const json &j)
{
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json item(const char *type, const Library &lib)
{
    return json{{"type", type}, {"library_id", lib.id()}};
}

json progressItem(const Library &lib, double progress, const std::string &message, const char *state)
{
    json j = item("ImportProgress", lib);
    j["state"] = state;
    j["progress"] = progress;
    j["message"] = message;
    return j;
}

json matchJson(const DuplicateMatch &m)
{
    return json{{"asset_id", m.assetId}, {"confidence", m.confidence}, {"signals", m.signals}};
}

// Content a refusing import is bringing in, per library: a second import of the same content,
// in this run or another stream, waits until the first has stored it (or given up) and then
// finds it in the rows, so it is reported against an asset that exists and is copied only once.
class ContentClaims {
public:
    bool claim(const std::string &key, const std::function<bool()> &cancelled)
    {
        std::unique_lock lock(m_mutex);
        while (m_held.count(key)) {
            if (cancelled())
                return false;
            m_released.wait_for(lock, std::chrono::milliseconds(50));
        }
        m_held.insert(key);
        return true;
    }
    void release(const std::string &key)
    {
        {
            std::lock_guard lock(m_mutex);
            m_held.erase(key);
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::set<std::string> m_held;
};

ContentClaims &contentClaims()
{
    static ContentClaims claims;
    return claims;
}

struct ContentClaim {
    std::string key;
    ~ContentClaim()
    {
        if (!key.empty())
            contentClaims().release(key);
    }
};

struct Outcome {
    enum Kind { Pending, Imported, Duplicate, Failed, Cancelled } kind = Pending;
    Asset asset;
    std::string error;
};

std::string fileLabel(const std::string &raw)
{
    const std::string name = fs::path(raw).filename().string();
    return name.empty() ? raw : name;
}

void runHooks(Library &lib, const std::string &assetId, const std::optional<std::string> &folderId)
{
    std::vector<std::function<void(Library &, const std::string &, const std::optional<std::string> &)>> hooks;
    {
        std::lock_guard lock(g_hooksMutex);
        for (const auto &[handle, fn] : g_hooks)
            hooks.push_back(fn);
    }
    for (const auto &h : hooks) {
        try {
            h(lib, assetId, folderId);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "[import] post-import step failed for %s: %s\n", assetId.c_str(), e.what());
        }
    }
}

fs::path sourceOf(Library &lib, const Asset &asset)
{
    const fs::path path = absoluteAssetPath(lib, asset);
    if (asset.isManaged && !isInside(lib.folder(), path))
        throw Failure("The file of this asset lies outside the library");
    return path;
}

fs::path journalDir(const Library &lib)
{
    return lib.cacheDir() / "import-journal";
}

// The file's own modification time, as the stored time text; absent when it cannot be read.
std::string fileModifiedAt(const fs::path &file)
{
    std::error_code ec;
    const auto written = fs::last_write_time(file, ec);
    if (ec)
        return {};
    const auto sys = std::chrono::file_clock::to_sys(written);
    return isoFromMillis(std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count());
}

} // namespace

InFlightImport::InFlightImport(const Library &lib, const std::string &assetId, const std::string &file)
{
    const fs::path dir = journalDir(lib);
    std::error_code ec;
    fs::create_directories(dir, ec);
    m_record = dir / (uuidV4() + ".json");
    // Written before the first byte of the copy; the copy itself is flushed later, so at worst
    // a lost record leaves a stray file, never a removed one.
    const std::string record = json{{"asset_id", assetId}, {"file", file}}.dump();
    writeBytesAtomically(m_record, record.data(), record.size(), false);
}

InFlightImport::~InFlightImport()
{
    std::error_code ec;
    fs::remove(m_record, ec);
}

LibraryImportLock::LibraryImportLock(const Library &lib, bool exclusive)
{
    std::error_code ec;
    fs::create_directories(lib.cacheDir(), ec);
    m_fd = ::open((lib.cacheDir() / "import.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        m_held = ::flock(m_fd, exclusive ? (LOCK_EX | LOCK_NB) : LOCK_SH) == 0;
}

LibraryImportLock::~LibraryImportLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string storedThumbnailPath(const std::string &assetId)
{
    return "cache/previews/large/" + assetId + ".jpg";
}

int onAssetImported(std::function<void(Library &, const std::string &, const std::optional<std::string> &)> fn)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks.emplace(g_nextHook, std::move(fn));
    return g_nextHook++;
}

void removeAssetImportedHook(int handle)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks.erase(handle);
}

void cancelRunningImports()
{
    std::lock_guard lock(g_runningMutex);
    for (const auto &flag : g_running)
        flag->store(true);
}

bool isStagedFile(const Library &lib, const fs::path &resolved)
{
    std::error_code ec;
    const fs::path staging = fs::weakly_canonical(lib.stagingDir(), ec);
    return !ec && resolved.parent_path() == staging;
}

namespace {
// Moves a staged file into place; it was written for this import alone. Flushed first, as a
// copy would be; across file systems (a staging folder that is a mount of its own) it is copied.
void moveStagedFile(const fs::path &from, const fs::path &to, const std::function<bool()> &cancelled)
{
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (::link(from.c_str(), to.c_str()) == 0) {
        fs::remove(from, ec);
        return;
    }
    copyFileDurably(from, to, cancelled);
    fs::remove(from, ec);
}
} // namespace

ImportedFile importFileContent(Library &lib, const fs::path &source, const std::string &fileHash, const std::string &assetId,
                               ImportMode mode, const std::function<bool()> &cancelled, const PreparedContent *prepared)
{
    const MediaFacts facts = prepared && prepared->facts ? *prepared->facts : probeMedia(source);
    const bool staged = isStagedFile(lib, source);
    if (staged)
        mode = ImportMode::managed; // a temporary copy has nowhere else to live
    ImportedFile file;
    NewAsset &row = file.row;
    row.id = assetId;
    row.filename = displayName((prepared && !prepared->filename.empty() ? fs::path(prepared->filename) : source).filename().string());
    row.modifiedAt = fileModifiedAt(source);
    row.fileSize = facts.fileSize;
    row.mimeType = facts.mimeType;
    row.fileHash = fileHash;
    row.isAnimated = facts.isAnimated;
    row.width = facts.width;
    row.height = facts.height;
    row.duration = facts.duration;
    const std::string name = assetId + safeExtension(source);
    file.journal = std::make_shared<InFlightImport>(lib, assetId, mode == ImportMode::managed ? "assets/" + name : "");
    if (mode == ImportMode::managed) {
        const fs::path target = lib.assetsDir() / name;
        if (staged)
            moveStagedFile(source, target, cancelled);
        else
            copyFileDurably(source, target, cancelled);
        file.written = target;
        row.filePath = "assets/" + name;
        row.isManaged = true;
    } else {
        row.filePath = pathToText(source);
        row.isManaged = false;
    }
    if (prepared && prepared->previewsMade) {
        row.palette = prepared->palette;
        row.fingerprint = prepared->fingerprint;
        row.thumbnailPath = storedThumbnailPath(assetId);
    } else if (mayHavePreview(facts.mimeType)) {
        try {
            uint64_t fingerprint = 0;
            makePreviews({file.written.empty() ? source : file.written, facts.mimeType, std::nullopt}, lib.folder(), assetId,
                         &row.palette, &fingerprint);
            row.fingerprint = fingerprint;
            row.thumbnailPath = storedThumbnailPath(assetId);
        } catch (const std::exception &e) {
            // The asset is still worth having; the preview route tries again later.
            std::fprintf(stderr, "[import] no preview for %s: %s\n", row.filename.c_str(), e.what());
        }
    }
    return file;
}

void discardImportedFile(Library &lib, const ImportedFile &file)
{
    std::error_code ec;
    if (!file.written.empty())
        fs::remove(file.written, ec);
    if (isSafeAssetId(file.row.id))
        removePreviews(lib.folder(), file.row.id);
}

Asset announceImportedAsset(Library &lib, const std::string &assetId, const std::optional<std::string> &folderId,
                            const std::string &sourcePath, const ImportEmitter &emit)
{
    runHooks(lib, assetId, folderId);
    // Read back whatever the folder's protection: the caller imported it there.
    auto stored = findAssetRecord(lib, assetId);
    if (!stored)
        throw Failure("The imported asset could not be read back");
    json imported = item("AssetImported", lib);
    imported["asset_id"] = assetId;
    imported["file_path"] = sourcePath;
    Events::instance().broadcast(EngineEvent{EngineEvent_AssetImported{lib.id(), assetId, toValidUtf8(sourcePath)}});
    if (emit)
        emit(text(imported));
    return std::move(*stored);
}

std::vector<Asset> runImport(const std::shared_ptr<Library> &libPtr, const ImportRequest &request, const ImportEmitter &emit)
{
    if (!libPtr)
        throw Failure("Database not initialized", EngineErrorCode::libraryNotReady);
    Library &lib = *libPtr;
    std::optional<std::string> folderId = request.folderId;
    bool encryptsFiles = false;
    if (folderId && folderId->empty())
        folderId.reset();
    if (folderId) {
        const FolderProtection folder = readFolderProtection(lib, *folderId);
        if (!folder.exists)
            throw Failure("Folder not found: " + *folderId);
        // Writing plain copies into a folder whose files are kept encrypted would leave the
        // protected content readable on disk.
        encryptsFiles = folder.encryptsFiles();
        if (encryptsFiles && request.mode == ImportMode::managed)
            throw Failure("Importing into an encrypted folder is not supported yet; import elsewhere and move the files in");
        // A locked folder takes new assets only with its password.
        const auto hidden = hiddenFolderIds(lib);
        if (std::find(hidden.begin(), hidden.end(), *folderId) != hidden.end()) {
            if (!request.folderPassword || request.folderPassword->empty())
                throw Failure("The folder is locked: enter its password to import into it");
            const auto attempt = FolderSessions::instance().tryPassword(lib, *folderId, *request.folderPassword, false);
            if (attempt == FolderSessions::Attempt::Blocked)
                throw Failure("Too many wrong passwords; wait a moment and try again");
            if (attempt != FolderSessions::Attempt::Accepted)
                throw Failure("The password of the locked folder is not correct");
        }
    }

    RunningImport running;
    LibraryImportLock lock(lib, false);
    const size_t total = request.paths.size();
    std::mutex emitMutex;
    size_t finished = 0;
    auto post = [&](const json &j) {
        if (emit)
            emit(text(j));
    };
    post(progressItem(lib, 0.0, "Importing " + std::to_string(total) + (total == 1 ? " file" : " files"), "importing"));

    std::vector<Outcome> outcomes(total);
    auto cancelled = [&] { return running.cancelled(); };
    const DuplicatePolicy policy = request.allowDuplicates ? DuplicatePolicy{} : readDuplicatePolicy(lib);

    auto finish = [&](size_t i, const std::string &itemText) {
        std::lock_guard guard(emitMutex);
        if (emit)
            emit(itemText);
        ++finished;
        post(progressItem(lib, double(finished) / double(total), fileLabel(request.paths[i]), "importing"));
    };

    // Names only the stored copies the caller may see: one in a locked folder stays unnamed,
    // though a file of identical content is still refused.
    auto visible = [&](std::vector<DuplicateMatch> matches) {
        if (matches.empty())
            return matches;
        std::vector<std::string> ids;
        for (const auto &m : matches)
            ids.push_back(m.assetId);
        const auto hidden = hiddenAssetIds(lib, ids);
        std::erase_if(matches, [&](const DuplicateMatch &m) { return hidden.count(m.assetId) != 0; });
        if (matches.size() > kMaxDuplicateMatches)
            matches.resize(kMaxDuplicateMatches);
        return matches;
    };
    auto reportDuplicate = [&](size_t i, const std::vector<DuplicateMatch> &matches, const std::string &hash) {
        json candidates = json::array();
        for (const auto &m : matches)
            candidates.push_back(matchJson(m));
        json dup = item("DuplicateDetected", lib);
        dup["existing_asset_id"] = matches.empty() ? std::string() : matches.front().assetId;
        dup["new_file_path"] = request.paths[i];
        dup["file_hash"] = hash;
        dup["duplicate_candidates"] = candidates;
        dup["requested_folder_ids"] = folderId ? json::array({*folderId}) : json::array();
        dup["requested_tag_names"] = json::array();
        outcomes[i].kind = Outcome::Duplicate;
        finish(i, text(dup));
    };
    // A search that fails (a damaged preview, a busy database) leaves the file unquestioned
    // rather than unimported: identical content is still refused by the insert.
    auto lookAlikes = [&](const IncomingFile &incoming) {
        try {
            return visible(possibleDuplicates(lib, incoming, policy, 4 * kMaxDuplicateMatches));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "[import] duplicate search failed: %s\n", e.what());
            return std::vector<DuplicateMatch>();
        }
    };
    // Identical content: every visible asset holding it, then, as deep as the settings ask,
    // the look-alikes (judged by the stored look of the identical copy, which is the file's own).
    auto identicalMatches = [&](const std::vector<std::string> &ids, IncomingFile &incoming) {
        std::vector<DuplicateMatch> matches;
        for (const auto &id : ids)
            if (auto a = findAssetRecord(lib, id)) {
                matches.push_back(identicalMatch(*a, incoming));
                if (!incoming.fingerprint)
                    incoming.fingerprint = assetFingerprint(lib, id);
                if (incoming.palette.empty())
                    incoming.palette = assetPalette(lib, id);
            }
        matches = visible(std::move(matches));
        for (auto &m : lookAlikes(incoming))
            if (matches.size() < kMaxDuplicateMatches)
                matches.push_back(std::move(m));
        return matches;
    };

    parallelForInBackground(total, [&](size_t i) {
        Outcome &out = outcomes[i];
        const std::string &raw = request.paths[i];
        if (cancelled()) {
            out.kind = Outcome::Cancelled;
            return;
        }
        fs::path written;
        std::string assetId;
        ContentClaim claim;
        std::shared_ptr<InFlightImport> previewJournal;
        try {
            const fs::path source = resolveImportSource(raw, lib.folder(), lib.stagingDir());
            const bool staged = isStagedFile(lib, source);
            if (staged && encryptsFiles)
                throw Failure("Importing into an encrypted folder is not supported yet; import elsewhere and move the files in");
            const std::string hash = sha256File(source);
            assetId = uuidV4();
            PreparedContent prepared;
            IncomingFile incoming;
            incoming.filename = source.filename().string();
            incoming.hash = hash;
            incoming.folderId = folderId;
            if (!request.allowDuplicates) {
                if (!contentClaims().claim(lib.id() + ":" + hash, cancelled))
                    throw Failure("Import cancelled");
                claim.key = lib.id() + ":" + hash;
                // A first look saves copying a file that is plainly there already; the insert
                // below decides for certain.
                try {
                    incoming.facts = probeMedia(source);
                    prepared.facts = incoming.facts;
                } catch (const std::exception &) {
                    // An unreadable file is compared by its content alone; the import reports it.
                }
                std::vector<std::string> existing;
                {
                    // On a reader: the writer is busy with the other workers' inserts.
                    ReadScope read(lib.db());
                    existing = findAssetIdsByHash(lib, hash);
                }
                if (!existing.empty()) {
                    reportDuplicate(i, identicalMatches(existing, incoming), hash);
                    return;
                }
                if (policy.depth != DuplicateDepth::fast && incoming.facts) {
                    if (policy.depth == DuplicateDepth::deep && mayHavePreview(incoming.facts->mimeType)) {
                        // The look of the file comes from its own small preview, made now
                        // and kept when the file is imported; recorded first, so a crash
                        // meanwhile leaves no previews behind for good.
                        previewJournal = std::make_shared<InFlightImport>(lib, assetId, "");
                        try {
                            uint64_t fingerprint = 0;
                            makePreviews({source, incoming.facts->mimeType, std::nullopt}, lib.folder(), assetId,
                                         &prepared.palette, &fingerprint);
                            prepared.previewsMade = true;
                            prepared.fingerprint = fingerprint;
                            incoming.fingerprint = fingerprint;
                            incoming.palette = prepared.palette;
                        } catch (const std::exception &e) {
                            std::fprintf(stderr, "[import] no preview for %s: %s\n", fileLabel(raw).c_str(), e.what());
                        }
                    }
                    auto matches = lookAlikes(incoming);
                    if (!matches.empty()) {
                        if (prepared.previewsMade && isSafeAssetId(assetId))
                            removePreviews(lib.folder(), assetId);
                        reportDuplicate(i, matches, hash);
                        return;
                    }
                }
            }
            ImportedFile file = importFileContent(lib, source, hash, assetId, request.mode, cancelled, &prepared);
            written = file.written;
            if (folderId)
                file.row.folderIds.push_back(*folderId);
            file.row.refuseDuplicate = !request.allowDuplicates;
            if (cancelled())
                throw Failure("Import cancelled");
            try {
                insertAsset(lib, file.row);
            } catch (const DuplicateAsset &d) {
                // Another process stored the same content first.
                if (staged && !written.empty()) {
                    // The staged file was moved in; it goes back for the caller's answer.
                    std::error_code ec;
                    fs::rename(written, source, ec);
                }
                discardImportedFile(lib, file);
                written.clear();
                reportDuplicate(i, identicalMatches(d.existingIds, incoming), hash);
                return;
            }
            written.clear();
            std::string importedItem;
            out.asset = announceImportedAsset(lib, assetId, folderId, raw, [&](const std::string &text) { importedItem = text; });
            out.kind = Outcome::Imported;
            finish(i, importedItem);
        } catch (const std::exception &e) {
            std::error_code ec;
            if (!written.empty())
                fs::remove(written, ec);
            if (!assetId.empty() && isSafeAssetId(assetId))
                removePreviews(lib.folder(), assetId);
            if (cancelled()) {
                out.kind = Outcome::Cancelled;
                return;
            }
            out.kind = Outcome::Failed;
            out.error = displayName(e.what());
            json failed = item("ImportError", lib);
            failed["file_path"] = raw;
            failed["message"] = fileLabel(raw) + ": " + e.what();
            finish(i, text(failed));
        }
    });

    std::vector<Asset> imported;
    size_t failures = 0, duplicates = 0, skipped = 0;
    std::string firstError;
    for (auto &o : outcomes) {
        if (o.kind == Outcome::Imported)
            imported.push_back(std::move(o.asset));
        else if (o.kind == Outcome::Duplicate)
            ++duplicates;
        else if (o.kind == Outcome::Cancelled)
            ++skipped;
        else if (o.kind == Outcome::Failed) {
            if (firstError.empty())
                firstError = o.error;
            ++failures;
        }
    }
    if (running.cancelled()) {
        post(progressItem(lib, 1.0, "Import cancelled after " + std::to_string(imported.size()) + " of " + std::to_string(total) + " files",
                          "cancelled"));
        return imported;
    }
    if (failures > 0 && imported.empty() && duplicates == 0)
        throw Failure(total == 1 ? firstError
                                 : "None of the " + std::to_string(total) + " files could be imported: " + firstError);
    std::string summary = "Imported " + std::to_string(imported.size()) + " of " + std::to_string(total) + " files";
    if (duplicates)
        summary += ", " + std::to_string(duplicates) + " duplicate" + (duplicates == 1 ? "" : "s");
    if (failures)
        summary += ", " + std::to_string(failures) + " failed (" + firstError + ")";
    post(progressItem(lib, 1.0, summary, "done"));
    return imported;
}

PreviewSource previewSourceOf(Library &lib, const Asset &asset)
{
    PreviewSource source;
    if (asset.customThumbnailPath && !asset.customThumbnailPath->empty()) {
        const fs::path custom = lib.folder() / *asset.customThumbnailPath;
        if (!isInside(lib.folder(), custom))
            throw Failure("The custom thumbnail lies outside the library");
        source = {custom, detectMimeType(custom), std::nullopt};
    } else {
        source = {sourceOf(lib, asset), asset.mimeType, asset.thumbnailTimestamp};
        if (source.mimeType.empty() || source.mimeType == "application/octet-stream")
            source.mimeType = detectMimeType(source.file);
    }
    if (!mayHavePreview(source.mimeType))
        throw Failure("No preview can be made for files of type " + source.mimeType);
    std::error_code ec;
    if (!fs::is_regular_file(source.file, ec))
        throw Failure("The file of this asset is missing: " + source.file.string());
    return source;
}

std::vector<AssetPaletteColor> rebuildAssetPreviews(Library &lib, const Asset &asset)
{
    const PreviewSource source = previewSourceOf(lib, asset);
    std::vector<AssetPaletteColor> palette;
    uint64_t fingerprint = 0;
    makePreviews(source, lib.folder(), asset.id, &palette, &fingerprint);
    updateAssetThumbnail(lib, asset.id, AssetThumbnailUpdate{std::optional<std::string>(storedThumbnailPath(asset.id)), {}, {}});
    setAssetFingerprint(lib, asset.id, fingerprint);
    return palette;
}

Asset relinkAsset(const std::shared_ptr<Library> &libPtr, const std::string &assetId, const std::string &newPath,
                  const ImportEmitter &emit)
{
    if (!libPtr)
        throw Failure("Database not initialized", EngineErrorCode::libraryNotReady);
    Library &lib = *libPtr;
    auto post = [&](const json &j) {
        if (emit)
            emit(text(j));
    };
    auto existing = findAssetById(lib, assetId);
    if (!existing)
        throw Failure("Asset not found: " + assetId);
    post(progressItem(lib, 0.0, "Relinking " + existing->filename, "importing"));
    const fs::path source = resolveImportSource(newPath, lib.folder(), lib.stagingDir());
    // A downloaded replacement waits in the staging folder: it moves in and the asset becomes
    // managed, whatever it was.
    const bool staged = isStagedFile(lib, source);
    RunningImport running;
    LibraryImportLock lock(lib, false);
    const std::string hash = sha256File(source);
    const MediaFacts facts = probeMedia(source);
    post(progressItem(lib, 0.3, "Relinking " + existing->filename, "importing"));

    AssetFileUpdate update;
    update.filename = displayName(source.filename().string());
    update.fileSize = facts.fileSize;
    update.mimeType = facts.mimeType;
    update.fileHash = hash;
    update.isMissing = false;
    update.isAnimated = facts.isAnimated;
    update.width = facts.width;
    update.height = facts.height;
    update.duration = facts.duration;
    if (const std::string modified = fileModifiedAt(source); !modified.empty())
        update.modifiedAt = modified;
    fs::path written;
    fs::path previous;
    std::optional<InFlightImport> journal;
    if (existing->isManaged || staged) {
        // A new name per relink: the old file stays valid until the row points elsewhere.
        const std::string name = assetId + "-" + uuidV4().substr(0, 8) + safeExtension(source);
        if (!isSafeAssetId(assetId))
            throw Failure("Invalid asset id");
        journal.emplace(lib, assetId, "assets/" + name);
        written = lib.assetsDir() / name;
        if (staged)
            moveStagedFile(source, written, [&] { return running.cancelled(); });
        else
            copyFileDurably(source, written, [&] { return running.cancelled(); });
        update.filePath = "assets/" + name;
        update.isManaged = true;
        if (existing->isManaged) {
            const fs::path old = absoluteAssetPath(lib, *existing);
            if (isInside(lib.assetsDir(), old))
                previous = old;
        }
    } else {
        update.filePath = pathToText(source);
    }
    try {
        updateAssetFile(lib, assetId, update);
    } catch (...) {
        std::error_code ec;
        if (!written.empty())
            fs::remove(written, ec);
        throw;
    }
    std::error_code ec;
    if (!previous.empty() && previous != written)
        fs::remove(previous, ec);
    post(progressItem(lib, 0.6, "Building previews for " + source.filename().string(), "importing"));
    auto updated = findAssetById(lib, assetId);
    if (!updated)
        throw Failure("Asset not found: " + assetId);
    if (mayHavePreview(updated->mimeType) || updated->customThumbnailPath) {
        try {
            setAssetPalette(lib, assetId, rebuildAssetPreviews(lib, *updated));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "[import] no preview after relink of %s: %s\n", assetId.c_str(), e.what());
            if (kindOfMimeType(updated->mimeType) == MediaKind::Audio && !updated->customThumbnailPath) {
                // A sound file shows a stored thumbnail only for its cover: the new file has none.
                removePreviews(lib.folder(), assetId);
                updateAssetThumbnail(lib, assetId, AssetThumbnailUpdate{std::optional<std::string>(), {}, {}});
                setAssetFingerprint(lib, assetId, std::nullopt);
                setAssetPalette(lib, assetId, {});
            }
        }
    }
    json imported = item("AssetImported", lib);
    imported["asset_id"] = assetId;
    imported["file_path"] = newPath;
    Events::instance().broadcast(EngineEvent{EngineEvent_AssetImported{lib.id(), assetId, toValidUtf8(newPath)}});
    post(imported);
    post(progressItem(lib, 1.0, "Relinked " + existing->filename, "done"));
    auto result = findAssetById(lib, assetId);
    return result ? *result : *updated;
}

void cleanUpInterruptedImports(Library &lib, std::optional<fs::file_time_type> stagedBefore)
{
    // One clean-up at a time in this process; the file lock keeps other processes' imports out.
    static std::mutex cleaning;
    std::lock_guard serial(cleaning);
    LibraryImportLock lock(lib, true);
    if (!lock.held())
        return;
    std::error_code ec;
    // Temporary copies nobody imported: the import or relink they were made for is over.
    for (const auto &entry : fs::directory_iterator(lib.stagingDir(), ec)) {
        std::error_code fileEc;
        if (!entry.is_regular_file(fileEc) && !entry.is_symlink(fileEc))
            continue;
        if (stagedBefore) {
            const auto written = fs::symlink_status(entry.path(), fileEc).type() == fs::file_type::symlink
                                     ? *stagedBefore - std::chrono::seconds(1)
                                     : entry.last_write_time(fileEc);
            if (fileEc || written >= *stagedBefore)
                continue;
        }
        fs::remove(entry.path(), fileEc);
    }
    ec.clear();
    // Temporary copies: only import writes names of this shape, and none is running.
    for (const auto &entry : fs::directory_iterator(lib.assetsDir(), ec)) {
        std::error_code typeEc;
        const std::string name = entry.path().filename().string();
        const bool temporary = name.rfind(".import-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
        if (temporary && entry.is_regular_file(typeEc))
            fs::remove(entry.path(), typeEc);
    }
    // What the journal names and no row claims. Everything else stays, whatever the rows say.
    std::vector<fs::path> records;
    for (const auto &entry : fs::directory_iterator(journalDir(lib), ec))
        records.push_back(entry.path());
    if (records.empty())
        return;
    const std::set<std::string> known = readManagedFilePaths(lib);
    for (const auto &record : records) {
        std::error_code fileEc;
        std::string recorded;
        try {
            recorded = readFile(record);
        } catch (const std::exception &) {
        }
        const json j = json::parse(recorded, nullptr, false);
        if (j.is_object()) {
            const std::string file = j.value("file", std::string());
            const std::string assetId = j.value("asset_id", std::string());
            const fs::path path = lib.folder() / file;
            if (!file.empty() && !known.count(file) && isInside(lib.assetsDir(), path) &&
                path.parent_path() == lib.assetsDir())
                fs::remove(path, fileEc);
            if (isSafeAssetId(assetId) && !findAssetRecord(lib, assetId))
                removePreviews(lib.folder(), assetId);
        }
        fs::remove(record, fileEc);
    }
}

} // namespace qe
