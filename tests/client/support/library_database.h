// The open library's database, reached beside the engine's own connection: for tests that seed
// rows nothing in the engine makes yet. Link sqlite3.
#pragma once

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace quonta_test {

class LibraryDatabase {
public:
    explicit LibraryDatabase(const QString &libraryPath)
    {
        if (sqlite3_open((libraryPath + QStringLiteral("/quonta_library.db")).toUtf8().constData(), &m_db) == SQLITE_OK)
            sqlite3_busy_timeout(m_db, 5000);
    }
    ~LibraryDatabase() { sqlite3_close(m_db); }
    LibraryDatabase(const LibraryDatabase &) = delete;
    LibraryDatabase &operator=(const LibraryDatabase &) = delete;

    // Runs one statement with `values` bound as ?1, ?2…; the error text, or empty when it ran.
    QString run(const char *sql, const QStringList &values = {}) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(m_db));
        for (int i = 0; i < values.size(); ++i)
            sqlite3_bind_text(stmt, i + 1, values[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(m_db));
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace quonta_test
