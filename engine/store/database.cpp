/*
 * Wraps one SQLite library file in a write connection and a bounded pool of read connections, and
 * hands out prepared statements that are reused by their SQL text. A prepared statement runs on
 * the connection the thread's read scope holds, or else on the writer, and goes back to that
 * connection's idle cache when destroyed. Write transactions run under a recursive mutex while the
 * pre-update hook notes the tables, columns, assets and watched rows they touch. The outer commit
 * turns those notes into one record of a bounded log, which callers query to learn what changed
 * between two file states. An observer, if set, is called before the commit and after it or its
 * rollback.
 */
#include "store/database.h"

#include "core/failure.h"

// The system library is built with the pre-update hook; its declarations need this.
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#endif
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace qe {

namespace {
// The kinds of SQLite failure a user can act on.
EngineErrorCode codeOf(int rc)
{
    // The low byte is the primary result code, so extended codes fall into the same cases: 1032 (4
    // * 256 + 8) masks to 8, SQLITE_READONLY.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return EngineErrorCode::libraryDamaged;
    case SQLITE_FULL:
        return EngineErrorCode::diskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return EngineErrorCode::permissionDenied;
    default:
        return EngineErrorCode::unspecified;
    }
}

// The message and code come from the connection's latest failed call, so call this before anything
// else runs on the same connection.
[[noreturn]] void fail(sqlite3 *db, const std::string &what)
{
    if (!db)
        throw Failure(what + ": database unavailable");
    throw Failure(what + ": " + sqlite3_errmsg(db), codeOf(sqlite3_extended_errcode(db)));
}

// Another process may hold the library's write lock for longer than one busy wait (its own
// import, a restore's copy), and while a read of another thread is open on the connection SQLite
// refuses at once instead of waiting: the lock is asked for again, up to this bound.
constexpr auto kWriteLockWait = std::chrono::seconds(30);

void beginWrite(sqlite3 *db)
{
    const auto deadline = std::chrono::steady_clock::now() + kWriteLockWait;
    for (;;) {
        // IMMEDIATE takes the write lock now. A deferred transaction would ask for it only at its
        // first write, when its snapshot may already be out of date and waiting could not help.
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        // The deadline is tested only after a failed attempt, so there is at least one try, and
        // the total can pass 30 seconds: with a busy timeout of 5 seconds, a try begun at second
        // 29 may end at second 34.
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            fail(db, "Database error");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
} // namespace

// Without an owner the statement is finalized at the end instead of cached, and its steps are
// neither wrapped in an observed transaction nor added to the commit counter.
Statement::Statement(sqlite3 *db, const char *sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        fail(db, std::string("Database error preparing statement"));
}

Statement::Statement(Connection *owner, sqlite3_stmt *stmt, std::string sql)
    : m_db(owner->handle()), m_stmt(stmt), m_owner(owner), m_sql(std::move(sql))
{
}

Statement::~Statement()
{
    // Null after a move, or after prepare() took the handle out to finalize it itself.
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
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away at once.
    // Parameter indexes start at 1, while the column indexes of the getters start at 0.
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

// Autocommit is on only while no transaction is open, so writes inside transaction() go straight
// to stepOnce(). The wrapper cannot recurse either: BEGIN has turned autocommit off before its
// function runs.
bool Statement::step()
{
    // A write on its own commits as one transaction like any other, so what it changed is
    // noted, kept in the journal and posted.
    if (m_owner && m_owner->m_database && m_owner->m_database->observesWrites() && sqlite3_get_autocommit(m_db) &&
        !sqlite3_stmt_readonly(m_stmt)) {
        bool row = false;
        m_owner->m_database->transaction([&] { row = stepOnce(); });
        return row;
    }
    return stepOnce();
}

bool Statement::stepOnce()
{
    int rc = sqlite3_step(m_stmt);
    // A write outside a transaction meets the same lock held elsewhere: it may be tried again.
    if ((rc & 0xff) == SQLITE_BUSY && !sqlite3_stmt_readonly(m_stmt) && sqlite3_get_autocommit(m_db)) {
        const auto deadline = std::chrono::steady_clock::now() + kWriteLockWait;
        while ((rc & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // A reset keeps the bound values, so the retry runs with the same parameters. With no
            // transaction open, the refused attempt left nothing behind to undo.
            sqlite3_reset(m_stmt);
            rc = sqlite3_step(m_stmt);
        }
    }
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // A write outside a transaction commits as it finishes.
        if (m_owner && m_owner->m_commits && !sqlite3_stmt_readonly(m_stmt) && sqlite3_get_autocommit(m_db))
            m_owner->m_commits->fetch_add(1, std::memory_order_acq_rel);
        return false;
    }
    fail(m_db, "Database error");
}

// Rows are stepped over and dropped. The final reset ends the statement's hold on the database but
// keeps its bindings, so it can be run again as it is.
void Statement::run()
{
    while (step()) {
    }
    sqlite3_reset(m_stmt);
}

// Unlike the reset in run(), this also drops the bound values; a parameter not bound again reads
// as NULL.
void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int col) const
{
    // The opt getters ask for the type before reading the value, because a converting read, such
    // as text() on an integer column, can change what SQLite reports as the type.
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

std::string Statement::text(int col) const
{
    // The text call comes first because it may convert the value, and the byte count must be that
    // of the converted text. NULL gives an empty string here; optText() tells the two apart.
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
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back
    // as an empty vector.
    const auto *p = static_cast<const uint8_t *>(sqlite3_column_blob(m_stmt, col));
    return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(m_stmt, col)) : std::vector<uint8_t>();
}

namespace {
// The read connections this thread holds, by database.
struct HeldReader {
    const Database *db;
    // Not owned: it points to the write connection or to the pooled reader that the outermost
    // ReadScope keeps alive.
    Connection *conn;
    int depth;
    // Handed on to nested scopes, which read the same snapshot; empty when a commit raced its
    // start.
    std::optional<uint64_t> snapshotCommit;
};
thread_local std::vector<HeldReader> t_held;

// The pointer leads into the thread's vector, so it holds only until an entry is added or removed.
// The lookup is by database, since one thread may have scopes open on several.
HeldReader *heldFor(const Database *db)
{
    for (auto &h : t_held)
        if (h.db == db)
            return &h;
    return nullptr;
}

sqlite3 *openConnection(const std::filesystem::path &file, int flags)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle. It carries the message, so the text is
        // copied before the handle is closed.
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw Failure("Cannot open library database " + file.string() + ": " + msg, EngineErrorCode::libraryDamaged);
    }
    return db;
}

void execOn(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err); rc != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw Failure("Database error: " + msg, codeOf(rc));
    }
}
} // namespace

struct Database::Reader {
    std::unique_ptr<Connection> conn;
};

// Idle statements are finalized here, but statements still lent out keep a raw pointer to this
// connection for giveBack(), so they must be destroyed first.
Connection::~Connection()
{
    for (auto &[sql, stmt] : m_idle)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

void Connection::giveBack(std::string sql, sqlite3_stmt *stmt)
{
    // Statements built around many values are one-offs; keep only the reusable ones.
    constexpr size_t kMaxIdle = 256;
    // The reset ends any read the statement still has open, which would otherwise pin an old
    // snapshot while it sits idle. Clearing the bindings frees the copied values and keeps them
    // from the next user.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    std::lock_guard lock(m_cacheMutex);
    // A full cache turns away the newcomer and evicts nothing.
    if (m_idle.size() >= kMaxIdle) {
        sqlite3_finalize(stmt);
        return;
    }
    // The map may hold several statements under one text, as when two copies of the same query
    // were in use at once.
    m_idle.emplace(std::move(sql), stmt);
}

Database::Database(const std::filesystem::path &file, Mode mode) : m_file(file), m_mode(mode)
{
    // Shared by the whole process and counted up before use, so the first database gets 1 and a
    // later one at the same address still gets a new number.
    static std::atomic<uint64_t> serials{0};
    m_serial = ++serials;
    // This mode returns before the commit counter, the back pointer and the hook are set, so
    // nothing is noted for such a file. acquireReader() lends it no readers, so its reads run on
    // this one connection.
    if (mode == Mode::ReadOnlyUntrusted) {
        m_writer = std::make_unique<Connection>(openConnection(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX));
        sqlite3_busy_timeout(m_writer->handle(), 5000);
        // Views and triggers of a crafted file must not run functions with side effects.
        execOn(m_writer->handle(), "PRAGMA trusted_schema=OFF");
        execOn(m_writer->handle(), "PRAGMA query_only=ON");
        return;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    m_writer = std::make_unique<Connection>(openConnection(file, flags));
    // Only the write connection gets these two pointers, so statements on pooled readers neither
    // count commits nor open observed transactions.
    m_writer->m_commits = &m_commits;
    m_writer->m_database = this;
    sqlite3 *db = m_writer->handle();
    sqlite3_busy_timeout(db, 5000);
    execOn(db, "PRAGMA journal_mode=WAL");
    // SQLite keeps this setting per connection, not in the file, so it has to be set at every
    // open.
    execOn(db, "PRAGMA foreign_keys=ON");
    execOn(db, "PRAGMA synchronous=NORMAL");
    // A large library's indexes run to hundreds of megabytes; a roomy page cache and memory
    // mapping keep listings from going back to the disk for every page.
    execOn(db, "PRAGMA cache_size=-65536");
    // The mapping covers up to 256 MiB. The negative cache size above counts KiB, so 65536 means
    // 64 MiB.
    execOn(db, "PRAGMA mmap_size=268435456");
    execOn(db, "PRAGMA temp_store=MEMORY");
    // Every row a write changes names its table here (triggers' rows and whole-table deletes
    // included), so results kept for a listing survive commits that never touched its tables.
    sqlite3_preupdate_hook(db, &Database::noteWrite, this);
}

namespace {
// Stricter than SQL's own comparison: integer 1 and real 1.0 differ because their types do, while
// two NULLs are equal.
bool sameValue(sqlite3_value *a, sqlite3_value *b)
{
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const void *pa = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const int na = sqlite3_value_bytes(a);
        const void *pb = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        const int nb = sqlite3_value_bytes(b);
        // Empty values are settled by their length alone, since their pointers may be null and
        // must not reach memcmp.
        return na == nb && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
    }
    }
}
} // namespace

void Database::noteEntry(std::string entry)
{
    for (const auto &t : m_written)
        if (t == entry)
            return;
    m_written.push_back(std::move(entry));
}

void Database::noteAsset(const char *table, std::optional<int64_t> seq)
{
    // A few assets are worth naming; past that a kept result is made again anyway.
    constexpr size_t kMostAssets = 8;
    // An absent table was not written, a list names every asset written, and nullopt means the
    // assets are unknown. Once nullopt, an entry stays so until the next transaction. Eight
    // different assets are kept and a ninth turns the list into nullopt, while a repeat of one of
    // the eight changes nothing.
    auto [it, fresh] = m_writtenAssets.try_emplace(table, std::vector<int64_t>{});
    auto &seqs = it->second;
    if (!seqs)
        return;
    if (!seq) {
        seqs.reset();
        return;
    }
    if (std::find(seqs->begin(), seqs->end(), *seq) != seqs->end())
        return;
    if (seqs->size() >= kMostAssets)
        seqs.reset();
    else
        seqs->push_back(*seq);
}

// SQLite calls this from inside a running statement, once per row and before the row changes. It
// must not run SQL on the connection, so it reads only the hook's old and new values and the
// column names loaded when the transaction began.
void Database::noteWrite(void *self, sqlite3 *conn, int op, const char *schema, const char *table, long long oldKey,
                         long long newKey)
{
    auto *db = static_cast<Database *>(self);
    // What the observer writes before a commit is its own record of the commit.
    if (!table || db->m_observing)
        return;
    // Temporary tables belong to the connection, not to the library's state.
    if (schema && std::strcmp(schema, "main") != 0)
        return;
    // An update that keeps the row's key names the columns whose values changed; anything
    // else (a row in or out, a moved key, columns not known) names the whole table.
    const auto names = db->m_columns.find(table);
    // Compared below with the cached number of names. A table created or given a column within
    // this transaction does not match, and its columns then count as unknown.
    const int count = sqlite3_preupdate_count(conn);
    // The asset the row belongs to: an asset's own key, or a row's asset_seq column.
    if (std::strcmp(table, "assets") == 0) {
        // The old key is that of an updated or deleted row, the new one of an inserted or updated row.
        if (op != SQLITE_INSERT)
            db->noteAsset(table, int64_t(oldKey));
        // An update that moves a key from 5 to 9 notes both; one that keeps its key passes the
        // same number twice, and the second is dropped as a duplicate.
        if (op != SQLITE_DELETE)
            db->noteAsset(table, int64_t(newKey));
        // Whether the asset was there, and in the trash, before this transaction first wrote it.
        constexpr size_t kMostKept = 64;
        const int64_t seq = op == SQLITE_INSERT ? int64_t(newKey) : int64_t(oldKey);
        // The first write decides: an asset inserted and then updated in one transaction stays
        // absent. Past 64 assets no further state is recorded, so a missing entry means unknown
        // rather than untouched.
        if (db->m_assetsBefore.size() < kMostKept && !db->m_assetsBefore.count(seq)) {
            if (op == SQLITE_INSERT) {
                db->m_assetsBefore.emplace(seq, AssetBefore::absent);
            } else if (names != db->m_columns.end() && int(names->second.size()) == count) {
                // Not named when the column cannot be read: what it was stays unknown.
                const auto at = std::find(names->second.begin(), names->second.end(), "deleted_at");
                sqlite3_value *deleted = nullptr;
                if (at != names->second.end() &&
                    sqlite3_preupdate_old(conn, int(at - names->second.begin()), &deleted) == SQLITE_OK && deleted)
                    db->m_assetsBefore.emplace(seq, sqlite3_value_type(deleted) == SQLITE_NULL ? AssetBefore::live
                                                                                              : AssetBefore::trashed);
            }
        }
    } else {
        // Stays empty when the table has no readable asset_seq or the value is not an integer,
        // which marks the whole table's assets as unknown.
        std::optional<int64_t> seq;
        if (names != db->m_columns.end() && int(names->second.size()) == count) {
            const auto column = std::find(names->second.begin(), names->second.end(), "asset_seq");
            sqlite3_value *v = nullptr;
            const int i = int(column - names->second.begin());
            if (column != names->second.end() &&
                (op == SQLITE_DELETE ? sqlite3_preupdate_old(conn, i, &v) : sqlite3_preupdate_new(conn, i, &v)) == SQLITE_OK &&
                v && sqlite3_value_type(v) == SQLITE_INTEGER)
                seq = sqlite3_value_int64(v);
        }
        db->noteAsset(table, seq);
    }
    bool columnsKnown =
        op == SQLITE_UPDATE && oldKey == newKey && names != db->m_columns.end() && int(names->second.size()) == count;
    std::vector<std::string> changed;
    // Stops at the first value that cannot be read, since a partial list would pass for a complete
    // one. An update that sets each column to the value it already had adds no table or column
    // entry.
    for (int i = 0; columnsKnown && i < count; ++i) {
        sqlite3_value *before = nullptr, *after = nullptr;
        if (sqlite3_preupdate_old(conn, i, &before) != SQLITE_OK || sqlite3_preupdate_new(conn, i, &after) != SQLITE_OK ||
            !before || !after)
            columnsKnown = false;
        else if (!sameValue(before, after))
            changed.push_back(names->second[size_t(i)]);
    }
    if (!columnsKnown) {
        // An empty list tells noteRow() that the columns are not known, so names gathered before
        // the failure must go.
        changed.clear();
        db->noteEntry(table);
    } else {
        for (const auto &column : changed)
            db->noteEntry(std::string(table) + '.' + column);
    }
    if (db->m_observer)
        db->noteRow(table, op, std::move(changed), conn, count);
}

void Database::noteRow(const char *table, int op, std::vector<std::string> changed, sqlite3 *conn, int count)
{
    const auto watched = m_watched.find(table);
    if (watched == m_watched.end() || m_notes.overflow)
        return;
    // Past this many rows the notes say only that they are too many.
    constexpr size_t kMostRows = 20000;
    // The row after the 20000th drops all the earlier ones. The overflow flag alone still makes
    // transaction() call the observer.
    if (m_notes.rows.size() >= kMostRows) {
        m_notes.rows.clear();
        m_notes.overflow = true;
        return;
    }
    RowWrite row;
    // Points at the map's own key, which stays in place until setCommitObserver() clears the map.
    row.table = &watched->first;
    row.op = op == SQLITE_INSERT ? RowWrite::Op::insert : op == SQLITE_DELETE ? RowWrite::Op::remove : RowWrite::Op::update;
    row.changed = std::move(changed);
    const auto names = m_columns.find(table);
    const bool known = names != m_columns.end() && int(names->second.size()) == count;
    bool moved = false;
    for (const auto &column : watched->second) {
        std::optional<std::string> value, before;
        if (known) {
            const auto at = std::find(names->second.begin(), names->second.end(), column);
            sqlite3_value *v = nullptr, *old = nullptr;
            const int i = int(at - names->second.begin());
            const auto textOf = [](sqlite3_value *x) -> std::optional<std::string> {
                if (!x || sqlite3_value_type(x) == SQLITE_NULL)
                    return std::nullopt;
                return std::string(reinterpret_cast<const char *>(sqlite3_value_text(x)), size_t(sqlite3_value_bytes(x)));
            };
            if (at != names->second.end() &&
                (op == SQLITE_DELETE ? sqlite3_preupdate_old(conn, i, &v) : sqlite3_preupdate_new(conn, i, &v)) == SQLITE_OK)
                value = textOf(v);
            // The row an update leaves names what it named before, too.
            if (at != names->second.end() && op == SQLITE_UPDATE && sqlite3_preupdate_old(conn, i, &old) == SQLITE_OK) {
                before = textOf(old);
                moved = moved || before != value;
            }
        }
        // Pushed even when the value could not be read, so position i here matches position i of
        // the watched columns.
        row.keys.push_back(std::move(value));
        row.oldKeys.push_back(std::move(before));
    }
    // Old values are kept for the whole row as soon as one moved. With two watched columns going
    // from 1, 3 to 1, 4, the keys are "1", "4" and the old keys "1", "3"; had neither changed, the
    // old keys would be empty.
    if (!moved)
        row.oldKeys.clear();
    m_notes.rows.push_back(std::move(row));
}

void Database::setCommitObserver(CommitObserver *observer)
{
    // Keeps the observer from changing in the middle of another thread's transaction. The watched
    // columns are asked for once, here, so later changes in the observer's answer go unseen.
    std::lock_guard lock(m_writeMutex);
    m_observer = observer;
    m_watched.clear();
    if (observer)
        for (auto &[table, columns] : observer->watchedColumns())
            m_watched.emplace(table, std::move(columns));
}

std::optional<int64_t> Database::othersDataVersion()
{
    std::unique_lock lock(m_writeMutex, std::try_to_lock);
    // try_to_lock never waits for a writer, but the mutex is recursive and lets in a thread that
    // already holds it. The depth check catches a call from inside that thread's own transaction.
    if (!lock.owns_lock() || m_depth > 0)
        return std::nullopt;
    sqlite3_stmt *st = nullptr;
    std::optional<int64_t> version;
    if (sqlite3_prepare_v2(m_writer->handle(), "PRAGMA data_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return version;
}

void Database::refreshColumnNames()
{
    sqlite3 *conn = m_writer->handle();
    int64_t version = -1;
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(conn, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    // A version that could not be read stays -1 and never counts as a match, so the names are
    // loaded again.
    if (version >= 0 && version == m_columnsSchema)
        return;
    m_columns.clear();
    // Forgotten until the reload succeeds: if the query cannot be prepared, the next transaction
    // tries again instead of relying on an empty map.
    m_columnsSchema = -1;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(conn,
                           "SELECT m.name, p.name FROM sqlite_schema m JOIN pragma_table_xinfo(m.name) p "
                           "WHERE m.type = 'table' ORDER BY m.name, p.cid",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    // Rows arrive in column order, so a name's position in its list is the index the hook passes
    // to the old and new value calls.
    while (sqlite3_step(st) == SQLITE_ROW)
        m_columns[reinterpret_cast<const char *>(sqlite3_column_text(st, 0))].emplace_back(
            reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    m_columnsSchema = version;
}

uint32_t Database::writerDataVersion() const
{
    unsigned int version = 0;
    sqlite3_file_control(m_writer->handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

std::optional<std::vector<std::string>> Database::tablesWrittenBetween(uint32_t from, uint32_t to) const
{
    auto log = writesBetween(from, to);
    if (!log)
        return std::nullopt;
    return std::move(log->written);
}

std::optional<Database::WriteLog> Database::writesBetween(uint32_t from, uint32_t to) const
{
    WriteLog out;
    if (from == to)
        return out;
    std::lock_guard lock(m_logMutex);
    // With records 10 to 11, 11 to 12 and, after another process's commit, 13 to 14, asking for 10
    // to 12 merges the first two. Asking for 10 to 14 finds no record that starts at 12 and gives
    // nullopt. One forward pass is enough because records are appended in commit order.
    uint32_t at = from;
    // The commits form one chain of states; follow it from `from` until it reaches `to`.
    for (size_t i = 0; i < m_log.size(); ++i) {
        const auto &c = m_log[i];
        if (c.before != at)
            continue;
        for (const auto &t : c.tables)
            if (std::find(out.written.begin(), out.written.end(), t) == out.written.end())
                out.written.push_back(t);
        for (const auto &[table, seqs] : c.assets) {
            // Unknown wins: if either side is nullopt the merged entry is nullopt, otherwise the
            // lists are joined without duplicates and may grow past the limit of a single commit.
            auto [it, fresh] = out.assets.try_emplace(table, seqs);
            if (fresh || !it->second)
                continue;
            if (!seqs) {
                it->second.reset();
                continue;
            }
            for (const int64_t seq : *seqs)
                if (std::find(it->second->begin(), it->second->end(), seq) == it->second->end())
                    it->second->push_back(seq);
        }
        // The first commit that wrote an asset tells what it was before the path.
        for (const auto &[seq, state] : c.assetsBefore)
            out.assetsBefore.try_emplace(seq, state);
        at = c.after;
        if (at == to)
            return out;
    }
    return std::nullopt;
}

// Read scopes must have ended by now, since their destructors use the pool and the mutex. Pooled
// readers are dropped before the writer.
Database::~Database()
{
    {
        std::lock_guard lock(m_poolMutex);
        m_idleReaders.clear();
        m_busyReaders.clear();
    }
    m_writer.reset();
}

bool Database::inWriteTransaction() const
{
    // Atomic, so a thread can ask without the write mutex. The cleared value is the id of no
    // thread and never equals a running one.
    return m_writeOwner.load() == std::this_thread::get_id();
}

Connection *Database::currentReader() const
{
    if (inWriteTransaction())
        return nullptr;
    const HeldReader *h = heldFor(this);
    return h ? h->conn : nullptr;
}

// A statement leaves the cache while in use, so a second request for the same text prepares its
// own copy instead of disturbing the rows of the first.
Statement Database::prepareOn(Connection &conn, const char *sql)
{
    std::string key(sql);
    {
        std::lock_guard lock(conn.m_cacheMutex);
        if (auto it = conn.m_idle.find(key); it != conn.m_idle.end()) {
            sqlite3_stmt *stmt = it->second;
            conn.m_idle.erase(it);
            return Statement(&conn, stmt, std::move(key));
        }
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(conn.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail(conn.handle(), std::string("Database error preparing statement"));
    return Statement(&conn, stmt, std::move(key));
}

Statement Database::prepare(const char *sql)
{
    if (Connection *reader = currentReader()) {
        // Prepared on the reader first because only a compiled statement can tell whether it
        // writes.
        Statement st = prepareOn(*reader, sql);
        if (sqlite3_stmt_readonly(st.m_stmt))
            return st;
        // A short read holds the write connection in a read transaction of its own.
        if (reader == m_writer.get())
            throw Failure("Database error: a write inside a read");
        // A write inside a read scope goes to the writer; the reader never keeps it.
        sqlite3_finalize(std::exchange(st.m_stmt, nullptr));
    }
    return prepareOn(*m_writer, sql);
}

void Database::exec(const char *sql)
{
    if (m_observer && sqlite3_get_autocommit(m_writer->handle()) && !inWriteTransaction()) {
        transaction([&] { execOn(m_writer->handle(), sql); });
        return;
    }
    execOn(m_writer->handle(), sql);
    // Counted even if the SQL only read, as its effect is not examined. With a transaction open
    // nothing is counted here; its commit does that.
    if (sqlite3_get_autocommit(m_writer->handle()))
        noteCommit();
}

void Database::transaction(const std::function<void()> &fn)
{
    std::lock_guard lock(m_writeMutex);
    // Nested calls become savepoints so a helper can open its own transaction safely.
    const bool outer = m_depth == 0;
    // Set before BEGIN so that, from here on, this thread's statements bypass any read scope it
    // has open and see its own changes.
    if (outer)
        m_writeOwner.store(std::this_thread::get_id());
    sqlite3 *db = m_writer->handle();
    try {
        if (outer)
            beginWrite(db);
        else
            prepareOn(*m_writer, "SAVEPOINT nested").run();
    } catch (...) {
        // No transaction or savepoint was opened, so there is nothing to roll back; only the
        // ownership is undone.
        if (outer)
            m_writeOwner.store(std::thread::id());
        throw;
    }
    // The write lock is held from here: no other connection commits until ours does.
    uint32_t before = 0;
    if (outer) {
        // Read after the lock is taken. Any earlier, another connection could commit in between,
        // and the record would claim that change as part of its own step.
        before = writerDataVersion();
        // A rollback leaves these lists filled, and so does a write that ran on its own with no
        // observer set, so each outer transaction must start by emptying them.
        m_written.clear();
        m_writtenAssets.clear();
        m_assetsBefore.clear();
        m_notes = CommitNotes{};
        refreshColumnNames();
    }
    ++m_depth;
    bool observed = false;
    try {
        try {
            fn();
        } catch (...) {
            // Left as it was, the next write would take itself for a nested one and begin
            // without the write lock.
            --m_depth;
            throw;
        }
        --m_depth;
        if (outer && m_observer && (!m_notes.rows.empty() || m_notes.overflow)) {
            observed = true;
            m_observing = true;
            try {
                // The depth is already back at 0 here while SQLite's transaction is still open.
                // The observer must therefore use plain statements: a call to transaction() would
                // take itself for an outer one and issue a second BEGIN.
                m_observer->beforeCommit(m_notes);
            } catch (...) {
                m_observing = false;
                throw;
            }
            m_observing = false;
        }
        // Inside the try, so a commit that fails is rolled back like a failure of the function
        // itself.
        prepareOn(*m_writer, outer ? "COMMIT" : "RELEASE nested").run();
    } catch (...) {
        if (outer) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            m_notes = CommitNotes{};
            // Set before beforeCommit() is called, so an observer that throws there is told of the
            // rollback too.
            if (observed)
                m_observer->afterRollback();
            m_writeOwner.store(std::thread::id());
        } else {
            sqlite3_exec(db, "ROLLBACK TO nested", nullptr, nullptr, nullptr);
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE
            // removes it, so the enclosing level's own release finds the right one.
            sqlite3_exec(db, "RELEASE nested", nullptr, nullptr, nullptr);
        }
        throw;
    }
    if (outer) {
        CommitRecord record{before, writerDataVersion(), std::move(m_written), std::move(m_writtenAssets),
                            std::move(m_assetsBefore)};
        m_written.clear();
        m_writtenAssets.clear();
        m_assetsBefore.clear();
        {
            constexpr size_t kLogLength = 512;
            std::lock_guard log(m_logMutex);
            // At 512 records the oldest 256 go at once, leaving 257 after the push, so the shift
            // is paid once in many commits. States older than that can no longer be traced.
            if (m_log.size() >= kLogLength)
                m_log.erase(m_log.begin(), m_log.begin() + kLogLength / 2);
            m_log.push_back(std::move(record));
        }
        m_notes = CommitNotes{};
        m_writeOwner.store(std::thread::id());
        // Comes after the push, so a thread that sees the new count already finds this commit in
        // the log.
        noteCommit();
        if (observed)
            m_observer->afterCommit();
    }
}

int64_t Database::lastInsertRowId() const
{
    // Kept per connection, so read this inside the transaction that did the insert, or another
    // thread's insert may have replaced it. The same goes for changes().
    return sqlite3_last_insert_rowid(m_writer->handle());
}

int Database::changes() const
{
    return sqlite3_changes(m_writer->handle());
}

void Database::checkpoint()
{
    // Keeps this database's transactions out. Don't call this inside one: the recursive mutex
    // would let the thread through, but SQLite refuses a checkpoint there.
    std::lock_guard lock(m_writeMutex);
    execOn(m_writer->handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
}

void Database::interruptReads()
{
    // Holds the busy list still while it is walked. Short reads on the write connection are not in
    // it and run on.
    std::lock_guard lock(m_poolMutex);
    for (const auto &r : m_busyReaders)
        sqlite3_interrupt(r->conn->handle());
}

std::shared_ptr<Database::Reader> Database::acquireReader()
{
    if (m_mode == Mode::ReadOnlyUntrusted)
        return nullptr;
    std::unique_lock lock(m_poolMutex);
    // Bounded: when every reader stays busy, the caller reads on the write connection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (m_idleReaders.empty() && m_openReaders >= kMaxReaders) {
        // A timeout gives up only if no reader is idle; one returned at the last moment is still
        // taken. The deadline is fixed before the loop, so repeated wakeups don't extend the wait.
        if (m_poolFree.wait_until(lock, deadline) == std::cv_status::timeout && m_idleReaders.empty())
            return nullptr;
    }
    std::shared_ptr<Reader> reader;
    if (!m_idleReaders.empty()) {
        reader = std::move(m_idleReaders.back());
        m_idleReaders.pop_back();
    } else {
        // The slot is taken before unlocking, so that threads opening files at the same time
        // cannot exceed kMaxReaders between them.
        ++m_openReaders;
        lock.unlock();
        try {
            reader = std::make_shared<Reader>();
            reader->conn = std::make_unique<Connection>(
                openConnection(m_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX));
            sqlite3 *db = reader->conn->handle();
            sqlite3_busy_timeout(db, 5000);
            execOn(db, "PRAGMA query_only=ON");
            execOn(db, "PRAGMA cache_size=-32768");
            execOn(db, "PRAGMA mmap_size=268435456");
            execOn(db, "PRAGMA temp_store=MEMORY");
        } catch (...) {
            // A failed open gives its slot back, wakes one waiter and returns null, so the caller
            // reads on the write connection instead of failing.
            lock.lock();
            --m_openReaders;
            m_poolFree.notify_one();
            return nullptr;
        }
        lock.lock();
    }
    m_busyReaders.push_back(reader);
    return reader;
}

// The reader's transaction must be over before this call, or its next user would fail at BEGIN.
void Database::releaseReader(std::shared_ptr<Reader> reader)
{
    std::lock_guard lock(m_poolMutex);
    m_busyReaders.erase(std::remove(m_busyReaders.begin(), m_busyReaders.end(), reader), m_busyReaders.end());
    m_idleReaders.push_back(std::move(reader));
    m_poolFree.notify_one();
}

ReadScope::ReadScope(Database &db, Length length) : m_db(db)
{
    // Nothing is lent, even within an outer read scope, so the destructor has nothing to give
    // back.
    if (db.inWriteTransaction())
        return;
    if (HeldReader *h = heldFor(&db)) {
        ++h->depth;
        m_nested = true;
        m_snapshotCommit = h->snapshotCommit;
        return;
    }
    if (length == Length::Short && db.m_mode != Database::Mode::ReadOnlyUntrusted && db.m_writeMutex.try_lock()) {
        // try_lock succeeds again for a thread that already holds the lock; such a thread is
        // inside a write (handled above) or a checkpoint, and reads elsewhere.
        if (db.m_depth == 0) {
            sqlite3 *conn = db.m_writer->handle();
            try {
                execOn(conn, "BEGIN");
                execOn(conn, "SELECT count(*) FROM sqlite_master");
                // No before-and-after comparison as in the pooled path: transactions of other
                // threads wait on the mutex this scope holds.
                m_snapshotCommit = db.commitCount();
                t_held.push_back(HeldReader{&db, db.m_writer.get(), 1, m_snapshotCommit});
                m_outer = true;
                // The mutex stays locked past the return; the destructor unlocks it, so the scope
                // must end on the same thread.
                m_writerHeld = true;
                return;
            } catch (...) {
                // Control falls to the unlock below and then tries a pooled reader.
                sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        db.m_writeMutex.unlock();
    }
    m_reader = db.acquireReader();
    if (!m_reader)
        return;
    sqlite3 *conn = m_reader->conn->handle();
    const uint64_t before = db.commitCount();
    try {
        // One read transaction for the whole scope; the first read fixes its snapshot.
        execOn(conn, "BEGIN");
        execOn(conn, "SELECT count(*) FROM sqlite_master");
    } catch (...) {
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        db.releaseReader(std::move(m_reader));
        m_reader.reset();
        return;
    }
    // If the count was 41 before and 42 after, the snapshot may be of either state, so it stays
    // empty.
    if (db.commitCount() == before)
        m_snapshotCommit = before;
    t_held.push_back(HeldReader{&db, m_reader->conn.get(), 1, m_snapshotCommit});
    m_outer = true;
}

ReadScope::~ReadScope()
{
    // The entry is thread-local, so a scope has to be destroyed on the thread that made it, and
    // inner scopes before outer ones.
    HeldReader *h = heldFor(&m_db);
    if (!h)
        return;
    if (m_nested) {
        --h->depth;
        return;
    }
    // Reached by a scope that was lent nothing while an outer one holds a connection, as inside a
    // write transaction; that connection is not its to release.
    if (!m_outer)
        return;
    t_held.erase(t_held.begin() + (h - t_held.data()));
    if (m_writerHeld) {
        // Ends the read transaction, and must come before the unlock: a waiting writer would
        // otherwise find it open and fail at BEGIN.
        sqlite3_exec(m_db.m_writer->handle(), "COMMIT", nullptr, nullptr, nullptr);
        m_db.m_writeMutex.unlock();
        return;
    }
    sqlite3_exec(m_reader->conn->handle(), "COMMIT", nullptr, nullptr, nullptr);
    m_db.releaseReader(std::move(m_reader));
}

bool ReadScope::onWriter() const
{
    // False also when nothing was lent, even though statements then do run on the write
    // connection.
    const HeldReader *h = heldFor(&m_db);
    return h && h->conn == m_db.m_writer.get();
}

sqlite3 *ReadScope::handle() const
{
    const HeldReader *h = heldFor(&m_db);
    return h ? h->conn->handle() : nullptr;
}

} // namespace qe
