// A thin layer over SQLite: prepared statements with bound values only.
//
// One library database is one write connection and a small pool of read connections (WAL
// readers). Writes, and every statement run inside a write transaction, use the write
// connection. A ReadScope lends the calling thread a read connection for its statements, so a
// long listing or count never holds up a page, a search, a write or the library's close.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qe {

class Database;

// One SQLite connection and the prepared statements it keeps for reuse.
class Connection {
public:
    explicit Connection(sqlite3 *db) : m_db(db) {}
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    sqlite3 *handle() const { return m_db; }

private:
    friend class Database;
    friend class Statement;
    void giveBack(std::string sql, sqlite3_stmt *stmt);

    sqlite3 *m_db;
    std::atomic<uint64_t> *m_commits = nullptr; // the writer's commit counter
    Database *m_database = nullptr;             // set on the write connection
    std::mutex m_cacheMutex;
    std::unordered_multimap<std::string, sqlite3_stmt *> m_idle;
};

class Statement {
public:
    Statement(sqlite3 *db, const char *sql);
    // A statement prepared earlier for `owner`, handed back to it when done.
    Statement(Connection *owner, sqlite3_stmt *stmt, std::string sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&o) noexcept;

    Statement &bind(int index, const std::string &v);
    Statement &bind(int index, const char *v) { return bind(index, std::string(v)); }
    Statement &bind(int index, int64_t v);
    Statement &bind(int index, int v) { return bind(index, int64_t(v)); }
    Statement &bind(int index, double v);
    Statement &bind(int index, bool v) { return bind(index, int64_t(v ? 1 : 0)); }
    Statement &bindNull(int index);
    template<class T> Statement &bind(int index, const std::optional<T> &v)
    {
        return v ? bind(index, *v) : bindNull(index);
    }
    Statement &bindBlob(int index, const void *data, size_t size);

    // Advances to the next row; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool isNull(int col) const;
    std::string text(int col) const;
    std::optional<std::string> optText(int col) const;
    int64_t int64(int col) const;
    std::optional<int64_t> optInt64(int col) const;
    double real(int col) const;
    std::optional<double> optReal(int col) const;
    std::vector<uint8_t> blob(int col) const;

private:
    friend class Database;
    bool stepOnce();
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    Connection *m_owner = nullptr;
    std::string m_sql;
};

// One row a write transaction wrote in a table someone watches (`Database::setCommitObserver`):
// the watched columns' values as text (the old ones for a removed row, the new ones otherwise;
// nullopt for NULL) and, for an update that kept the row's key, the columns it changed.
struct RowWrite {
    enum class Op : uint8_t { insert, update, remove };
    const std::string *table = nullptr; // the watched table's name, owned by the database
    Op op = Op::insert;
    std::vector<std::optional<std::string>> keys;
    std::vector<std::string> changed; // empty for an update whose columns are not known
    // An update that moved a watched value (a membership moved to another folder in place): the
    // old values, as `keys`; empty otherwise.
    std::vector<std::optional<std::string>> oldKeys;
};
struct CommitNotes {
    std::vector<RowWrite> rows;
    bool overflow = false; // more rows than are kept: what they were is not known
};

// Told about every write transaction of the write connection that wrote a watched table.
class CommitObserver {
public:
    virtual ~CommitObserver() = default;
    // The watched tables and, per table, the columns whose values each row write carries.
    virtual std::vector<std::pair<std::string, std::vector<std::string>>> watchedColumns() const = 0;
    // Inside the write transaction, just before it commits: statements may read and write
    // (what they write is not noted). Throwing rolls the transaction back.
    virtual void beforeCommit(const CommitNotes &notes) = 0;
    // After the commit of a transaction whose notes beforeCommit saw, or after its rollback.
    virtual void afterCommit() = 0;
    virtual void afterRollback() = 0;
};

class Database {
public:
    enum class Mode {
        ReadWrite,         // the library's own database: WAL, one writer and pooled readers
        Create,            // as ReadWrite, creating the file
        ReadOnlyUntrusted, // another library's file: read only, its schema's functions not trusted
    };
    Database(const std::filesystem::path &file, Mode mode);
    Database(const std::filesystem::path &file, bool create) : Database(file, create ? Mode::Create : Mode::ReadWrite) {}
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Prepared statements are kept and reused by their text: the store runs the same few
    // statements many times over. Inside a ReadScope of this thread a statement that only reads
    // runs on the scope's read connection; everything else runs on the write connection.
    Statement prepare(const char *sql);
    void exec(const char *sql);
    // Runs `fn` in one write transaction; rolls back when it throws.
    void transaction(const std::function<void()> &fn);
    int64_t lastInsertRowId() const;
    int changes() const;
    // The write connection.
    sqlite3 *handle() const { return m_writer->handle(); }
    // Distinct for every database opened in this process.
    uint64_t serial() const { return m_serial; }
    // Serialises writers across the engine's worker threads.
    std::recursive_mutex &writeMutex() { return m_writeMutex; }
    // Counts the commits of the write connection; a reader that sees the same number before
    // and after starting its snapshot knows which state it reads.
    uint64_t commitCount() const { return m_commits.load(std::memory_order_acquire); }
    // True while this thread runs a write transaction.
    bool inWriteTransaction() const;
    // Whether a write outside a transaction must become one, so its change set is noted.
    bool observesWrites() const { return m_observer != nullptr; }

    // Writes the whole write-ahead log into the database file (at shutdown, before a copy).
    void checkpoint();
    // Stops every statement running on a read connection now (they fail with an error), for a
    // close that must not wait for a long listing.
    void interruptReads();

    static constexpr int kMaxReaders = 4;

    // The state of the library file as the write connection last saw it: changes with every
    // commit of this database and of any other connection or process.
    uint32_t writerDataVersion() const;
    // What this database's own commits wrote on the way from state `from` to state `to` (both
    // writerDataVersion values), or nullopt when that path is not known (another process wrote,
    // or it lies too far back), so results kept for `from` may be kept for `to` when nothing
    // they read changed. Each entry is a table that gained or lost rows ("assets"), or one
    // column of it whose value changed in some row ("assets.title"): an edit of a title leaves
    // a listing that never reads titles alone.
    std::optional<std::vector<std::string>> tablesWrittenBetween(uint32_t from, uint32_t to) const;
    // The same path with the assets each table's rows belonged to: per table the asset keys
    // (`assets` rows by their key, other tables by their asset_seq column) of every row written,
    // or nullopt for a table whose rows name no asset or were too many to keep. Lets a result
    // kept for `from` be mended for a write of one asset instead of made again.
    // What an asset was before the first write of the path touched it.
    enum class AssetBefore : uint8_t { absent, live, trashed };
    struct WriteLog {
        std::vector<std::string> written; // as tablesWrittenBetween
        std::unordered_map<std::string, std::optional<std::vector<int64_t>>> assets;
        std::unordered_map<int64_t, AssetBefore> assetsBefore; // by asset key, for the `assets` rows written
    };
    std::optional<WriteLog> writesBetween(uint32_t from, uint32_t to) const;

    // Set once, before the first write; null stops the notes.
    void setCommitObserver(CommitObserver *observer);
    // `PRAGMA data_version` of the write connection, which moves only when another connection
    // (another process: this one's readers never write) committed; nullopt while a write runs.
    std::optional<int64_t> othersDataVersion();

private:
    friend class ReadScope;
    friend class Statement;
    struct Reader;
    Statement prepareOn(Connection &conn, const char *sql);
    std::shared_ptr<Reader> acquireReader();
    void releaseReader(std::shared_ptr<Reader> reader);
    void noteCommit() { m_commits.fetch_add(1, std::memory_order_acq_rel); }
    Connection *currentReader() const;

    std::filesystem::path m_file;
    Mode m_mode;
    std::unique_ptr<Connection> m_writer;
    uint64_t m_serial = 0;
    std::recursive_mutex m_writeMutex;
    int m_depth = 0;
    std::atomic<std::thread::id> m_writeOwner{};
    std::atomic<uint64_t> m_commits{0};

    // Tables written in the open write transaction (from the pre-update hook), and the last
    // commits with their states before and after.
    struct CommitRecord {
        uint32_t before = 0, after = 0;
        std::vector<std::string> tables;
        std::unordered_map<std::string, std::optional<std::vector<int64_t>>> assets;
        std::unordered_map<int64_t, AssetBefore> assetsBefore;
    };
    static void noteWrite(void *db, sqlite3 *, int, const char *schema, const char *table, long long, long long);
    void noteEntry(std::string entry);
    void noteAsset(const char *table, std::optional<int64_t> seq);
    // The column names of every table, read again when the schema changes (outside the hook,
    // which must not run statements), so an update names the columns it changed.
    void refreshColumnNames();
    void noteRow(const char *table, int op, std::vector<std::string> changed, sqlite3 *conn, int count);
    CommitObserver *m_observer = nullptr;
    bool m_observing = false;
    // Watched table → the indexes of its watched columns (into m_columns' list for the table).
    std::unordered_map<std::string, std::vector<std::string>> m_watched;
    CommitNotes m_notes;
    std::vector<std::string> m_written;
    std::unordered_map<std::string, std::optional<std::vector<int64_t>>> m_writtenAssets;
    std::unordered_map<int64_t, AssetBefore> m_assetsBefore;
    int64_t m_columnsSchema = -1;
    std::unordered_map<std::string, std::vector<std::string>> m_columns;
    mutable std::mutex m_logMutex;
    std::vector<CommitRecord> m_log;

    std::mutex m_poolMutex;
    std::condition_variable m_poolFree;
    std::vector<std::shared_ptr<Reader>> m_idleReaders;
    std::vector<std::shared_ptr<Reader>> m_busyReaders;
    int m_openReaders = 0;
};

// Lends this thread one of the database's read connections until the scope ends. Every read
// statement the thread prepares in the meantime sees one committed state of the library.
// Inside a write transaction of this thread (which must see its own changes), when the
// database has no readers, or when every reader stays busy for a while, the scope lends
// nothing and statements run on the write connection as before. Scopes nest.
class ReadScope {
public:
    enum class Length {
        Long,  // a listing or count of any size: always a pooled reader
        Short, // a page or a counter read: on the write connection when it is idle
    };
    // A short read borrows the idle write connection (whose page cache survives its own
    // commits, where a reader's is dropped after every commit of another connection) and holds
    // writers off only for its own few milliseconds; when a write is under way it takes a
    // pooled reader like a long one.
    explicit ReadScope(Database &db, Length length = Length::Long);
    ~ReadScope();
    ReadScope(const ReadScope &) = delete;
    ReadScope &operator=(const ReadScope &) = delete;
    // The lent connection, or null.
    sqlite3 *handle() const;
    // The database's commit count when this scope's snapshot began; nullopt when a commit
    // raced the start (then results must not be cached under a generation).
    std::optional<uint64_t> snapshotCommit() const { return m_snapshotCommit; }
    // True when this scope (or the scope it nests in) reads on the write connection.
    bool onWriter() const;

private:
    Database &m_db;
    std::shared_ptr<Database::Reader> m_reader;
    bool m_outer = false;
    bool m_nested = false;
    bool m_writerHeld = false;
    std::optional<uint64_t> m_snapshotCommit;
};

} // namespace qe
