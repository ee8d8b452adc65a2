/*
 * Turns a library's managed files from plain to sealed, back again, or from one security level to
 * another, together with their previews, palettes and audio bars. The folder and asset operations
 * get a key, hold one process-wide mutex, work out a target level per asset and pass each file to
 * a single routine that compares the present level with the target. New content goes to a
 * temporary file and is renamed into place; where the name changes, the database row is switched
 * next and the old file removed last, so an interruption leaves at least one complete copy. A
 * marker file in the cache folder records whether such leftovers are possible, and the clean-up at
 * opening uses it to skip or run its walk.
 */
#include "import/asset_encryption.h"

#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "import/importer.h"
#include "media/media_probe.h"
#include "store/asset_store.h"
#include "store/audio_waveform.h"
#include "store/derived_asset_store.h"
#include "store/folder_store.h"
#include "store/library_keys.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace qe {

namespace {

// One run at a time in this process; the import lock keeps the opening's clean-up of other
// processes away while files are half way.
std::mutex g_running;

// Clean-up deletes files with this ending wherever it walks, so a finished file must never bear
// it.
constexpr const char *kTemporarySuffix = ".qrx.tmp";

// The size test comes first because the subtraction would wrap around for a string shorter than
// the suffix.
bool endsWith(const std::string &s, const std::string &suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Cuts the last four characters without looking at them, so the caller must already know that the
// path is an encrypted one: "a.jpg.qrx" gives "a.jpg".
std::string withoutQrx(const std::string &path)
{
    return path.substr(0, path.size() - 4);
}

// Makes a rename or removal inside the folder survive a power cut, which flushing the file alone
// does not promise. It is best effort: a folder that cannot be opened is passed over and the
// caller is not told.
void syncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// `write` fills a descriptor of "<plain or encrypted final name>.qrx.tmp"-shaped `temporary`;
// it is flushed and renamed onto `final`, then the folder is flushed.
void durableWrite(const fs::path &temporary, const fs::path &final, const std::function<void(int fd)> &write)
{
    // O_TRUNC lets a run start over on a temporary file that an interrupted one left behind.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw systemFailure("Could not write " + final.filename().string(), errno);
    try {
        write(fd);
        // The content must reach the disk before the rename; otherwise a crash could leave the
        // final name on a file that is empty or cut short.
        if (::fsync(fd) != 0)
            throw systemFailure("Could not write " + final.filename().string(), errno);
    } catch (...) {
        ::close(fd);
        // Whatever `write` threw is passed on unchanged after the half-written file is gone, and
        // `final` has not been touched.
        std::error_code ec;
        fs::remove(temporary, ec);
        throw;
    }
    ::close(fd);
    std::error_code ec;
    // The rename replaces an existing `final` in one step, so a reader opening that name gets
    // either the old file or the complete new one.
    fs::rename(temporary, final, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw systemFailure("Could not write " + final.filename().string(), ec);
    }
    syncFolder(final.parent_path());
}

// Plain and encrypted names share one temporary name: "a.jpg" and "a.jpg.qrx" both give
// "a.jpg.qrx.tmp". It lies in the folder of the final file, which keeps the rename within one file
// system, and two writers for the same asset file must not run at once.
fs::path temporaryFor(const fs::path &plainOrEncrypted)
{
    std::string s = plainOrEncrypted.string();
    if (qrx::isEncryptedPath(s))
        s = withoutQrx(s);
    return fs::path(s + kTemporarySuffix);
}

// For files that are no longer needed once their replacement counts; a failed removal must not
// fail an operation that is already committed.
void removeQuietly(const fs::path &path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// The opening's tidy-up walks every managed file; it is needed only when files were sealed or
// opened since the last one. This file says the last tidy-up left nothing half way and no
// sealed write began after it; the first sealed write of a session removes it (durably, before
// its file is touched), and only the tidy-up puts it back.
fs::path settledMarker(const Library &lib) { return lib.cacheDir() / "encryption-settled"; }

// Held during the disk work too, so a second thread cannot start its sealed write before the first
// has finished removing the marker.
std::mutex g_unsettledMutex;
std::set<std::string> g_unsettled; // library folders whose marker this process removed

// Must run before a sealed write touches its file. The first call for a library folder removes the
// marker and flushes the cache folder; later calls find the folder in the set and return at once.
void unsettle(const Library &lib)
{
    std::lock_guard lock(g_unsettledMutex);
    if (!g_unsettled.insert(lib.folder().string()).second)
        return;
    const fs::path marker = settledMarker(lib);
    std::error_code ec;
    if (fs::remove(marker, ec))
        syncFolder(marker.parent_path());
    else if (ec && fs::exists(marker)) {
        // Forgetting the folder again makes the next write retry the removal instead of believing
        // that the marker is gone.
        g_unsettled.erase(lib.folder().string());
        throw systemFailure("Could not prepare the library for encrypted writes", ec);
    }
}

// Called at the end of a clean-up that left nothing open. The folder also leaves the set, so the
// next sealed write removes the marker anew.
void settle(const Library &lib)
{
    std::lock_guard lock(g_unsettledMutex);
    const fs::path marker = settledMarker(lib);
    std::error_code ec;
    fs::create_directories(marker.parent_path(), ec);
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // the next opening walks the files again
    ::fsync(fd);
    ::close(fd);
    syncFolder(marker.parent_path());
    g_unsettled.erase(lib.folder().string());
}

} // namespace

void markEncryptionUnsettled(const Library &lib)
{
    {
        // Without dropping the folder from the set, unsettle would return early and leave a marker
        // that is on disk again. The inner scope releases the mutex first, because unsettle locks
        // the same non-recursive one.
        std::lock_guard lock(g_unsettledMutex);
        g_unsettled.erase(lib.folder().string());
    }
    unsettle(lib);
}

namespace {

// Hands every byte it is given to `fd`, or throws naming `file`.
qrx::WriteFn descriptorWriter(int fd, const fs::path &file)
{
    return [fd, name = file.filename().string()](const unsigned char *data, size_t n) {
        while (n > 0) {
            // One call may take only part of the bytes: of 10000 offered it may write 4096, and
            // the loop goes on with the remaining 5904. An interrupted call is simply repeated.
            const ssize_t w = ::write(fd, data, n);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                throw systemFailure("Could not write " + name, errno);
            data += w;
            n -= size_t(w);
        }
    };
}

// Tells the callers whether a file was touched; anything but None counts towards the number they
// return.
enum class Change { None, Encrypted, Decrypted, Relevelled };

// `key` and `keyHandle` are the same key: the sealing and opening calls take a reference, while
// the level-change reader takes the shared pointer. The handle must stay set for as long as `key`
// is used.
struct RunContext {
    Library &lib;
    const qrx::SecretKey &key;
    std::shared_ptr<const qrx::SecretKey> keyHandle;
};

// Brings one asset's file to `target` (absent: plain).
Change bringToLevel(RunContext &run, const EncryptionMember &m, std::optional<qrx::Level> target)
{
    Library &lib = run.lib;
    const fs::path file = lib.folder() / pathFromText(m.filePath);
    // The path comes from a database row, so it is checked before anything is read, written or
    // removed there.
    if (!isInside(lib.assetsDir(), file))
        throw Failure("The file of " + m.assetId + " lies outside the library");
    std::error_code ec;
    const bool encrypted = qrx::isEncryptedPath(m.filePath);
    if (!fs::is_regular_file(file, ec))
        throw Failure("The file of " + m.assetId + " is missing");
    std::optional<qrx::Level> current;
    if (encrypted)
        current = qrx::readInfo(file).level;
    // An absent level stands for plain on both sides, so a plain file without a target and a
    // sealed file already at its target both end here. That makes a repeated run skip what an
    // earlier one finished.
    if (current == target)
        return Change::None;

    // `target` holds a level in this branch, since a plain file with no target has already
    // returned.
    if (!encrypted) {
        // Previews first, from the file while it is still plain, so every size can be sealed.
        if (mayHavePreview(m.mimeType) && !fs::exists(previewPath(lib.folder(), m.assetId, PreviewSize::Large), ec)) {
            // A preview that cannot be made is only logged; the original is encrypted all the
            // same.
            try {
                if (auto asset = findAssetRecord(lib, m.assetId))
                    rebuildAssetPreviews(lib, *asset);
            } catch (const std::exception &e) {
                logDebug(lcEncryption, "no preview for ", m.assetId, ": ", e.what());
            }
        }
        // The sealed copy is written beside the plain file while the row still names the plain
        // one. If the run stops before the commit, the row still points at a whole file and the
        // clean-up deletes the unnamed sealed copy.
        const fs::path sealed = fs::path(file.string() + qrx::kExtension);
        writeEncryptedFile(lib, run.key, *target, file, sealed);
        std::vector<fs::path> plainPreviews;
        for (PreviewSize size : kAllPreviewSizes) {
            const fs::path preview = previewPath(lib.folder(), m.assetId, size);
            if (fs::is_regular_file(preview, ec)) {
                // Previews are sealed at Full whatever level the original gets.
                writeEncryptedFile(lib, run.key, qrx::Level::Full, preview, encryptedPreviewPath(lib.folder(), m.assetId, size));
                plainPreviews.push_back(preview);
            }
        }
        // This commit is the turning point: path and emptied palette change together, and from
        // here on the sealed file is the one that counts.
        lib.db().transaction([&] {
            AssetFileUpdate update;
            update.filePath = m.filePath + qrx::kExtension;
            updateAssetFile(lib, m.assetId, update);
            // Colours are worked out in memory while unlocked, never kept for an encrypted file.
            setAssetPalette(lib, m.assetId, {});
        });
        // Plain files go only after the commit. A stop in between leaves both copies, and the
        // clean-up keeps the one the row names.
        removeQuietly(file);
        syncFolder(file.parent_path());
        for (const auto &p : plainPreviews) {
            removeQuietly(p);
            syncFolder(p.parent_path());
        }
        if (kindOfMimeType(m.mimeType) == MediaKind::Audio)
            if (auto asset = findAssetRecord(lib, m.assetId))
                removeAudioWaveform(lib, m.assetId, asset->fileHash);
        // No region of it stays in clear.
        refreshRegionRepresentationsOf(lib, m.assetId);
        return Change::Encrypted;
    }

    if (!target) {
        const fs::path plain = fs::path(withoutQrx(file.string()));
        // The sealed file stays untouched and named by the row until the plain copy is complete
        // and the transaction below has committed.
        durableWrite(temporaryFor(plain), plain, [&](int fd) { qrx::decryptFileTo(run.key, file, fd); });
        std::vector<fs::path> sealedPreviews;
        for (PreviewSize size : kAllPreviewSizes) {
            const fs::path sealed = encryptedPreviewPath(lib.folder(), m.assetId, size);
            if (!fs::is_regular_file(sealed, ec))
                continue;
            const fs::path preview = previewPath(lib.folder(), m.assetId, size);
            try {
                durableWrite(temporaryFor(preview), preview, [&](int fd) { qrx::decryptFileTo(run.key, sealed, fd); });
            } catch (const std::exception &e) {
                // A preview is made again on demand; the original matters.
                logWarning(lcEncryption, "preview of ", m.assetId, " not restored: ", e.what());
            }
            // Noted even when restoring failed, so the sealed preview of a now plain asset does
            // not stay behind.
            sealedPreviews.push_back(sealed);
        }
        std::vector<AssetPaletteColor> palette;
        // Worked out before the transaction, so no media is decoded while it is open. A failure
        // leaves the palette empty and does not stop the decryption.
        if (mayHavePreview(m.mimeType)) {
            try {
                palette = paletteOfSource({plain, m.mimeType, std::nullopt});
            } catch (const std::exception &) {
            }
        }
        lib.db().transaction([&] {
            AssetFileUpdate update;
            update.filePath = withoutQrx(m.filePath);
            updateAssetFile(lib, m.assetId, update);
            setAssetPalette(lib, m.assetId, palette);
        });
        removeQuietly(file);
        syncFolder(file.parent_path());
        for (const auto &p : sealedPreviews)
            removeQuietly(p);
        // The bars were removed when the file was sealed, so they are made again from the plain
        // copy.
        if (kindOfMimeType(m.mimeType) == MediaKind::Audio)
            if (auto asset = findAssetRecord(lib, m.assetId))
                storeAudioWaveform(lib, m.assetId, asset->fileHash, plain);
        refreshRegionRepresentationsOf(lib, m.assetId);
        return Change::Decrypted;
    }

    // From one level to the other: the plaintext goes from the reader straight into the new
    // file, never to the disk in clear.
    qrx::Reader reader(run.keyHandle, file);
    // Position in the plaintext, carried from one call of the source callback to the next.
    uint64_t at = 0;
    // The name stays the same, so no row changes. The reader goes on reading the old file while
    // the new one grows under its temporary name; the rename swaps them only once all of it is
    // written.
    durableWrite(temporaryFor(file), file, [&](int fd) {
        qrx::encryptStream(
            run.key, *target, reader.size(),
            [&](unsigned char *buffer, size_t capacity) -> size_t {
                // Caps the last piece at what is left: for 150000 bytes and a capacity of 65536
                // the calls take 65536, 65536 and 18928, then 0. The reader may deliver one piece
                // in several parts, which `filled` lines up in the buffer.
                const uint64_t take = std::min<uint64_t>(capacity, reader.size() - at);
                size_t filled = 0;
                reader.read(at, take, [&](const unsigned char *data, size_t n) {
                    std::memcpy(buffer + filled, data, n);
                    filled += n;
                });
                at += take;
                return filled;
            },
            descriptorWriter(fd, file));
    });
    return Change::Relevelled;
}

// Runs `targetOf` over `members`, one file at a time; a file that fails stops the run (its
// earlier files keep their new state, and a new run goes on from there).
int32_t runOver(Library &lib, const std::shared_ptr<const qrx::SecretKey> &key, const std::vector<EncryptionMember> &members,
                const std::function<std::optional<qrx::Level>(const EncryptionMember &)> &targetOf)
{
    // Callers already hold g_running, so the order is always that mutex first and the import lock
    // second; taking them the other way round could deadlock.
    LibraryImportLock lock(lib, false);
    // With nothing to do the marker stays, which spares the next opening a walk.
    if (!members.empty())
        unsettle(lib);
    RunContext run{lib, *key, key};
    int32_t changed = 0;
    for (const auto &m : members)
        if (bringToLevel(run, m, targetOf(m)) != Change::None)
            ++changed;
    return changed;
}

} // namespace

fs::path encryptedPreviewPath(const fs::path &library, const std::string &assetId, PreviewSize size)
{
    return fs::path(previewPath(library, assetId, size).string() + qrx::kExtension);
}

// Leaves `plain` in place; the caller removes it once nothing refers to it any more.
void writeEncryptedFile(const Library &lib, const qrx::SecretKey &key, qrx::Level level, const fs::path &plain,
                        const fs::path &final)
{
    unsettle(lib);
    durableWrite(temporaryFor(final), final, [&](int fd) { qrx::encryptFileTo(key, level, plain, fd); });
}

// Seals content that exists only in memory, so its plaintext is not written to disk on the way.
// The source callback hands out `bytes` piece by piece and returns 0 when they are used up.
void writeEncryptedBytes(const Library &lib, const qrx::SecretKey &key, qrx::Level level, const std::string &bytes,
                         const fs::path &final)
{
    unsettle(lib);
    durableWrite(temporaryFor(final), final, [&](int fd) {
        size_t at = 0;
        qrx::encryptStream(
            key, level, bytes.size(),
            [&](unsigned char *buffer, size_t capacity) {
                const size_t n = std::min(capacity, bytes.size() - at);
                std::memcpy(buffer, bytes.data() + at, n);
                at += n;
                return n;
            },
            descriptorWriter(fd, final));
    });
}

std::shared_ptr<const qrx::SecretKey> libraryKeyFor(Library &lib, const std::string &password)
{
    std::shared_ptr<const qrx::SecretKey> key;
    // Blocked and refused attempts throw here, so a new key is only ever created with a password
    // that was accepted.
    switch (FolderSessions::instance().tryMasterPassword(lib, password, &key)) {
    case FolderSessions::Attempt::Blocked:
        throw Failure("Too many attempts; wait a moment and try again", EngineErrorCode::tooManyAttempts);
    case FolderSessions::Attempt::Refused:
        throw Failure("Incorrect password", EngineErrorCode::wrongPassword);
    case FolderSessions::Attempt::Accepted:
        break;
    }
    // A library whose password was set before files could be encrypted has no key yet.
    if (!key)
        key = createLibraryKey(lib, password);
    return key;
}

int32_t encryptFolderAssets(Library &lib, const std::string &folderId, const std::string &password, const std::string &levelName)
{
    const auto level = qrx::levelFromName(levelName);
    if (!level)
        throw Failure("Unknown security level: " + levelName);
    if (!findFolder(lib, folderId))
        throw Failure("Folder not found: " + folderId);
    const auto key = libraryKeyFor(lib, password);
    std::lock_guard serial(g_running);
    const auto subtree = subtreeIds(lib, folderId);
    // Works on a copy of the folder levels in memory. Each folder of the subtree is raised to the
    // requested level but never lowered: with levels ranked 1 to 3 and 2 requested, a folder at 1
    // or without a level becomes 2 and one at 3 stays 3.
    auto levels = encryptingFolderLevels(lib, folderId);
    for (const auto &f : subtree)
        if (auto it = levels.find(f); it == levels.end() || it->second < *level)
            levels[f] = *level;
    return runOver(lib, key, managedMembersOf(lib, subtree), [&](const EncryptionMember &m) { return levelFor(m, levels); });
}

int32_t decryptFolderAssets(Library &lib, const std::string &folderId, const std::string &password)
{
    if (!findFolder(lib, folderId))
        throw Failure("Folder not found: " + folderId);
    const auto key = libraryKeyFor(lib, password);
    std::lock_guard serial(g_running);
    // Not every file has to end up plain: an asset for which levelFor still finds a level among
    // these folders is brought to that level instead.
    const auto levels = encryptingFolderLevels(lib, folderId);
    return runOver(lib, key, managedMembersOf(lib, subtreeIds(lib, folderId)),
                   [&](const EncryptionMember &m) { return levelFor(m, levels); });
}

int32_t decryptEveryAsset(Library &lib, const std::shared_ptr<const qrx::SecretKey> &key)
{
    // Takes the key itself rather than a password, and ignores folder levels: every listed file
    // gets the absent target.
    std::lock_guard serial(g_running);
    std::vector<std::string> ids;
    {
        auto q = lib.db().prepare("SELECT id FROM assets WHERE is_managed = 1 AND lower(file_path) LIKE '%.qrx' ORDER BY seq");
        while (q.step())
            ids.push_back(q.text(0));
    }
    const auto members = managedMembersByIds(lib, ids);
    // Returning before the lock and the marker are touched keeps a library without encrypted files
    // settled.
    if (members.empty())
        return 0;
    LibraryImportLock lock(lib, false);
    unsettle(lib);
    RunContext run{lib, *key, key};
    int32_t changed = 0;
    for (size_t i = 0; i < members.size(); ++i) {
        // The index equals the number of files dealt with before the failure: if the third of ten
        // fails, the message says 2 of 10. Failure is caught first so that its error code survives
        // the new text.
        try {
            if (bringToLevel(run, members[i], std::nullopt) != Change::None)
                ++changed;
        } catch (const Failure &e) {
            throw Failure("Decrypted " + std::to_string(i) + " of " + std::to_string(members.size()) +
                              " files, then: " + e.what(),
                          e.code);
        } catch (const std::exception &e) {
            throw Failure("Decrypted " + std::to_string(i) + " of " + std::to_string(members.size()) +
                          " files, then: " + e.what());
        }
    }
    return changed;
}

std::string decryptAsset(Library &lib, const std::string &assetId, const std::string &password)
{
    // An asset of a locked folder is absent, like everywhere else.
    auto asset = findAssetById(lib, assetId);
    if (!asset)
        throw Failure("Asset not found: " + assetId);
    const auto key = libraryKeyFor(lib, password);
    std::lock_guard serial(g_running);
    const auto members = managedMembersByIds(lib, {assetId});
    // The asset is made plain whatever its folders ask for. One that is not managed yields no
    // members and is left as it is.
    if (!members.empty())
        runOver(lib, key, members, [](const EncryptionMember &) { return std::nullopt; });
    // Read again because the run changed the stored path; the earlier record serves only if the
    // row has gone meanwhile.
    auto now = findAssetRecord(lib, assetId);
    return now ? absoluteAssetPath(lib, *now) : absoluteAssetPath(lib, *asset);
}

// Seals each size that exists in plain and only then removes the plain one. Should it stop in
// between, both remain, and the clean-up drops the plain preview of an encrypted asset.
void sealPreviews(Library &lib, const qrx::SecretKey &key, const std::string &assetId)
{
    std::error_code ec;
    for (PreviewSize size : kAllPreviewSizes) {
        const fs::path preview = previewPath(lib.folder(), assetId, size);
        if (!fs::is_regular_file(preview, ec))
            continue;
        writeEncryptedFile(lib, key, qrx::Level::Full, preview, encryptedPreviewPath(lib.folder(), assetId, size));
        removeQuietly(preview);
        syncFolder(preview.parent_path());
    }
}

std::optional<Sealing> sealingFor(Library &lib, const std::vector<std::string> &folderIds,
                                  const std::optional<std::string> &password)
{
    const auto levels = encryptingFolderLevels(lib);
    EncryptionMember probe;
    probe.folderIds = folderIds;
    const auto level = levelFor(probe, levels);
    // An absent result means that these folders ask for no encryption and the file may be stored
    // plain.
    if (!level)
        return std::nullopt;
    Sealing sealing;
    sealing.level = *level;
    // An empty password counts as none given; the key then has to be in the vault already.
    if (password && !password->empty())
        sealing.key = libraryKeyFor(lib, *password);
    else
        sealing.key = KeyVault::instance().key(lib.id());
    // Without a key the operation stops here, so the caller cannot go on to store a plain file in
    // an encrypting folder.
    if (!sealing.key)
        throw Failure("This folder keeps its files encrypted: unlock it with the library password first", EngineErrorCode::folderLocked);
    return sealing;
}

int32_t changeMembershipSealing(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId,
                                const std::function<void()> &change)
{
    // Asked before `change` runs, so a missing key throws while the membership is still as it was.
    const auto sealing = sealingFor(lib, {folderId}, std::nullopt);
    if (!sealing) {
        change();
        return 0;
    }
    // `change` runs with this mutex held and must not call anything that takes it again, such as
    // the encrypting and decrypting functions here.
    std::lock_guard serial(g_running);
    change();
    // Every named asset is in the folder now, so each has a level: none is made plain here.
    const auto levels = encryptingFolderLevels(lib);
    return runOver(lib, sealing->key, managedMembersByIds(lib, assetIds),
                   [&](const EncryptionMember &m) { return levelFor(m, levels); });
}

void cleanUpInterruptedEncryption(Library &lib)
{
    std::lock_guard serial(g_running);
    std::error_code ec;
    if (fs::exists(settledMarker(lib), ec))
        return;
    bool settled = true;
    // `named` collects the full path of each row's file and `encryptedById` whether that file is
    // sealed, both after any correction below. The folder walks judge leftovers by these two.
    std::set<std::string> named;
    std::map<std::string, bool> encryptedById;
    for (auto &managed : managedFiles(lib)) {
        const fs::path file = lib.folder() / pathFromText(managed.filePath);
        if (!isInside(lib.assetsDir(), file))
            continue;
        std::string path = managed.filePath;
        const bool encrypted = qrx::isEncryptedPath(path);
        // The same file in its other state: "a.jpg.qrx" for "a.jpg" and the reverse.
        const fs::path sibling = encrypted ? fs::path(withoutQrx(file.string())) : fs::path(file.string() + qrx::kExtension);
        const bool present = fs::exists(file, ec);
        if (present && encrypted && fs::exists(sibling, ec)) {
            // Decrypted but the row never took the plain file, or encrypted and committed
            // but the plain file not yet removed: the row's file is the one that counts.
            fs::remove(sibling, ec);
        } else if (!present && fs::exists(sibling, ec)) {
            // A restored row naming the file as it was before a later run changed it.
            path = encrypted ? withoutQrx(managed.filePath) : managed.filePath + qrx::kExtension;
            // For example, a row says "a.jpg" but only "a.jpg.qrx" exists: the row is changed to
            // name the sealed file.
            try {
                AssetFileUpdate update;
                update.filePath = path;
                updateAssetFile(lib, managed.assetId, update);
            } catch (const std::exception &e) {
                logWarning(lcEncryption, "could not point ", managed.assetId, " at its file: ", e.what());
                path = managed.filePath;
                settled = false;
            }
        }
        // Normalised in the same way as the directory entries below, because the lookup compares
        // plain strings.
        named.insert((lib.folder() / pathFromText(path)).lexically_normal().string());
        encryptedById[managed.assetId] = qrx::isEncryptedPath(path);
    }
    for (const auto &entry : fs::directory_iterator(lib.assetsDir(), ec)) {
        std::error_code fileEc;
        if (!entry.is_regular_file(fileEc))
            continue;
        const std::string name = entry.path().filename().string();
        const std::string full = entry.path().lexically_normal().string();
        // Temporary files go, and so do sealed files that no row names. A plain file without a row
        // is left alone.
        if (endsWith(name, kTemporarySuffix) || (qrx::isEncryptedPath(name) && !named.count(full)))
            fs::remove(entry.path(), fileEc);
    }
    syncFolder(lib.assetsDir());
    for (PreviewSize size : kAllPreviewSizes) {
        const fs::path folder = lib.cacheDir() / "previews" / previewSizeName(size);
        ec.clear();
        // A preview size whose folder does not exist gives an empty walk, not an exception.
        for (const auto &entry : fs::directory_iterator(folder, ec)) {
            std::error_code fileEc;
            const std::string name = entry.path().filename().string();
            if (endsWith(name, kTemporarySuffix)) {
                fs::remove(entry.path(), fileEc);
                continue;
            }
            const bool sealed = endsWith(name, std::string(".jpg") + qrx::kExtension);
            if (!sealed && !endsWith(name, ".jpg"))
                continue;
            // ".jpg.qrx" has 8 characters and ".jpg" has 4, so both "abc.jpg.qrx" and "abc.jpg"
            // give the id "abc".
            const std::string id = name.substr(0, name.size() - (sealed ? 8 : 4));
            const auto it = encryptedById.find(id);
            // An id that the row walk did not list counts as not encrypted: its sealed preview is
            // removed, while its plain one is kept.
            const bool assetEncrypted = it != encryptedById.end() && it->second;
            // A sealed preview of a plain asset is stale; a plain one of an encrypted asset a leak.
            if (sealed != assetEncrypted && (sealed || it != encryptedById.end()))
                fs::remove(entry.path(), fileEc);
        }
    }
    // Bars left by a run cut between the commit and their removal.
    removeAudioWaveforms(lib, [&](const std::string &assetId) {
        const auto it = encryptedById.find(assetId);
        return it != encryptedById.end() && it->second;
    });
    // The marker returns only if every row correction succeeded; otherwise the next opening does
    // the whole walk again.
    if (settled)
        settle(lib);
}

} // namespace qe
