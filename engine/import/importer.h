// Bringing files into the open library: managed copies or references, with media facts,
// previews, palette and duplicate detection, reported item by item.
#pragma once

#include "store/asset_store.h"
#include "engine_types_assets.h"
#include "engine_types_events.h"
#include "store/library.h"
#include "media/media_probe.h"
#include "media/previews.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qe {

struct ImportRequest {
    std::vector<std::string> paths;
    std::optional<std::string> folderId;
    std::optional<std::string> folderPassword;
    ImportMode mode = ImportMode::managed;
    bool allowDuplicates = true;
};

// Receives each item of the run's stream in the order the import produces them.
using ImportEmitter = std::function<void(const ImportStreamItem &item)>;

// Runs one import. Files that fail are reported as items and skipped; the rest go on.
// Throws Failure when nothing could be imported because of an error (not for duplicates),
// and when the library or the destination folder is unusable.
std::vector<Asset> runImport(const std::shared_ptr<Library> &lib, const ImportRequest &request, const ImportEmitter &emit);

// The file half of importing one file, for callers that pick their files themselves (copies
// between libraries): media facts, the managed copy (a flushed temporary file renamed into
// place) or the reference, previews and palette. The row comes back ready to insert but for
// folders and the caller's own metadata; `written` names the managed copy. Throws Failure.
// Until dropped, records in <library>/cache/import-journal/ that an import is writing the
// managed file `file` (library-relative; empty for a reference) and the previews of `assetId`.
// The clean-up when a library opens removes only what such a record names and no row claims,
// so files merely absent from the rows (after a restore, say) are never touched.
class InFlightImport {
public:
    InFlightImport(const Library &lib, const std::string &assetId, const std::string &file);
    ~InFlightImport();
    InFlightImport(const InFlightImport &) = delete;
    InFlightImport &operator=(const InFlightImport &) = delete;

private:
    std::filesystem::path m_record;
};

struct ImportedFile {
    NewAsset row;
    std::filesystem::path written;
    // Held until the row is committed or the copy discarded.
    std::shared_ptr<InFlightImport> journal;
};
// What an import already learnt of a file before deciding to keep it.
struct PreparedContent {
    std::string filename; // the name to record; empty: the source's
    std::optional<MediaFacts> facts;
    bool previewsMade = false; // the asset's previews are written
    std::vector<AssetPaletteColor> palette;
    std::optional<uint64_t> fingerprint;
};
// A file in the library's staging folder is moved in rather than copied, and always managed.
// With `sealing`, a managed copy is written encrypted (".qrx") straight from the source, its
// previews are sealed and no palette is kept: nothing of it lands in the library in clear. A
// staged source then stays where it is: the caller removes it once the row is in.
struct Sealing;
ImportedFile importFileContent(Library &lib, const std::filesystem::path &source, const std::string &fileHash,
                               const std::string &assetId, ImportMode mode, const std::function<bool()> &cancelled = {},
                               const PreparedContent *prepared = nullptr, const Sealing *sealing = nullptr);
// True for a file directly inside the library's staging folder (`resolved` is canonical).
bool isStagedFile(const Library &lib, const std::filesystem::path &resolved);
// Removes the copy and previews of a file whose row was never committed.
void discardImportedFile(Library &lib, const ImportedFile &file);
// After an imported asset's row is committed: the post-import hooks, then the stored record.
// The "AssetImported" item goes to the event feed and, when given, to `emit`.
Asset announceImportedAsset(Library &lib, const std::string &assetId, const std::optional<std::string> &folderId,
                            const std::string &sourcePath, const ImportEmitter &emit = {});

// Points an existing asset at a new file and rebuilds its facts and previews.
Asset relinkAsset(const std::shared_ptr<Library> &lib, const std::string &assetId, const std::string &newPath,
                  const ImportEmitter &emit);

// Asks the running imports to stop after the file each worker is on.
void cancelRunningImports();

// Held (shared) by everything that writes new files into <library>/assets before their rows
// exist; the clean-up below takes it exclusively and skips its work when it cannot. The kernel
// releases it when a process dies, however it dies.
class LibraryImportLock {
public:
    LibraryImportLock(const Library &lib, bool exclusive);
    ~LibraryImportLock();
    LibraryImportLock(const LibraryImportLock &) = delete;
    LibraryImportLock &operator=(const LibraryImportLock &) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Removes what an interrupted import of this library left behind: its temporary files (copies and
// half-written previews), the managed copies and previews its journal records name that no asset
// row claims, and the files in its staging folder (staged files and preview temporaries only
// when written before `stagedBefore`, when given: the moment the library opened, so what is
// written since is kept). Skipped while another process is importing
// into the library.
void cleanUpInterruptedImports(Library &lib, std::optional<std::filesystem::file_time_type> stagedBefore = std::nullopt);

// Called for each asset after its row is committed (folder auto-tags hook in here). Returns a
// handle for removeAssetImportedHook.
int onAssetImported(std::function<void(Library &, const std::string &assetId, const std::optional<std::string> &folderId)> fn);
void removeAssetImportedHook(int handle);

// What an asset's previews are made from: its custom thumbnail, else its own file (at its
// chosen video frame). Throws Failure when that lies outside where it may be read.
PreviewSource previewSourceOf(Library &lib, const Asset &asset);

// Rebuilds previews and the palette of a stored asset from its file, its custom thumbnail or
// its chosen video frame. Returns the palette; throws Failure when no preview can be made.
std::vector<AssetPaletteColor> rebuildAssetPreviews(Library &lib, const Asset &asset);

// The library-relative path previews of an asset are recorded under.
std::string storedThumbnailPath(const std::string &assetId);

} // namespace qe
