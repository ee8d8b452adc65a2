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

} // namespace

void vacuumDatabaseInto(const fs::path &source, const fs::path &target, const std::string &failurePrefix)
{
    FileConnection from(source);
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
    // The search index checks its own structures against its content.
    char *error = nullptr;
    const int rc = sqlite3_exec(db.handle(), "INSERT INTO asset_search (asset_search) VALUES ('integrity-check')",
                                nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc == SQLITE_OK)
        return true;
    if (rc != SQLITE_ERROR)
        return false;
    auto table = db.prepare("SELECT 1 FROM sqlite_master WHERE name = 'asset_search'");
    return !table.step();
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
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'library_id'", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            id = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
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
