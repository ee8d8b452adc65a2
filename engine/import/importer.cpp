/*
 * Turns a source file into a library asset, swaps the file behind an existing one, and tidies up
 * after imports that were cut short. importFileContent puts the file in place (copied, moved,
 * encrypted or merely referenced) with its previews and returns a filled row; once that row is
 * stored, announceImportedAsset runs the hooks and sends the events, while discardImportedFile
 * undoes the files instead. A journal record is written before a managed file and lives until the
 * import ends, so cleanUpInterruptedImports can tell leftovers from files that rows claim.
 * Relinking holds the library's lock file shared and the clean-up takes it exclusively, so the two
 * never overlap. Cancel flags and hooks are process-wide, each set under its own mutex.
 */
#include "import/importer.h"

#include "import/asset_encryption.h"

#include "import/import_items.h"

#include "store/asset_store.h"
#include "store/audio_waveform.h"
#include "media/content_hash.h"
#include "core/events.h"
#include "engine_types_events.h"
#include "core/utf8.h"
#include "store/folder_store.h"
#include "import/import_paths.h"
#include "media/media_probe.h"
#include "import/parallel.h"
#include "import/duplicate_search.h"
#include "store/similar_assets.h"
#include <condition_variable>
#include "media/previews.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "store/time_text.h"
#include "store/virtual_assets.h"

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

using namespace import_items;

namespace {

// ---- cancellation: every running import holds a flag that cancelRunningImports raises

std::mutex g_runningMutex;
// Ordered by pointer, so two imports running at once are two entries. The shared pointers keep a
// flag alive for as long as it is listed here.
std::set<std::shared_ptr<std::atomic<bool>>> g_running;

std::mutex g_hooksMutex;
// Keyed by a handle that only grows, so the hooks run in the order they were registered.
std::map<int, std::function<void(Library &, const std::string &, const std::optional<std::string> &)>> g_hooks;
int g_nextHook = 1;

// Copies the hooks under the lock and calls them after releasing it, so a hook may add or remove
// hooks without deadlocking. The price is that a hook removed during a run can still be called
// once. A standard exception from one hook is logged and the remaining hooks still run.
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
            logWarning(lcImport, "post-import step failed for ", assetId, ": ", e.what());
        }
    }
}

// A managed file must lie within the library folder; a referenced one may be anywhere, so its path
// is returned unchecked.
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
    // The file clock's epoch is not fixed by the standard, so the time is converted to system time
    // before its milliseconds are counted.
    const auto sys = std::chrono::file_clock::to_sys(written);
    return isoFromMillis(std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count());
}

} // namespace

// Registers the flag for the lifetime of the object, so cancelRunningImports reaches this import
// from construction until destruction.
RunningImport::RunningImport()
{
    std::lock_guard lock(g_runningMutex);
    g_running.insert(flag);
}

RunningImport::~RunningImport()
{
    std::lock_guard lock(g_runningMutex);
    g_running.erase(flag);
}

namespace import_items {

// The message often carries file names, which may hold arbitrary bytes, hence the conversion to
// valid UTF-8.
ImportStreamItem progressItem(const Library &lib, double progress, const std::string &message, const char *state)
{
    return {ImportStreamItem_ImportProgress{lib.id(), state, progress, toValidUtf8(message)}};
}

} // namespace import_items

// The record pairs the asset id with the path the file will get, relative to the library folder.
// For a referenced import the path is empty, and the clean-up then has only previews to remove.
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

// Removing the record ends the protection: a file left behind after this is no longer found by the
// clean-up. Keep the object alive until the row is stored or the files are discarded. The error
// code keeps the destructor from throwing.
InFlightImport::~InFlightImport()
{
    std::error_code ec;
    fs::remove(m_record, ec);
}

// A shared lock waits until an exclusive holder is done; an exclusive one gives up at once when
// the lock is taken, so its caller has to ask held(). flock belongs to the open file, and each
// object opens its own, so shared and exclusive locks exclude each other within one process too.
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
    // Closing the descriptor releases the lock; the lock file itself stays for the next user.
    if (m_fd >= 0)
        ::close(m_fd);
}

// Relative to the library folder, as stored in the row: the id "a1" gives
// "cache/previews/large/a1.jpg".
std::string storedThumbnailPath(const std::string &assetId)
{
    return "cache/previews/large/" + assetId + ".jpg";
}

int onAssetImported(std::function<void(Library &, const std::string &, const std::optional<std::string> &)> fn)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks.emplace(g_nextHook, std::move(fn));
    // Returns the handle just used and then advances, so the first hook gets 1. That handle is
    // what removeAssetImportedHook expects.
    return g_nextHook++;
}

void removeAssetImportedHook(int handle)
{
    std::lock_guard lock(g_hooksMutex);
    g_hooks.erase(handle);
}

// Only raises the flags of imports registered at this moment and does not wait for them. An import
// stops when it next polls its flag.
void cancelRunningImports()
{
    std::lock_guard lock(g_runningMutex);
    for (const auto &flag : g_running)
        flag->store(true);
}

// True only for a file directly in the staging folder, not in a subfolder. Only the staging side
// is canonicalised here, so the given path must already be resolved or the comparison fails.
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
    // A hard link, unlike a rename, fails when the target exists, so it never replaces a file. If
    // the process stops before the old name is removed, both names show the same content and the
    // staged one is left to the clean-up.
    if (::link(from.c_str(), to.c_str()) == 0) {
        fs::remove(from, ec);
        return;
    }
    // Reached on every link failure, not just across file systems. The staged file is removed only
    // after the copy has returned.
    copyFileDurably(from, to, cancelled);
    fs::remove(from, ec);
}
} // namespace

// Builds the row but does not insert it. The caller stores the row while holding the returned
// value, whose journal member keeps the record alive, or calls discardImportedFile if storing
// fails.
ImportedFile importFileContent(Library &lib, const fs::path &source, const std::string &fileHash, const std::string &assetId,
                               ImportMode mode, const std::function<bool()> &cancelled, const PreparedContent *prepared,
                               const Sealing *sealing)
{
    // Facts gathered in an earlier preparation step are reused; otherwise the file is probed now.
    const MediaFacts facts = prepared && prepared->facts ? *prepared->facts : probeMedia(source);
    const bool staged = isStagedFile(lib, source);
    if (staged)
        mode = ImportMode::managed; // a temporary copy has nowhere else to live
    ImportedFile file;
    NewAsset &row = file.row;
    row.id = assetId;
    // A prepared file name wins over the source's own. Only its last part is used, so "a/b.png"
    // enters displayName as "b.png".
    row.filename = displayName((prepared && !prepared->filename.empty() ? fs::path(prepared->filename) : source).filename().string());
    row.modifiedAt = fileModifiedAt(source);
    row.fileSize = facts.fileSize;
    row.mimeType = facts.mimeType;
    row.fileHash = fileHash;
    row.isAnimated = facts.isAnimated;
    row.width = facts.width;
    row.height = facts.height;
    row.duration = facts.duration;
    if (mode != ImportMode::managed)
        sealing = nullptr; // a referenced file is only locked in the interface
    // The encryption extension is appended after the stored one, so the name still shows the
    // original extension.
    const std::string name = assetId + storedExtension(source) + (sealing ? qrx::kExtension : "");
    file.journal = std::make_shared<InFlightImport>(lib, assetId, mode == ImportMode::managed ? "assets/" + name : "");
    if (mode == ImportMode::managed) {
        const fs::path target = lib.assetsDir() / name;
        if (sealing) {
            // Unlike the move below, this leaves a staged source where it is, because the previews
            // further down are still read from it in clear.
            writeEncryptedFile(lib, *sealing->key, sealing->level, source, target);
        } else if (staged) {
            moveStagedFile(source, target, cancelled);
        } else {
            // The row records what was copied, whatever the file said of itself beforehand.
            row.fileSize = int64_t(copyFileDurably(source, target, cancelled));
        }
        // Set for managed files only. discardImportedFile deletes whatever this names, so a
        // referenced original must never be put here.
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
            // The stored copy is preferred because a staged source has been moved away by now. A
            // sealed copy cannot be read as media and a referenced file has no copy, so both use
            // the source.
            makePreviews({file.written.empty() || sealing ? source : file.written, facts.mimeType, std::nullopt}, lib.folder(),
                         assetId, &row.palette, &fingerprint);
            row.fingerprint = fingerprint;
            row.thumbnailPath = storedThumbnailPath(assetId);
        } catch (const std::exception &e) {
            // The asset is still worth having; the preview route tries again later.
            logWarning(lcImport, "no preview for ", row.filename, ": ", e.what());
        }
    }
    // Comes after the previews are made, since they are sealed in place. The palette is cleared
    // here because both branches above may have filled it; the fingerprint stays in the row.
    if (sealing) {
        sealPreviews(lib, *sealing->key, assetId);
        row.palette.clear();
    } else if (kindOfMimeType(facts.mimeType) == MediaKind::Audio) {
        // The player reads the bars on its thread and never decodes; like the palette, an
        // encrypted file keeps none.
        storeAudioWaveform(lib, assetId, fileHash, file.written.empty() ? source : file.written);
    }
    return file;
}

// Undoes importFileContent for a row that was not stored. A referenced original is untouched
// because written is empty then. The id becomes part of the preview paths, so it is checked before
// anything is removed.
void discardImportedFile(Library &lib, const ImportedFile &file)
{
    std::error_code ec;
    if (!file.written.empty())
        fs::remove(file.written, ec);
    if (isSafeAssetId(file.row.id))
        removePreviews(lib.folder(), file.row.id);
}

// Needs the row to be stored already. Hooks run before the row is read back, so the returned asset
// includes what they changed. The broadcast goes out in any case, while the emitter is optional
// and serves the caller's own stream.
Asset announceImportedAsset(Library &lib, const std::string &assetId, const std::optional<std::string> &folderId,
                            const std::string &sourcePath, const ImportEmitter &emit)
{
    runHooks(lib, assetId, folderId);
    // Read back whatever the folder's protection: the caller imported it there.
    auto stored = findAssetRecord(lib, assetId);
    if (!stored)
        throw Failure("The imported asset could not be read back");
    Events::instance().broadcast(EngineEvent{EngineEvent_AssetImported{lib.id(), assetId, toValidUtf8(sourcePath)}});
    if (emit)
        emit({ImportStreamItem_AssetImported{lib.id(), assetId, toValidUtf8(sourcePath)}});
    return std::move(*stored);
}

// Chooses what the previews are drawn from: a custom thumbnail if one is set, otherwise the
// asset's file. Throws when the type has no preview or the file is missing, so a returned source
// names a regular file.
PreviewSource previewSourceOf(Library &lib, const Asset &asset)
{
    PreviewSource source;
    if (asset.customThumbnailPath && !asset.customThumbnailPath->empty()) {
        // Joining with an absolute path drops the library folder altogether, and ".." can climb
        // out of it, so the result is checked before use.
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

// Stores the thumbnail path and the fingerprint but only returns the palette; saving that is left
// to the caller, as relinkAsset does.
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

// Keeps the asset's id and replaces its file in a fixed order: write the new file, point the row
// at it, then delete the old one. A failure before the row changes leaves the old file and row
// usable. Previews come last, and failing to make them is logged without failing the relink.
Asset relinkAsset(const std::shared_ptr<Library> &libPtr, const std::string &assetId, const std::string &newPath,
                  const ImportEmitter &emit)
{
    if (!libPtr)
        throw Failure("Database not initialized", EngineErrorCode::libraryNotReady);
    Library &lib = *libPtr;
    auto post = [&](const ImportStreamItem &item) {
        if (emit)
            emit(item);
    };
    auto existing = findAssetById(lib, assetId);
    if (!existing)
        throw Failure("Asset not found: " + assetId);
    if (isVirtualAssetPath(existing->filePath))
        throw Failure("This asset has no file to relink: " + assetId);
    post(progressItem(lib, 0.0, "Relinking " + existing->filename, "importing"));
    const fs::path source = resolveImportSource(newPath, lib.folder(), lib.stagingDir());
    // A downloaded replacement waits in the staging folder: it moves in and the asset becomes
    // managed, whatever it was.
    const bool staged = isStagedFile(lib, source);
    // The flag is polled only by the move and the copy below, not while hashing or probing. The
    // shared lock keeps the clean-up from deleting the staged source or the new file; the journal
    // is declared later and so is destroyed before the lock is released.
    RunningImport running;
    LibraryImportLock lock(lib, false);
    // Hash and facts are taken before the file is placed, because moving a staged source removes
    // it.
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
    // An asset an encrypting folder holds gets its new file sealed on the way in.
    std::optional<Sealing> sealing;
    if (existing->isManaged || staged) {
        std::vector<std::string> folderIds;
        for (const auto &f : existing->folders)
            folderIds.push_back(f.id);
        sealing = sealingFor(lib, folderIds, std::nullopt);
    }
    if (existing->isManaged || staged) {
        // A new name per relink: the old file stays valid until the row points elsewhere.
        const std::string name = assetId + "-" + uuidV4().substr(0, 8) + storedExtension(source) + (sealing ? qrx::kExtension : "");
        if (!isSafeAssetId(assetId))
            throw Failure("Invalid asset id");
        // Recorded before any byte is written: if the process stops before the row is updated, no
        // row claims this name and the clean-up removes the file.
        journal.emplace(lib, assetId, "assets/" + name);
        written = lib.assetsDir() / name;
        if (sealing)
            writeEncryptedFile(lib, *sealing->key, sealing->level, source, written);
        else if (staged)
            moveStagedFile(source, written, [&] { return running.cancelled(); });
        else
            copyFileDurably(source, written, [&] { return running.cancelled(); });
        update.filePath = "assets/" + name;
        update.isManaged = true;
        if (existing->isManaged) {
            const fs::path old = absoluteAssetPath(lib, *existing);
            // Only a file inside the assets folder is marked for deletion. When a referenced asset
            // becomes managed, its former original stays where it was.
            if (isInside(lib.assetsDir(), old))
                previous = old;
        }
    } else {
        update.filePath = pathToText(source);
    }
    try {
        updateAssetFile(lib, assetId, update);
    } catch (...) {
        // The row still names the old file, so only the new one is taken back. For a referenced
        // file written is empty and nothing is deleted.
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
    if (sealing) {
        // Previews from the new file while it is still at hand in clear, then sealed; no colours kept.
        removePreviews(lib.folder(), assetId);
        if (mayHavePreview(updated->mimeType)) {
            try {
                std::vector<AssetPaletteColor> unused;
                uint64_t fingerprint = 0;
                makePreviews({source, updated->mimeType, std::nullopt}, lib.folder(), assetId, &unused, &fingerprint);
                sealPreviews(lib, *sealing->key, assetId);
                updateAssetThumbnail(lib, assetId, AssetThumbnailUpdate{std::optional<std::string>(storedThumbnailPath(assetId)), {}, {}});
                setAssetFingerprint(lib, assetId, fingerprint);
            } catch (const std::exception &e) {
                logWarning(lcImport, "no preview after relink of ", assetId, ": ", e.what());
            }
        }
        setAssetPalette(lib, assetId, {});
        // The encrypted copy left the staged source in place, and the previews above needed it in
        // clear, so it goes only now.
        if (staged)
            fs::remove(source, ec);
    } else if (mayHavePreview(updated->mimeType) || updated->customThumbnailPath) {
        // The waveform is stored ahead of the previews and outside their try block, so a sound
        // file without a cover still gets its bars.
        if (kindOfMimeType(updated->mimeType) == MediaKind::Audio)
            storeAudioWaveform(lib, assetId, updated->fileHash, absoluteAssetPath(lib, *updated));
        try {
            setAssetPalette(lib, assetId, rebuildAssetPreviews(lib, *updated));
        } catch (const std::exception &e) {
            logWarning(lcImport, "no preview after relink of ", assetId, ": ", e.what());
            if (kindOfMimeType(updated->mimeType) == MediaKind::Audio && !updated->customThumbnailPath) {
                // A sound file shows a stored thumbnail only for its cover: the new file has none.
                removePreviews(lib.folder(), assetId);
                updateAssetThumbnail(lib, assetId, AssetThumbnailUpdate{std::optional<std::string>(), {}, {}});
                setAssetFingerprint(lib, assetId, std::nullopt);
                setAssetPalette(lib, assetId, {});
            }
        }
    }
    // Relinking sends the same events as an import but does not run the post-import hooks.
    Events::instance().broadcast(EngineEvent{EngineEvent_AssetImported{lib.id(), assetId, toValidUtf8(newPath)}});
    post({ImportStreamItem_AssetImported{lib.id(), assetId, toValidUtf8(newPath)}});
    post(progressItem(lib, 1.0, "Relinked " + existing->filename, "done"));
    auto result = findAssetById(lib, assetId);
    // The asset may have been deleted since the last read; the earlier copy is returned then.
    return result ? *result : *updated;
}

// With a time limit, staged files and half-written previews are removed only if they are older
// than it; without one, they go regardless of age. Returns without doing anything when an import
// holds the lock, so it has to be called again later to take effect.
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
        // Symbolic links are accepted besides regular files, while subfolders are left alone.
        if (!entry.is_regular_file(fileEc) && !entry.is_symlink(fileEc))
            continue;
        if (stagedBefore) {
            // Reading the time of a link would give that of its target, or fail if the target is
            // gone. A link therefore counts as one second older than the limit: with a limit of
            // 12:00:00 it gets 11:59:59 and is removed.
            const auto written = fs::symlink_status(entry.path(), fileEc).type() == fs::file_type::symlink
                                     ? *stagedBefore - std::chrono::seconds(1)
                                     : entry.last_write_time(fileEc);
            // A file whose time cannot be read, or equals the limit, is kept.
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
        // ".import-7.tmp" matches, "import-7.tmp" does not. The size test comes first so that the
        // subtraction cannot wrap around on a short name.
        const bool temporary = name.rfind(".import-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
        if (temporary && entry.is_regular_file(typeEc))
            fs::remove(entry.path(), typeEc);
    }
    // Previews half written when their import stopped (".<name>.<uuid>.tmp" beside the finished
    // ones). One written since the library opened may belong to a preview being made right now.
    for (const PreviewSize size : {PreviewSize::Small, PreviewSize::Medium, PreviewSize::Large}) {
        ec.clear();
        for (const auto &entry : fs::directory_iterator(lib.folder() / "cache" / "previews" / previewSizeName(size), ec)) {
            std::error_code fileEc;
            const std::string name = entry.path().filename().string();
            // Asks for at least one character between the dot and the suffix: ".a.tmp" has six
            // characters and passes, ".tmp" has four and does not.
            const bool temporary = name.size() > 5 && name[0] == '.' && name.substr(name.size() - 4) == ".tmp";
            if (!temporary || !entry.is_regular_file(fileEc))
                continue;
            if (stagedBefore) {
                const auto written = entry.last_write_time(fileEc);
                if (fileEc || written >= *stagedBefore)
                    continue;
            }
            fs::remove(entry.path(), fileEc);
        }
    }
    ec.clear();
    // Files an encryption run was writing when it stopped.
    cleanUpInterruptedEncryption(lib);
    // What the journal names and no row claims. Everything else stays, whatever the rows say.
    std::vector<fs::path> records;
    // Collected first and removed later, because deleting entries while iterating over a folder
    // leaves it unspecified what the iterator sees.
    for (const auto &entry : fs::directory_iterator(journalDir(lib), ec))
        records.push_back(entry.path());
    if (records.empty())
        return;
    std::set<std::string> known;
    for (auto &managed : managedFiles(lib))
        known.insert(std::move(managed.filePath));
    for (const auto &record : records) {
        std::error_code fileEc;
        std::string recorded;
        try {
            recorded = readFile(record);
        } catch (const std::exception &) {
        }
        // An unreadable or damaged record parses to a discarded value instead of throwing. It is
        // then no object, so nothing it might have named is touched and just the record is
        // removed.
        const json j = json::parse(recorded, nullptr, false);
        if (j.is_object()) {
            const std::string file = j.value("file", std::string());
            const std::string assetId = j.value("asset_id", std::string());
            const fs::path path = lib.folder() / file;
            // Deletes only a file that no row claims and that lies directly in the assets folder.
            // A record naming "assets/sub/x.png" fails the parent test, and an empty name, as
            // written for referenced imports, is skipped.
            if (!file.empty() && !known.count(file) && isInside(lib.assetsDir(), path) &&
                path.parent_path() == lib.assetsDir())
                fs::remove(path, fileEc);
            // An interrupted relink leaves a record whose asset still exists, so its previews are
            // kept; they go only when no row has the id.
            if (isSafeAssetId(assetId) && !findAssetRecord(lib, assetId))
                removePreviews(lib.folder(), assetId);
        }
        fs::remove(record, fileEc);
    }
}

} // namespace qe
