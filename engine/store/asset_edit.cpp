#include "store/asset_edit.h"
#include "store/library_keys.h"

#include "store/asset_store.h"
#include "store/batch_edit.h"
#include "store/rename_journal.h"
#include "store/folder_store.h"
#include "store/virtual_assets.h"
#include "core/failure.h"
#include "store/store_internal.h"
#include "core/util.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qe {

using namespace detail;

namespace {
constexpr size_t kMaxReactions = 3;

bool isHeart(const std::string &emoji)
{
    return emoji == "\u2764" || emoji == "\u2764\uFE0F";
}

void refreshReactionColumn(Database &db, int64_t seq)
{
    // The record's single reaction field mirrors the first reaction.
    db.prepare("UPDATE assets SET reaction = (SELECT emoji FROM asset_reactions WHERE asset_seq = ? ORDER BY position "
               "LIMIT 1) WHERE seq = ?")
        .bind(1, seq)
        .bind(2, seq)
        .run();
}

void checkFileName(const std::string &name)
{
    if (trimmed(name).empty())
        throw Failure("A file name cannot be empty");
    if (name == "." || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw Failure("Invalid file name: " + name);
    if (name.size() > 255)
        throw Failure("The file name is too long");
}
} // namespace

void setAssetText(Library &lib, const std::string &id, AssetTextField field, const std::optional<std::string> &value)
{
    if (field == AssetTextField::Links && value) {
        const auto parsed = nlohmann::json::parse(*value, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array())
            throw Failure("Links must be a JSON array");
    }
    const char *sql = nullptr;
    switch (field) {
    case AssetTextField::Title:
        sql = "UPDATE assets SET title = ? WHERE seq = ?";
        break;
    case AssetTextField::Notes:
        sql = "UPDATE assets SET notes = ? WHERE seq = ?";
        break;
    case AssetTextField::AiPrompt:
        sql = "UPDATE assets SET ai_prompt = ? WHERE seq = ?";
        break;
    case AssetTextField::Description:
        sql = "UPDATE assets SET description = ? WHERE seq = ?";
        break;
    case AssetTextField::Links:
        sql = "UPDATE assets SET links = ? WHERE seq = ?";
        break;
    }
    lib.db().transaction([&] {
        const int64_t seq = requireVisibleAssetSeq(lib, id);
        lib.db().prepare(sql).bind(1, value).bind(2, seq).run();
        reindexAssets(lib, {seq});
    });
}

void setAssetRating(Library &lib, const std::vector<std::string> &ids, const std::optional<uint8_t> &rating)
{
    if (rating && (*rating < 1 || *rating > 5))
        throw Failure("A rating must be between 1 and 5");
    lib.db().transaction([&] {
        const auto seqs = requireVisibleAssetSeqs(lib, ids);
        auto st = lib.db().prepare("UPDATE assets SET rating = ? WHERE seq = ?");
        for (const int64_t seq : seqs) {
            if (rating)
                st.bind(1, int64_t(*rating));
            else
                st.bindNull(1);
            st.bind(2, seq);
            st.run();
        }
        reindexAssets(lib, seqs);
    });
}

void setAssetFavorite(Library &lib, const std::string &id, bool favorite)
{
    lib.db().transaction([&] {
        const int64_t seq = requireVisibleAssetSeq(lib, id);
        lib.db().prepare("UPDATE assets SET is_favorite = ? WHERE seq = ?").bind(1, favorite).bind(2, seq).run();
    });
}

AssetSocialMetadata assetSocialMetadata(Library &lib, const std::string &id)
{
    const int64_t seq = requireVisibleAssetSeq(lib, id);
    AssetSocialMetadata out;
    auto q = lib.db().prepare("SELECT is_favorite FROM assets WHERE seq = ?");
    q.bind(1, seq);
    q.step();
    out.isFavorite = q.int64(0) != 0;
    auto r = lib.db().prepare("SELECT emoji FROM asset_reactions WHERE asset_seq = ? ORDER BY position");
    r.bind(1, seq);
    while (r.step())
        out.reactions.push_back(r.text(0));
    return out;
}

void addAssetReaction(Library &lib, const std::string &id, const std::string &rawEmoji)
{
    const std::string emoji = trimmed(rawEmoji);
    if (emoji.empty())
        throw Failure("A reaction cannot be empty");
    if (isHeart(emoji)) {
        setAssetFavorite(lib, id, true);
        return;
    }
    lib.db().transaction([&] {
        auto &db = lib.db();
        const int64_t seq = requireVisibleAssetSeq(lib, id);
        auto q = db.prepare("SELECT count(*), coalesce(max(position), -1), "
                            "coalesce(sum(emoji = ?), 0) FROM asset_reactions WHERE asset_seq = ?");
        q.bind(1, emoji).bind(2, seq);
        q.step();
        const int64_t count = q.int64(0), last = q.int64(1), already = q.int64(2);
        q.reset();
        if (already)
            return;
        if (size_t(count) >= kMaxReactions)
            throw Failure("An asset can have at most 3 reactions");
        db.prepare("INSERT INTO asset_reactions (asset_seq, emoji, position) VALUES (?, ?, ?)")
            .bind(1, seq)
            .bind(2, emoji)
            .bind(3, last + 1)
            .run();
        refreshReactionColumn(db, seq);
        reindexAssets(lib, {seq});
    });
}

void removeAssetReaction(Library &lib, const std::string &id, const std::string &rawEmoji)
{
    const std::string emoji = trimmed(rawEmoji);
    if (isHeart(emoji)) {
        setAssetFavorite(lib, id, false);
        return;
    }
    lib.db().transaction([&] {
        const int64_t seq = requireVisibleAssetSeq(lib, id);
        lib.db().prepare("DELETE FROM asset_reactions WHERE asset_seq = ? AND emoji = ?").bind(1, seq).bind(2, emoji).run();
        refreshReactionColumn(lib.db(), seq);
        reindexAssets(lib, {seq});
    });
}

void renameAssetFile(Library &lib, const std::string &id, const std::string &newName)
{
    checkFileName(newName);
    // The ending alone says a file is sealed: a plain file may not take it.
    if (qrx::isEncryptedPath(newName))
        throw Failure("A file name cannot end in " + std::string(qrx::kExtension) + ", the ending of encrypted files",
                      EngineErrorCode::encryptedFileEnding);
    const auto asset = findAssetById(lib, id);
    if (!asset)
        throw Failure("Asset not found: " + id);
    if (asset->filename == newName)
        return;
    if (isVirtualAssetPath(asset->filePath)) { // no file to rename (a board's item)
        AssetFileUpdate update;
        update.filename = newName;
        updateAssetFile(lib, id, update);
        return;
    }
    const fs::path current(absoluteAssetPath(lib, *asset));
    // A sealed file keeps its ending under the new name; the name shown is the one given.
    const bool sealed = qrx::isEncryptedPath(asset->filePath);
    const std::string stored = sealed ? newName + qrx::kExtension : newName;
    const fs::path target = current.parent_path() / stored;
    std::error_code ec;
    if (!fs::exists(current, ec))
        throw Failure("The file of this asset is missing: " + current.string());
    auto taken = [&](const fs::path &p) { return p != current && fs::exists(p, ec); };
    // In the library's own folder a file and its sealed twin ("x" and "x.qrx") stand for one
    // asset caught half way through sealing, and the opening's tidy-up removes one of them:
    // neither name may belong to another asset.
    const bool managedFolder = isInside(lib.assetsDir(), current);
    if (taken(target) || (managedFolder && taken(current.parent_path() / (sealed ? newName : newName + qrx::kExtension))))
        throw Failure("A file named " + newName + " already exists there", EngineErrorCode::fileNameTaken);
    AssetFileUpdate update;
    update.filename = newName;
    if (asset->isManaged && pathFromText(asset->filePath).is_relative())
        update.filePath = pathToText(pathFromText(asset->filePath).parent_path() / stored);
    else
        update.filePath = pathToText(target);
    // Journaled as a batch rename is, so a process that dies between the move and the row leaves
    // the next opening to put the file back.
    RenameJournalEntry entry;
    entry.seq = requireAssetSeq(lib, id);
    entry.from = current;
    entry.temp = current.parent_path() / ("." + uuidV4() + "-0.rename.tmp");
    entry.to = target;
    entry.newStoredPath = *update.filePath;
    const auto inode = fileIdentity(current);
    if (!inode)
        throw Failure("The file of this asset is missing: " + current.string());
    entry.inode = *inode;
    RenameJournal journal(lib, {entry});
    reachedBatchRenameStep(BatchRenameStep::journalWritten, 0);
    // Never over a file that came since the check.
    if (!moveNoReplace(current, target)) {
        const std::error_code why(errno, std::generic_category());
        journal.discard();
        if (why == std::errc::file_exists)
            throw Failure("A file named " + newName + " already exists there", EngineErrorCode::fileNameTaken);
        throw systemFailure("Cannot rename the file", why);
    }
    try {
        reachedBatchRenameStep(BatchRenameStep::movedIntoPlace, 0);
        updateAssetFile(lib, id, update);
    } catch (...) {
        if (putBackRenamedFiles({entry}))
            journal.discard();
        throw;
    }
    reachedBatchRenameStep(BatchRenameStep::committed, 0);
    journal.discard();
}

void moveAssetToManaged(Library &lib, const std::string &id)
{
    const auto asset = findAssetById(lib, id);
    if (!asset)
        throw Failure("Asset not found: " + id);
    if (asset->isManaged)
        return;
    // The stored text names the file's own bytes, which are not always UTF-8.
    const fs::path source = pathFromText(asset->filePath);
    const std::string shown = pathToText(source);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        throw Failure("The file of this asset is missing: " + shown, EngineErrorCode::pathNotFound);
    std::string name = source.filename().string();
    // The sealed ending alone tells readers a file is encrypted; this one is plain.
    if (qrx::isEncryptedPath(name))
        name.resize(name.size() - std::string_view(qrx::kExtension).size());
    if (name.empty())
        name = "file";
    checkFileName(name);
    const fs::path relative = fs::path("assets") / id / name;
    const fs::path target = lib.folder() / relative;
    if (!isInside(lib.assetsDir(), target))
        throw Failure("Invalid asset id: " + id);
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw systemFailure("Cannot create " + target.parent_path().string(), ec);
    const fs::path temp = target.parent_path() / ("." + name + "." + uuidV4() + ".tmp");
    fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec);
    if (ec || fs::file_size(temp, ec) != fs::file_size(source)) {
        fs::remove(temp, ec);
        throw Failure("Cannot copy " + shown + " into the library");
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw systemFailure("Cannot copy " + shown + " into the library", ec);
    }
    AssetFileUpdate update;
    update.filePath = pathToText(relative);
    update.isManaged = true;
    update.isMissing = false;
    try {
        updateAssetFile(lib, id, update);
    } catch (...) {
        fs::remove(target, ec);
        throw;
    }
    // The library holds the file now; the original goes last.
    fs::remove(source, ec);
}

void trashAssets(Library &lib, const std::vector<std::string> &ids)
{
    lib.db().transaction([&] {
        const auto seqs = requireVisibleAssetSeqs(lib, ids);
        // A trashed file that stays encrypted would end up outside every encrypting folder.
        for (const auto &m : managedMembersByIds(lib, ids))
            if (qrx::isEncryptedPath(m.filePath))
                throw Failure("Decrypt encrypted items before moving them to the Trash");
        auto st = lib.db().prepare("UPDATE assets SET deleted_at = ? WHERE seq = ? AND deleted_at IS NULL");
        const std::string now = nowIso();
        for (const int64_t seq : seqs) {
            st.bind(1, now).bind(2, seq);
            st.run();
        }
    });
}

void restoreAssets(Library &lib, const std::vector<std::string> &ids)
{
    lib.db().transaction([&] {
        const auto seqs = requireVisibleAssetSeqs(lib, ids);
        lib.db()
            .prepare("UPDATE assets SET deleted_at = NULL WHERE seq IN (SELECT value FROM json_each(?))")
            .bind(1, jsonIntList(seqs))
            .run();
    });
}

namespace {
// Trashed assets outside locked folders: what the trash shows and what its actions touch.
std::vector<int64_t> visibleTrashedSeqs(Library &lib)
{
    Sql q("SELECT a.seq FROM assets a WHERE a.deleted_at IS NOT NULL");
    appendVisibility(q, lib);
    std::vector<int64_t> seqs;
    auto st = q.prepare(lib.db());
    while (st.step())
        seqs.push_back(st.int64(0));
    return seqs;
}
} // namespace

void restoreAllAssets(Library &lib)
{
    lib.db().transaction([&] {
        lib.db()
            .prepare("UPDATE assets SET deleted_at = NULL WHERE seq IN (SELECT value FROM json_each(?))")
            .bind(1, jsonIntList(visibleTrashedSeqs(lib)))
            .run();
    });
}

void wipeTrash(Library &lib)
{
    deleteAssetsForGood(lib, visibleTrashedSeqs(lib));
}

std::vector<RestoreConflict> restoreConflicts(Library &lib, const std::vector<std::string> &ids)
{
    std::vector<RestoreConflict> out;
    for (const auto &id : ids) {
        auto trashed = findAssetById(lib, id);
        if (!trashed || !trashed->deletedAt || trashed->fileHash.empty())
            continue;
        auto active = findAssetsByHash(lib, trashed->fileHash, false);
        // A conflicting asset of a locked folder is not named.
        std::vector<std::string> activeIds;
        for (const auto &a : active)
            activeIds.push_back(a.id);
        const auto hidden = hiddenAssetIds(lib, activeIds);
        std::erase_if(active, [&](const Asset &a) { return hidden.count(a.id) != 0; });
        if (active.empty())
            continue;
        out.push_back(RestoreConflict{std::move(*trashed), std::move(active.front())});
    }
    return out;
}

void deleteAssets(Library &lib, const std::vector<std::string> &ids)
{
    deleteAssetsForGood(lib, requireVisibleAssetSeqs(lib, ids));
}

void markAssetOpened(Library &lib, const std::string &id)
{
    lib.db().transaction([&] {
        const int64_t seq = requireVisibleAssetSeq(lib, id);
        lib.db()
            .prepare("INSERT INTO recent_views (asset_seq, opened_at, view_order) "
                     "VALUES (?, ?, (SELECT coalesce(max(view_order), 0) + 1 FROM recent_views)) "
                     "ON CONFLICT (asset_seq) DO UPDATE SET opened_at = excluded.opened_at, view_order = excluded.view_order")
            .bind(1, seq)
            .bind(2, nowIso())
            .run();
    });
}

void clearRecentlyViewed(Library &lib)
{
    lib.db().transaction([&] { lib.db().exec("DELETE FROM recent_views"); });
}

namespace {
// Sets each asset's missing flag as found, in one transaction; a flag already so (another write
// came first) is left alone, so only what changed is written.
void writeMissingFlags(Library &lib, const std::vector<std::pair<int64_t, bool>> &changes)
{
    if (changes.empty())
        return;
    lib.db().transaction([&] {
        auto st = lib.db().prepare("UPDATE assets SET is_missing = ?1 WHERE seq = ?2 AND is_missing <> ?1");
        for (const auto &[seq, gone] : changes) {
            st.bind(1, gone).bind(2, seq);
            st.run();
        }
    });
}
} // namespace

std::vector<std::string> verifyReferencedFiles(Library &lib)
{
    // Read in batches along the index of referenced assets, each on a reader, so the reading
    // holds neither much memory nor one snapshot for long; the flags that changed are written
    // at the end in one transaction (one commit, however many files came or went), and a start
    // with nothing changed writes nothing.
    constexpr int64_t kBatch = 2000;
    std::vector<std::string> missing;
    std::vector<std::pair<int64_t, bool>> changes;
    int64_t after = 0;
    for (;;) {
        std::vector<std::tuple<int64_t, std::string, std::string, bool>> rows;
        {
            ReadScope read(lib.db());
            auto q = lib.db().prepare("SELECT seq, id, file_path, is_missing FROM assets INDEXED BY assets_referenced "
                                      "WHERE is_managed = 0 AND deleted_at IS NULL AND seq > ? ORDER BY seq LIMIT ?");
            q.bind(1, after).bind(2, kBatch);
            while (q.step())
                rows.emplace_back(q.int64(0), q.text(1), q.text(2), q.int64(3) != 0);
        }
        if (rows.empty())
            break;
        after = std::get<0>(rows.back());
        std::vector<std::string> ids;
        ids.reserve(rows.size());
        for (const auto &row : rows)
            ids.push_back(std::get<1>(row));
        const auto hidden = hiddenAssetIds(lib, ids);
        for (const auto &[seq, id, path, wasMissing] : rows) {
            std::error_code ec;
            const bool gone = !fs::exists(pathFromText(path), ec);
            if (gone && !hidden.count(id))
                missing.push_back(id);
            if (gone != wasMissing)
                changes.emplace_back(seq, gone);
        }
        if (int64_t(rows.size()) < kBatch)
            break;
    }
    writeMissingFlags(lib, changes);
    return missing;
}

void refreshMissingFlags(Library &lib)
{
    std::vector<std::pair<int64_t, bool>> changes;
    {
        auto q = lib.db().prepare("SELECT seq, file_path, is_managed, is_missing FROM assets WHERE file_path NOT LIKE 'quonta://%'");
        while (q.step()) {
            fs::path file = pathFromText(q.text(1));
            if (q.int64(2) != 0 && file.is_relative())
                file = lib.folder() / file;
            std::error_code ec;
            const bool gone = !fs::exists(file, ec);
            if (gone != (q.int64(3) != 0))
                changes.emplace_back(q.int64(0), gone);
        }
    }
    writeMissingFlags(lib, changes);
}

} // namespace qe
