// One import of a list of files, from the destination's checks to the summary.
#include "import/importer.h"
#include "import/asset_encryption.h"
#include "store/library_keys.h"

#include "core/failure.h"
#include "core/log.h"
#include "core/utf8.h"
#include "core/util.h"
#include "import/duplicate_search.h"
#include "import/import_items.h"
#include "import/import_paths.h"
#include "import/parallel.h"
#include "media/content_hash.h"
#include "store/folder_store.h"
#include "store/similar_assets.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace qe {

using namespace import_items;

namespace {

DuplicateCandidate candidateOf(const DuplicateMatch &m)
{
    return {m.assetId, double(m.confidence), m.signals};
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

// The folder the files go into, checked before anything is written: it exists, it does not keep
// its files encrypted (a managed copy would leave them readable), and a locked one takes its
// password.
struct Destination {
    std::optional<std::string> folderId;
    // Set when the folder keeps its files encrypted: managed copies are sealed on their way in.
    std::optional<Sealing> sealing;
    bool encrypting = false;
};

Destination checkDestination(Library &lib, const ImportRequest &request)
{
    Destination d;
    d.folderId = request.folderId;
    if (d.folderId && d.folderId->empty())
        d.folderId.reset();
    if (!d.folderId)
        return d;
    const FolderProtection folder = folderProtection(lib, *d.folderId);
    if (!folder.exists)
        throw Failure("Folder not found: " + *d.folderId);
    // A locked folder takes new assets only with its password.
    const auto hidden = hiddenFolderIds(lib);
    if (std::find(hidden.begin(), hidden.end(), *d.folderId) != hidden.end()) {
        if (!request.folderPassword || request.folderPassword->empty())
            throw Failure("The folder is locked: enter its password to import into it", EngineErrorCode::folderLocked);
        const auto attempt = FolderSessions::instance().tryPassword(lib, *d.folderId, *request.folderPassword, false);
        if (attempt == FolderSessions::Attempt::Blocked)
            throw Failure("Too many wrong passwords; wait a moment and try again", EngineErrorCode::tooManyAttempts);
        if (attempt != FolderSessions::Attempt::Accepted)
            throw Failure("The password of the locked folder is not correct", EngineErrorCode::wrongPassword);
    }
    // A folder that keeps its files encrypted takes copies sealed with the key, which the
    // password opens or an unlock holds; without either nothing is written.
    if (request.mode == ImportMode::managed) {
        d.sealing = sealingFor(lib, {*d.folderId}, request.folderPassword);
        d.encrypting = d.sealing.has_value();
    } else {
        // References stay as they are (the folder locks them in the interface only); a staged
        // file, which always moves in, still needs the key.
        d.encrypting = encryptingFolderLevels(lib).count(*d.folderId) != 0;
        if (d.encrypting) {
            try {
                d.sealing = sealingFor(lib, {*d.folderId}, request.folderPassword);
            } catch (const Failure &) {
            }
        }
    }
    return d;
}

// One import: every file through the pipeline on the background threads (resolve, hash,
// duplicate check, copy, row), each reported as an item as it finishes, then the summary.
class ImportRun {
public:
    ImportRun(Library &lib, const ImportRequest &request, const ImportEmitter &emit)
        : m_lib(lib), m_request(request), m_emit(emit), m_destination(checkDestination(lib, request)), m_lock(lib, false),
          m_total(request.paths.size()), m_outcomes(m_total),
          m_policy(request.allowDuplicates ? DuplicatePolicy{} : readDuplicatePolicy(lib))
    {
    }

    std::vector<Asset> execute()
    {
        post(progressItem(m_lib, 0.0, "Importing " + std::to_string(m_total) + (m_total == 1 ? " file" : " files"), "importing"));
        parallelForInBackground(m_total, [&](size_t i) { importOne(i); });
        return summarize();
    }

private:
    // What one file has made so far, removed again if it goes no further.
    struct Attempt {
        fs::path written;
        std::string assetId;
        ContentClaim claim;
        std::shared_ptr<InFlightImport> previewJournal;
    };

    bool cancelled() const { return m_running.cancelled(); }

    void post(const ImportStreamItem &item)
    {
        if (m_emit)
            m_emit(item);
    }

    void finish(size_t i, const ImportStreamItem &item)
    {
        std::lock_guard guard(m_emitMutex);
        if (m_emit)
            m_emit(item);
        ++m_finished;
        post(progressItem(m_lib, double(m_finished) / double(m_total), fileLabel(m_request.paths[i]), "importing"));
    }

    // Names only the stored copies the caller may see: one in a locked folder stays unnamed,
    // though a file of identical content is still refused.
    std::vector<DuplicateMatch> visible(std::vector<DuplicateMatch> matches)
    {
        if (matches.empty())
            return matches;
        std::vector<std::string> ids;
        for (const auto &m : matches)
            ids.push_back(m.assetId);
        const auto hidden = hiddenAssetIds(m_lib, ids);
        std::erase_if(matches, [&](const DuplicateMatch &m) { return hidden.count(m.assetId) != 0; });
        if (matches.size() > kMaxDuplicateMatches)
            matches.resize(kMaxDuplicateMatches);
        return matches;
    }

    void reportDuplicate(size_t i, const std::vector<DuplicateMatch> &matches, const std::string &hash)
    {
        ImportStreamItem_DuplicateDetected dup;
        dup.library_id = m_lib.id();
        dup.existing_asset_id = matches.empty() ? std::string() : matches.front().assetId;
        dup.new_file_path = toValidUtf8(m_request.paths[i]);
        dup.file_hash = hash;
        for (const auto &m : matches)
            dup.duplicate_candidates.push_back(candidateOf(m));
        if (m_destination.folderId)
            dup.requested_folder_ids.push_back(*m_destination.folderId);
        m_outcomes[i].kind = Outcome::Duplicate;
        finish(i, {std::move(dup)});
    }

    // A search that fails (a damaged preview, a busy database) leaves the file unquestioned
    // rather than unimported: identical content is still refused by the insert.
    std::vector<DuplicateMatch> lookAlikes(const IncomingFile &incoming)
    {
        try {
            return visible(possibleDuplicates(m_lib, incoming, m_policy, 4 * kMaxDuplicateMatches));
        } catch (const std::exception &e) {
            logWarning(lcImport, "duplicate search failed: ", e.what());
            return std::vector<DuplicateMatch>();
        }
    }

    // Identical content: every visible asset holding it, then, as deep as the settings ask,
    // the look-alikes (judged by the stored look of the identical copy, which is the file's own).
    std::vector<DuplicateMatch> identicalMatches(const std::vector<std::string> &ids, IncomingFile &incoming)
    {
        std::vector<DuplicateMatch> matches;
        for (const auto &id : ids)
            if (auto a = findAssetRecord(m_lib, id)) {
                matches.push_back(identicalMatch(*a, incoming));
                if (!incoming.fingerprint)
                    incoming.fingerprint = assetFingerprint(m_lib, id);
                if (incoming.palette.empty())
                    incoming.palette = assetPalette(m_lib, id);
            }
        matches = visible(std::move(matches));
        for (auto &m : lookAlikes(incoming))
            if (matches.size() < kMaxDuplicateMatches)
                matches.push_back(std::move(m));
        return matches;
    }

    // For an import that refuses duplicates, before anything is copied: true when the file was
    // reported as a duplicate. Claims the content first, so a second file of it waits for this one.
    bool reportedBeforeCopy(size_t i, const fs::path &source, IncomingFile &incoming, PreparedContent &prepared, Attempt &attempt)
    {
        const std::string claimKey = m_lib.id() + ":" + incoming.hash;
        if (!contentClaims().claim(claimKey, [&] { return cancelled(); }))
            throw Failure("Import cancelled");
        attempt.claim.key = claimKey;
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
            ReadScope read(m_lib.db());
            existing = findAssetIdsByHash(m_lib, incoming.hash);
        }
        if (!existing.empty()) {
            reportDuplicate(i, identicalMatches(existing, incoming), incoming.hash);
            return true;
        }
        if (m_policy.depth == DuplicateDepth::fast || !incoming.facts)
            return false;
        if (m_policy.depth == DuplicateDepth::deep && mayHavePreview(incoming.facts->mimeType)) {
            // The look of the file comes from its own small preview, made now and kept when the
            // file is imported; recorded first, so a crash meanwhile leaves no previews behind
            // for good.
            attempt.previewJournal = std::make_shared<InFlightImport>(m_lib, attempt.assetId, "");
            try {
                uint64_t fingerprint = 0;
                makePreviews({source, incoming.facts->mimeType, std::nullopt}, m_lib.folder(), attempt.assetId,
                             &prepared.palette, &fingerprint);
                prepared.previewsMade = true;
                prepared.fingerprint = fingerprint;
                incoming.fingerprint = fingerprint;
                incoming.palette = prepared.palette;
            } catch (const std::exception &e) {
                logWarning(lcImport, "no preview for ", fileLabel(m_request.paths[i]), ": ", e.what());
            }
        }
        auto matches = lookAlikes(incoming);
        if (matches.empty())
            return false;
        if (prepared.previewsMade && isSafeAssetId(attempt.assetId))
            removePreviews(m_lib.folder(), attempt.assetId);
        reportDuplicate(i, matches, incoming.hash);
        return true;
    }

    void importOne(size_t i)
    {
        Outcome &out = m_outcomes[i];
        const std::string &raw = m_request.paths[i];
        if (cancelled()) {
            out.kind = Outcome::Cancelled;
            return;
        }
        Attempt attempt;
        try {
            const fs::path source = resolveImportSource(raw, m_lib.folder(), m_lib.stagingDir());
            const bool staged = isStagedFile(m_lib, source);
            if (staged && m_destination.encrypting && !m_destination.sealing)
                throw Failure("This folder keeps its files encrypted: unlock it with the library password first", EngineErrorCode::folderLocked);
            IncomingFile incoming;
            incoming.hash = sha256File(source);
            incoming.filename = source.filename().string();
            incoming.folderId = m_destination.folderId;
            attempt.assetId = uuidV4();
            PreparedContent prepared;
            if (!m_request.allowDuplicates && reportedBeforeCopy(i, source, incoming, prepared, attempt))
                return;
            ImportedFile file = importFileContent(m_lib, source, incoming.hash, attempt.assetId, m_request.mode,
                                                  [&] { return cancelled(); }, &prepared,
                                                  m_destination.sealing ? &*m_destination.sealing : nullptr);
            attempt.written = file.written;
            if (m_destination.folderId)
                file.row.folderIds.push_back(*m_destination.folderId);
            file.row.refuseDuplicate = !m_request.allowDuplicates;
            if (cancelled())
                throw Failure("Import cancelled");
            try {
                insertAsset(m_lib, file.row);
            } catch (const DuplicateAsset &d) {
                // Another process stored the same content first.
                if (staged && !m_destination.sealing && !attempt.written.empty()) {
                    // The staged file was moved in; it goes back for the caller's answer.
                    std::error_code ec;
                    fs::rename(attempt.written, source, ec);
                }
                discardImportedFile(m_lib, file);
                attempt.written.clear();
                reportDuplicate(i, identicalMatches(d.existingIds, incoming), incoming.hash);
                return;
            }
            attempt.written.clear();
            if (staged && m_destination.sealing) {
                // Its sealed copy is in: the temporary one in clear goes now.
                std::error_code ec;
                fs::remove(source, ec);
            }
            ImportStreamItem importedItem;
            out.asset = announceImportedAsset(m_lib, attempt.assetId, m_destination.folderId, raw,
                                              [&](const ImportStreamItem &item) { importedItem = item; });
            out.kind = Outcome::Imported;
            finish(i, importedItem);
        } catch (const std::exception &e) {
            std::error_code ec;
            if (!attempt.written.empty())
                fs::remove(attempt.written, ec);
            if (!attempt.assetId.empty() && isSafeAssetId(attempt.assetId))
                removePreviews(m_lib.folder(), attempt.assetId);
            if (cancelled()) {
                out.kind = Outcome::Cancelled;
                return;
            }
            out.kind = Outcome::Failed;
            out.error = displayName(e.what());
            finish(i, {ImportStreamItem_ImportError{m_lib.id(), toValidUtf8(raw), toValidUtf8(fileLabel(raw) + ": " + e.what()), failureCodeOf(e)}});
        }
    }

    std::vector<Asset> summarize()
    {
        std::vector<Asset> imported;
        size_t failures = 0, duplicates = 0;
        std::string firstError;
        for (auto &o : m_outcomes) {
            if (o.kind == Outcome::Imported) {
                imported.push_back(std::move(o.asset));
            } else if (o.kind == Outcome::Duplicate) {
                ++duplicates;
            } else if (o.kind == Outcome::Failed) {
                if (firstError.empty())
                    firstError = o.error;
                ++failures;
            }
        }
        const std::string total = std::to_string(m_total);
        if (cancelled()) {
            post(progressItem(m_lib, 1.0, "Import cancelled after " + std::to_string(imported.size()) + " of " + total + " files",
                              "cancelled"));
            return imported;
        }
        if (failures > 0 && imported.empty() && duplicates == 0)
            throw Failure(m_total == 1 ? firstError : "None of the " + total + " files could be imported: " + firstError);
        std::string summary = "Imported " + std::to_string(imported.size()) + " of " + total + " files";
        if (duplicates)
            summary += ", " + std::to_string(duplicates) + " duplicate" + (duplicates == 1 ? "" : "s");
        if (failures)
            summary += ", " + std::to_string(failures) + " failed (" + firstError + ")";
        post(progressItem(m_lib, 1.0, summary, "done"));
        return imported;
    }

    Library &m_lib;
    const ImportRequest &m_request;
    const ImportEmitter &m_emit;
    const Destination m_destination;
    RunningImport m_running;
    LibraryImportLock m_lock;
    const size_t m_total;
    std::mutex m_emitMutex;
    size_t m_finished = 0;
    std::vector<Outcome> m_outcomes;
    const DuplicatePolicy m_policy;
};

} // namespace

std::vector<Asset> runImport(const std::shared_ptr<Library> &libPtr, const ImportRequest &request, const ImportEmitter &emit)
{
    if (!libPtr)
        throw Failure("Database not initialized", EngineErrorCode::libraryNotReady);
    ImportRun run(*libPtr, request, emit);
    return run.execute();
}

} // namespace qe
