#include "store/database_file.h"

#include "core/failure.h"
#include "store/database.h"

#include <algorithm>
#include <cctype>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace qe {

namespace {

constexpr int kBusyTimeoutMs = 10000;
// How many virtual machine steps of a copy run between two checks of whether to go on. The copy
// runs one statement per table and index, each counted afresh, so the interval must be short
// for a small table to be checked at all; a check costs a few nanoseconds.
constexpr int kProgressSteps = 100;

// A plain read-write connection of its own.
class FileConnection {
public:
    explicit FileConnection(const fs::path &file)
    {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            const std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw Failure("Cannot open the library database: " + msg);
        }
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    ~FileConnection() { sqlite3_close_v2(m_db); }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;
    sqlite3 *handle() const { return m_db; }
    std::string error() const { return sqlite3_errmsg(m_db); }

private:
    sqlite3 *m_db = nullptr;
};

bool integrityOk(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        const auto *text = sqlite3_column_text(stmt, 0);
        ok = text && std::string(reinterpret_cast<const char *>(text)) == "ok";
    }
    sqlite3_finalize(stmt);
    return ok;
}

// The library id in the meta table of `db`; SQLite's result code of the read in `rc`.
std::optional<std::string> readLibraryId(sqlite3 *db, int &rc)
{
    sqlite3_stmt *stmt = nullptr;
    std::optional<std::string> id;
    rc = sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'library_id'", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_TEXT)
            id = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return id;
}

// A progress handler that stops the statement once the steady clock passes `*deadline`.
int pastDeadline(void *deadline)
{
    return std::chrono::steady_clock::now() > *static_cast<std::chrono::steady_clock::time_point *>(deadline) ? 1 : 0;
}

// Library ids are UUIDs; anything far from that is not ours.
bool plausibleLibraryId(const std::string &id)
{
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

} // namespace

void vacuumDatabaseInto(const fs::path &source, const fs::path &target, const std::string &failurePrefix,
                        const std::function<bool()> &keepGoing)
{
    FileConnection from(source);
    if (keepGoing) {
        sqlite3_progress_handler(
            from.handle(), kProgressSteps,
            [](void *check) { return (*static_cast<const std::function<bool()> *>(check))() ? 0 : 1; },
            const_cast<std::function<bool()> *>(&keepGoing));
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(from.handle(), "VACUUM INTO ?1", -1, &stmt, nullptr) != SQLITE_OK)
        throw Failure(failurePrefix + from.error());
    const std::string name = target.string();
    sqlite3_bind_text(stmt, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw Failure(failurePrefix + from.error());
}

bool passesIntegrityCheck(Database &db)
{
    return integrityOk(db.handle());
}

bool searchIndexIntact(Database &db)
{
    // Each search index checks its own structures against its content; one a library lacks
    // (an older schema) is not broken.
    for (const std::string table : {"asset_search", "asset_search_names", "asset_search_folders"}) {
        char *error = nullptr;
        const std::string check = "INSERT INTO " + table + " (" + table + ") VALUES ('integrity-check')";
        const int rc = sqlite3_exec(db.handle(), check.c_str(), nullptr, nullptr, &error);
        sqlite3_free(error);
        if (rc == SQLITE_OK)
            continue;
        if (rc != SQLITE_ERROR)
            return false;
        auto present = db.prepare("SELECT 1 FROM sqlite_master WHERE name = ?");
        present.bind(1, table);
        if (present.step())
            return false;
    }
    return true;
}

std::optional<std::string> verifiedLibraryIdOf(const fs::path &file)
{
    std::string uri = "file:";
    static const char *hex = "0123456789ABCDEF";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            uri += char(c);
        else
            uri += {'%', hex[c >> 4], hex[c & 15]};
    }
    uri += "?immutable=1";
    sqlite3 *db = nullptr;
    std::optional<std::string> id;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
        integrityOk(db)) {
        int rc = SQLITE_OK;
        id = readLibraryId(db, rc);
    }
    sqlite3_close(db);
    return id;
}

std::optional<std::string> probeLibraryId(const fs::path &file, std::chrono::milliseconds budget,
                                          std::chrono::milliseconds lockWait)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw Failure("The library database cannot be read");
    }
    // A crafted file can make a view recurse for ever, a trigger or schema function do harm,
    // or a value fill the memory: none of that is allowed to run here.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    // A lock another connection holds is waited for as long as the caller allows (none for a
    // stranger's question), never past the budget.
    sqlite3_busy_timeout(db, int(std::min(lockWait.count(), budget.count())));
    // And whatever it still makes the read do stops at the deadline.
    auto deadline = std::chrono::steady_clock::now() + budget;
    sqlite3_progress_handler(db, 1000, &pastDeadline, &deadline);
    int rc = SQLITE_OK;
    auto id = readLibraryId(db, rc);
    sqlite3_close(db);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw Failure("The library database is busy");
    if (rc != SQLITE_OK || !id || !plausibleLibraryId(*id))
        return std::nullopt;
    return id;
}

CopyResult copyDatabaseOver(Database &from, const fs::path &target, int pagesPerStep,
                            const std::function<void()> &afterStep)
{
    FileConnection live(target);
    sqlite3_backup *copy = sqlite3_backup_init(live.handle(), "main", from.handle(), "main");
    if (!copy)
        return {CopyOutcome::Failed, live.error()};
    const int pages = std::max(1, pagesPerStep);
    int rc = SQLITE_OK;
    try {
        while ((rc = sqlite3_backup_step(copy, pages)) == SQLITE_OK) {
            if (afterStep)
                afterStep();
        }
    } catch (...) {
        // Unfinished: finishing rolls back the write transaction on the target.
        sqlite3_backup_finish(copy);
        throw;
    }
    const int finished = sqlite3_backup_finish(copy);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return {CopyOutcome::Busy, {}};
    if (rc != SQLITE_DONE || finished != SQLITE_OK)
        return {CopyOutcome::Failed, live.error()};
    return {};
}

} // namespace qe
