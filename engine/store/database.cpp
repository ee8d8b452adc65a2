#include "store/database.h"

#include "abi/runtime.h"

#include <sqlite3.h>

#include <atomic>

namespace qe {

namespace {
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    throw Failure(what + ": " + (db ? sqlite3_errmsg(db) : "database unavailable"));
}
} // namespace

Statement::Statement(sqlite3 *db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        fail(db, std::string("Database error preparing statement"));
}

Statement::Statement(Database *owner, sqlite3 *db, sqlite3_stmt *stmt, std::string sql)
    : m_db(db), m_stmt(stmt), m_owner(owner), m_sql(std::move(sql))
{
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    if (m_owner)
        m_owner->giveBack(std::move(m_sql), m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&o) noexcept
    : m_db(o.m_db), m_stmt(std::exchange(o.m_stmt, nullptr)), m_owner(o.m_owner), m_sql(std::move(o.m_sql))
{
}

Statement &Statement::bind(int index, const std::string &v)
{
    if (sqlite3_bind_text(m_stmt, index, v.data(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "Database error binding a value");
    return *this;
}

Statement &Statement::bind(int index, int64_t v)
{
    if (sqlite3_bind_int64(m_stmt, index, v) != SQLITE_OK)
        fail(m_db, "Database error binding a value");
    return *this;
}

Statement &Statement::bind(int index, double v)
{
    if (sqlite3_bind_double(m_stmt, index, v) != SQLITE_OK)
        fail(m_db, "Database error binding a value");
    return *this;
}

Statement &Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Statement &Statement::bindBlob(int index, const void *data, size_t size)
{
    if (sqlite3_bind_blob(m_stmt, index, data, int(size), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(m_db, "Database error binding a value");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(m_db, "Database error");
}

void Statement::run()
{
    while (step()) {
    }
    sqlite3_reset(m_stmt);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

std::string Statement::text(int col) const
{
    const auto *p = sqlite3_column_text(m_stmt, col);
    return p ? std::string(reinterpret_cast<const char *>(p), size_t(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

std::optional<std::string> Statement::optText(int col) const
{
    if (isNull(col))
        return std::nullopt;
    return text(col);
}

int64_t Statement::int64(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

std::optional<int64_t> Statement::optInt64(int col) const
{
    if (isNull(col))
        return std::nullopt;
    return int64(col);
}

double Statement::real(int col) const
{
    return sqlite3_column_double(m_stmt, col);
}

std::optional<double> Statement::optReal(int col) const
{
    if (isNull(col))
        return std::nullopt;
    return real(col);
}

std::vector<uint8_t> Statement::blob(int col) const
{
    const auto *p = static_cast<const uint8_t *>(sqlite3_column_blob(m_stmt, col));
    return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(m_stmt, col)) : std::vector<uint8_t>();
}

Database::Database(const std::filesystem::path &file, bool create)
{
    static std::atomic<uint64_t> serials{0};
    m_serial = ++serials;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Failure("Cannot open library database " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(m_db, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA foreign_keys=ON");
    exec("PRAGMA synchronous=NORMAL");
    // A large library's indexes run to hundreds of megabytes; a roomy page cache and memory
    // mapping keep listings from going back to the disk for every page.
    exec("PRAGMA cache_size=-65536");
    exec("PRAGMA mmap_size=268435456");
    exec("PRAGMA temp_store=MEMORY");
}

Database::~Database()
{
    for (auto &[sql, stmt] : m_idle)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

Statement Database::prepare(const char *sql)
{
    std::string key(sql);
    {
        std::lock_guard lock(m_cacheMutex);
        if (auto it = m_idle.find(key); it != m_idle.end()) {
            sqlite3_stmt *stmt = it->second;
            m_idle.erase(it);
            return Statement(this, m_db, stmt, std::move(key));
        }
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail(m_db, std::string("Database error preparing statement"));
    return Statement(this, m_db, stmt, std::move(key));
}

void Database::giveBack(std::string sql, sqlite3_stmt *stmt)
{
    // Statements built around many values are one-offs; keep only the reusable ones.
    constexpr size_t kMaxIdle = 256;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::lock_guard lock(m_cacheMutex);
    if (m_idle.size() >= kMaxIdle) {
        sqlite3_finalize(stmt);
        return;
    }
    m_idle.emplace(std::move(sql), stmt);
}

void Database::exec(const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw Failure("Database error: " + msg);
    }
}

void Database::transaction(const std::function<void()> &fn)
{
    std::lock_guard lock(m_writeMutex);
    // Nested calls become savepoints so a helper can open its own transaction safely.
    const bool outer = m_depth == 0;
    prepare(outer ? "BEGIN IMMEDIATE" : "SAVEPOINT nested").run();
    ++m_depth;
    try {
        fn();
        --m_depth;
        prepare(outer ? "COMMIT" : "RELEASE nested").run();
    } catch (...) {
        --m_depth;
        if (outer) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(m_db, "ROLLBACK TO nested", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE nested", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

int64_t Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

} // namespace qe
