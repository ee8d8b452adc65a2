/*
 * Makes, lists, prunes, deletes and restores copies of a library's database, with a JSON index in
 * the backups folder as the list of them. The index is not cached: an operation reads it afresh
 * under g_mutex, changes it in memory and writes it back whole. A new point is copied into a
 * temporary file without the mutex, flushed, renamed to its final name and then listed. A restore
 * stages the point in another temporary file, where it is checked and migrated, before the live
 * database is written. A damaged index sends readIndex into rebuildIndex, which makes the list
 * again from the point files.
 */
#include "backup/recovery_points.h"

#include "core/failure.h"
#include "core/log.h"
#include "store/asset_store.h"
#include "store/database_file.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "core/util.h"
#include "store/time_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe::backup {

namespace {

constexpr const char *kIndexFile = "index.json";
// The leading dot keeps temporary files apart from points, whose names start with a hex digit:
// rebuildIndex passes them over and removeLeftovers finds them by prefix.
constexpr const char *kPartialPrefix = ".partial-";
constexpr const char *kRestorePrefix = ".restore-";
constexpr const char *kDefaultInterval = "off";

// Guards the index and the set of temporary files being written by this process.
std::mutex g_mutex;
std::set<std::string> g_inProgress;

struct Entry {
    RecoveryPoint point;
    // Used to order, prune and schedule points; an index entry without created_ms gets 0 and so
    // counts as very old.
    int64_t createdMillis = 0;
};

struct Index {
    std::string interval = kDefaultInterval;
    std::vector<Entry> entries;
};

// Only ids this module made are ever turned into file names.
bool isPointId(const std::string &id)
{
    if (id.size() != 36)
        return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        // Dashes separate groups of 8, 4, 4, 4 and 12 hex digits, 36 characters together.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

fs::path indexPath(const Library &lib)
{
    return backupsDir(lib) / kIndexFile;
}

fs::path pointFile(const Library &lib, const std::string &id)
{
    return backupsDir(lib) / (id + ".db");
}

Index rebuildIndex(const Library &lib);

// Called with g_mutex held. No index file means interval off and no points. A JSON error, whether
// broken syntax or a field of the wrong type, leads to rebuildIndex, which renames and writes
// files, so even a plain listing may change the folder.
Index readIndex(const Library &lib)
{
    Index index;
    const fs::path file = indexPath(lib);
    std::error_code ec;
    if (!fs::exists(file, ec))
        return index;
    try {
        const json j = json::parse(readFile(file));
        if (isValidInterval(j.value("auto_interval", std::string())))
            index.interval = j.at("auto_interval").get<std::string>();
        for (const auto &p : j.value("points", json::array())) {
            Entry e;
            e.point.id = p.at("id").get<std::string>();
            // Dropped without a message; the entry is gone from the file after the next
            // writeIndex.
            if (!isPointId(e.point.id))
                continue;
            e.point.label = p.value("label", std::string());
            e.point.createdAt = p.value("created_at", std::string());
            e.point.kind = p.value("kind", std::string(kManualKind));
            e.point.sizeBytes = p.value("size_bytes", int64_t(0));
            if (p.contains("description") && p["description"].is_string())
                e.point.description = p["description"].get<std::string>();
            e.createdMillis = p.value("created_ms", int64_t(0));
            index.entries.push_back(std::move(e));
        }
    } catch (const json::exception &) {
        // Kept aside for whoever wants to look at it; the list is made again from the points
        // on disk, so backups, automatic ones included, go on.
        return rebuildIndex(lib);
    }
    return index;
}

void writeIndex(const Library &lib, const Index &index)
{
    json points = json::array();
    for (const auto &e : index.entries) {
        json p = {{"id", e.point.id},
                  {"label", e.point.label},
                  {"created_at", e.point.createdAt},
                  {"created_ms", e.createdMillis},
                  {"kind", e.point.kind},
                  {"size_bytes", e.point.sizeBytes}};
        if (e.point.description)
            p["description"] = *e.point.description;
        points.push_back(std::move(p));
    }
    const json j = {{"version", 1}, {"auto_interval", index.interval}, {"points", std::move(points)}};
    // The indented form puts one space after the colon, which rebuildIndex relies on when it
    // searches damaged text for the interval; change both together. The replace handler
    // substitutes invalid UTF-8 in a label or description, where the default would throw.
    writeFileAtomically(indexPath(lib), j.dump(2, ' ', false, json::error_handler_t::replace));
}

void removeDatabaseFiles(const fs::path &file)
{
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(file.string() + "-wal", ec);
    fs::remove(file.string() + "-shm", ec);
}

// Temporary files a killed process left behind; those this process or a live one is writing
// stay. Called with g_mutex held.
void removeLeftovers(const Library &lib)
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(backupsDir(lib), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPartialPrefix, 0) != 0 && name.rfind(kRestorePrefix, 0) != 0)
            continue;
        // "-wal", "-shm" and "-journal" files go with their database file.
        std::string base = entry.path().string();
        // For example .partial-X.db-wal is reduced to .partial-X.db, the name that g_inProgress
        // holds and the lock sits on.
        for (const char *suffix : {"-wal", "-shm", "-journal"}) {
            const std::string s(suffix);
            if (base.size() > s.size() && base.compare(base.size() - s.size(), s.size(), s) == 0) {
                base.resize(base.size() - s.size());
                break;
            }
        }
        // Never opened here while this process uses it: closing a descriptor would drop the
        // database's own locks.
        if (g_inProgress.count(base))
            continue;
        bool inUse = false;
        const int fd = ::open(base.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // A refused lock means another process is still writing the file. When the database
            // file itself is gone, open fails and the stray side file is removed.
            inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
        }
        std::error_code removeEc;
        if (!inUse)
            fs::remove(entry.path(), removeEc);
    }
}

// Marks a temporary file as being written for as long as it lives: in this process by name,
// for other processes by an flock on the (empty) file, which the kernel drops when a process
// dies however it dies.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : m_path(std::move(path))
    {
        {
            std::lock_guard lock(g_mutex);
            // Registered before the file exists, so removeLeftovers in this process cannot meet it
            // unknown.
            g_inProgress.insert(m_path.string());
        }
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, because the calls in release may overwrite errno. release is called by
            // hand since no destructor runs for an object whose constructor throws.
            const int err = errno;
            release();
            throw systemFailure("Cannot write into the backups folder", err);
        }
    }
    ~TemporaryFile() { release(); }
    // Takes g_mutex, so a TemporaryFile must not be made or destroyed by a thread that holds it.
    // The files go before the descriptor is closed, so the lock lasts until they are removed.
    void release()
    {
        removeDatabaseFiles(m_path);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        std::lock_guard lock(g_mutex);
        g_inProgress.erase(m_path.string());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    const fs::path &path() const { return m_path; }

private:
    fs::path m_path;
    int m_fd = -1;
};

// VACUUM INTO leaves the flush to the caller.
void syncFile(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0)
            ::close(fd);
        throw systemFailure("Cannot write the recovery point", err);
    }
    ::close(fd);
}

void copyInto(const fs::path &target, const fs::path &libraryDb, const std::function<bool()> &keepGoing)
{
    // The target already exists as the empty file made by TemporaryFile; VACUUM INTO accepts an
    // existing file only when it is empty.
    vacuumDatabaseInto(libraryDb, target, "Cannot create the recovery point: ", keepGoing);
}

bool looksLikeDatabase(const fs::path &file)
{
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    // A file under 16 bytes fails the read and counts as no database.
    return in.read(head, sizeof head) && std::memcmp(head, kMagic, sizeof head) == 0;
}

// The library id a point file holds when it passes the integrity check.
std::optional<std::string> verifiedPointLibraryId(const fs::path &file)
{
    if (!looksLikeDatabase(file))
        return std::nullopt;
    return verifiedLibraryIdOf(file);
}

Index rebuildIndex(const Library &lib)
{
    const fs::path file = indexPath(lib);
    std::string damagedText;
    try {
        damagedText = readFile(file);
    } catch (const std::exception &) {
    }
    std::error_code ec;
    const fs::path aside = backupsDir(lib) / ("index.damaged-" + std::to_string(nowMillis()) + ".json");
    // Moved away before writeIndex puts a new file at the same path; the time in the name tells
    // several damaged ones apart.
    fs::rename(file, aside, ec);
    logWarning(lcBackup, "the list of recovery points was damaged; kept as ", aside.filename().string(), " and made again from the points");

    Index index;
    // The interval is kept when its entry can still be read.
    for (const char *interval : {"on_close", "hourly", "daily", "off"})
        if (damagedText.find(std::string("\"auto_interval\": \"") + interval + "\"") != std::string::npos) {
            index.interval = interval;
            break;
        }
    for (const auto &entry : fs::directory_iterator(backupsDir(lib), ec)) {
        const std::string name = entry.path().filename().string();
        // 36 characters of id and 3 of .db make 39; temporary files and the index fail this test.
        if (name.size() != 39 || name.substr(36) != ".db" || !isPointId(name.substr(0, 36)))
            continue;
        // A file that fails verification gives nullopt, which equals no id, so one test drops both
        // damaged files and those of other libraries.
        if (verifiedPointLibraryId(entry.path()) != lib.id())
            continue;
        std::error_code statEc;
        const auto written = fs::last_write_time(entry.path(), statEc);
        const int64_t ms = statEc ? nowMillis()
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::file_clock::to_sys(written).time_since_epoch())
                                        .count();
        Entry e;
        e.point.id = name.substr(0, 36);
        e.point.label = "Recovered Backup";
        e.point.createdAt = isoFromMillis(ms);
        // Never pruned as an automatic one could be: nobody knows any more who made it.
        e.point.kind = kManualKind;
        e.point.sizeBytes = int64_t(fs::file_size(entry.path(), statEc));
        e.createdMillis = ms;
        index.entries.push_back(std::move(e));
    }
    // Stored at once, so the next read finds a whole index and does not verify the points again.
    writeIndex(lib, index);
    return index;
}

// Opens the staged copy, proves it is a sound database of this library and migrates it.
std::unique_ptr<Database> openStaged(const Library &lib, const fs::path &staged)
{
    const std::string damaged = "The recovery point is damaged and cannot be restored";
    if (!looksLikeDatabase(staged))
        throw Failure(damaged);
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(staged, false);
        // The full check: a quick one passes damaged indexes, which would then fail the live
        // library after the restore.
        if (!passesIntegrityCheck(*db) || !searchIndexIntact(*db))
            throw Failure(damaged);
        const auto id = storedLibraryId(*db);
        if (!id)
            throw Failure(damaged);
        if (*id != lib.id())
            throw Failure("The recovery point belongs to another library");
    } catch (const Failure &e) {
        // Failures worded in this block start with "The recovery point" and pass unchanged; others
        // get the damaged text in front. A new message here needs the same start to be shown as
        // written.
        if (std::string(e.what()).rfind("The recovery point", 0) == 0)
            throw;
        throw Failure(damaged + ": " + e.what());
    }
    // Outside the try, so a failed migration is reported in its own words and not as damage.
    migrate(*db);
    // Index rows deleted from a point pass every check and would hide most of the library
    // from search: the index is made again from the restored content.
    rebuildSearchIndexIn(*db);
    return db;
}

void copyIntoLive(Library &lib, Database &staged, const RestoreSteps &steps)
{
    const CopyResult copied = copyDatabaseOver(staged, lib.folder() / Library::kDatabaseFile, steps.pagesPerStep, steps.afterStep);
    if (copied.outcome == CopyOutcome::Busy)
        throw Failure("The library is busy; the recovery point was not restored. Try again.");
    if (copied.outcome == CopyOutcome::Failed)
        throw Failure("Cannot restore the recovery point: " + copied.error);
}

} // namespace

fs::path backupsDir(const Library &lib)
{
    return lib.folder() / "backups";
}

bool isValidInterval(const std::string &interval)
{
    return interval == "off" || interval == "on_close" || interval == "hourly" || interval == "daily";
}

std::vector<RecoveryPoint> listRecoveryPoints(const Library &lib)
{
    std::lock_guard lock(g_mutex);
    Index index = readIndex(lib);
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [](const Entry &a, const Entry &b) { return a.createdMillis > b.createdMillis; });
    std::vector<RecoveryPoint> out;
    for (auto &e : index.entries)
        out.push_back(std::move(e.point));
    return out;
}

std::optional<int64_t> newestPointMillis(const Library &lib)
{
    std::lock_guard lock(g_mutex);
    std::optional<int64_t> newest;
    // The first entry serves as its own starting value, so an empty list gives nullopt, which
    // isDue treats as due, and not a time of 0.
    for (const auto &e : readIndex(lib).entries)
        newest = std::max(newest.value_or(e.createdMillis), e.createdMillis);
    return newest;
}

RecoveryPoint createRecoveryPoint(const Library &lib, const std::string &label, const std::optional<std::string> &description,
                                  const std::string &kind, const std::function<bool()> &keepGoing)
{
    const fs::path dir = backupsDir(lib);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        throw systemFailure("Cannot create the backups folder " + dir.string(), ec);
    {
        std::lock_guard lock(g_mutex);
        readIndex(lib); // a damaged index is reported before any work is done
        removeLeftovers(lib);
    }

    Entry entry;
    entry.point.id = uuidV4();
    entry.point.label = label;
    entry.createdMillis = nowMillis();
    entry.point.createdAt = nowIso();
    entry.point.kind = kind;
    entry.point.description = description;

    // Filled without g_mutex, so listing and other index work go on during a long copy. Declared
    // before the lock below and so destroyed after it is released; the destructor takes the same
    // mutex.
    TemporaryFile partial(dir / (kPartialPrefix + entry.point.id + ".db"));
    copyInto(partial.path(), lib.folder() / Library::kDatabaseFile, keepGoing);
    // Flushed before the rename, so the final name is not given to data still waiting to reach the
    // disk.
    syncFile(partial.path());
    entry.point.sizeBytes = int64_t(fs::file_size(partial.path()));

    std::lock_guard lock(g_mutex);
    // Read again, since points may have been added or deleted while the copy ran.
    Index index = readIndex(lib);
    const fs::path final = pointFile(lib, entry.point.id);
    fs::rename(partial.path(), final, ec);
    if (ec)
        throw systemFailure("Cannot store the recovery point", ec);
    index.entries.push_back(entry);

    std::vector<std::string> pruned;
    if (kind == kAutomaticKind) {
        std::vector<const Entry *> automatic;
        for (const auto &e : index.entries)
            if (e.point.kind == kAutomaticKind)
                automatic.push_back(&e);
        std::stable_sort(automatic.begin(), automatic.end(),
                         [](const Entry *a, const Entry *b) { return a->createdMillis > b->createdMillis; });
        // With 31 automatic points, only the one at index 30, the oldest, is removed. Ids are
        // copied out because erase_if moves entries, after which the pointers in automatic no
        // longer match.
        for (size_t i = kKeptAutomaticPoints; i < automatic.size(); ++i)
            pruned.push_back(automatic[i]->point.id);
        std::erase_if(index.entries, [&](const Entry &e) {
            return std::find(pruned.begin(), pruned.end(), e.point.id) != pruned.end();
        });
    }
    // If the index cannot be written, the new file is removed again. Pruned files are deleted only
    // after a successful write, so until then the old index still matches the disk.
    try {
        writeIndex(lib, index);
    } catch (...) {
        removeDatabaseFiles(final);
        throw;
    }
    for (const auto &id : pruned)
        removeDatabaseFiles(pointFile(lib, id));
    return entry.point;
}

void deleteRecoveryPoint(const Library &lib, const std::string &id)
{
    std::lock_guard lock(g_mutex);
    Index index = readIndex(lib);
    const auto it = std::find_if(index.entries.begin(), index.entries.end(), [&](const Entry &e) { return e.point.id == id; });
    if (it == index.entries.end())
        throw Failure("Recovery point not found: " + id);
    index.entries.erase(it);
    // The list first: a file left behind only costs space, a listed point without a file
    // would offer a restore that cannot work.
    writeIndex(lib, index);
    removeDatabaseFiles(pointFile(lib, id));
}

void restoreRecoveryPoint(Library &lib, const std::string &id, const RestoreSteps &steps)
{
    std::unique_lock lock(g_mutex);
    const Index index = readIndex(lib);
    const auto it = std::find_if(index.entries.begin(), index.entries.end(), [&](const Entry &e) { return e.point.id == id; });
    if (it == index.entries.end())
        throw Failure("Recovery point not found: " + id);
    const fs::path source = pointFile(lib, id);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        throw Failure("The file of the recovery point is missing: " + source.string());

    lock.unlock();
    // The mutex is let go here because the constructor takes it, and held again for the copy so
    // that a delete or prune in this process cannot remove the source midway. A point deleted in
    // the gap makes the copy fail with ec set.
    TemporaryFile staged(backupsDir(lib) / (kRestorePrefix + uuidV4() + ".db"));
    lock.lock();
    // The point itself is never opened, so checking and migrating cannot change it.
    fs::copy_file(source, staged.path(), fs::copy_options::overwrite_existing, ec);
    // Must come before the throw: lock was declared earlier than staged and outlives it, so
    // staged's destructor would wait for ever on a mutex this thread still held.
    lock.unlock();
    if (ec)
        throw systemFailure("Cannot copy the recovery point", ec);

    // Declared after staged, so the connection closes before its files are deleted. Checks and
    // migration finish before the write mutex is taken, so writers wait only for the final copy.
    auto db = openStaged(lib, staged.path());
    // Engine writers wait for the restore instead of running into a busy database.
    std::lock_guard writer(lib.db().writeMutex());
    copyIntoLive(lib, *db, steps);
}

void cleanUpLeftovers(const Library &lib)
{
    std::lock_guard lock(g_mutex);
    removeLeftovers(lib);
}

std::vector<std::string> findOrphans(Library &lib)
{
    std::vector<std::string> orphans;
    // Relative paths count from the library folder; a path whose state cannot be read counts as
    // missing too.
    for (const auto &managed : managedFiles(lib)) {
        fs::path file(managed.filePath);
        if (file.is_relative())
            file = lib.folder() / file;
        std::error_code ec;
        if (!fs::exists(file, ec))
            orphans.push_back(managed.assetId);
    }
    return orphans;
}

std::string autoInterval(const Library &lib)
{
    std::lock_guard lock(g_mutex);
    return readIndex(lib).interval;
}

void setAutoInterval(const Library &lib, const std::string &interval)
{
    // Refused here, because readIndex would silently turn an unknown value into off.
    if (!isValidInterval(interval))
        throw Failure("Unknown backup interval: " + interval + " (expected off, on_close, hourly or daily)");
    std::lock_guard lock(g_mutex);
    // Read and written under one lock, so a point stored by another thread is not lost from the
    // list.
    Index index = readIndex(lib);
    index.interval = interval;
    writeIndex(lib, index);
}

} // namespace qe::backup
