// A thin layer over SQLite: prepared statements with bound values only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qe {

class Database;

class Statement {
public:
    Statement(sqlite3 *db, const char *sql);
    // A statement prepared earlier for `owner`, handed back to it when done.
    Statement(Database *owner, sqlite3 *db, sqlite3_stmt *stmt, std::string sql);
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
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    Database *m_owner = nullptr;
    std::string m_sql;
};

class Database {
public:
    explicit Database(const std::filesystem::path &file, bool create);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Prepared statements are kept and reused by their text: the store runs the same few
    // statements many times over.
    Statement prepare(const char *sql);
    void exec(const char *sql);
    // Runs `fn` in one write transaction; rolls back when it throws.
    void transaction(const std::function<void()> &fn);
    int64_t lastInsertRowId() const;
    int changes() const;
    sqlite3 *handle() const { return m_db; }
    // Distinct for every database opened in this process.
    uint64_t serial() const { return m_serial; }
    // Serialises writers across the engine's worker threads.
    std::recursive_mutex &writeMutex() { return m_writeMutex; }

private:
    friend class Statement;
    void giveBack(std::string sql, sqlite3_stmt *stmt);

    sqlite3 *m_db = nullptr;
    uint64_t m_serial = 0;
    std::recursive_mutex m_writeMutex;
    int m_depth = 0;
    std::mutex m_cacheMutex;
    std::unordered_multimap<std::string, sqlite3_stmt *> m_idle;
};

} // namespace qe
