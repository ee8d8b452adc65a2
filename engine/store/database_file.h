// Operations on a whole database file that the library's own connections must not be used for:
// copying a library out and back in, and reading a copy that may be damaged. Each opens a
// connection of its own, so the library's connections stay free while a copy runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qe {

class Database;

// Writes a compact copy of the database at `source` into `target` (which must not exist).
// Throws Failure("<failurePrefix><SQLite's reason>"). `keepGoing`, when given, is asked every
// few thousand steps of the copy; false abandons it (SQLite's reason: "interrupted"), and what
// was written of `target` is the caller's to remove.
void vacuumDatabaseInto(const std::filesystem::path &source, const std::filesystem::path &target,
                        const std::string &failurePrefix, const std::function<bool()> &keepGoing = {});

// The full integrity check of `db` (a quick check passes damaged indexes).
bool passesIntegrityCheck(Database &db);

// True when the full-text search index of `db` is sound or the database has none.
bool searchIndexIntact(Database &db);

// The library id stored in the file when it passes the integrity check; the file is opened
// read-only as an immutable file, so reading it cannot change it.
std::optional<std::string> verifiedLibraryIdOf(const std::filesystem::path &file);

// The library id stored in a file that anyone may have put in our way: nullopt when the file is
// not a sound library (including one whose reading runs past `budget`). The file's own views,
// triggers and schema functions never run, and only a fixed read of its meta table does.
// Throws Failure when the file cannot be opened or another connection holds it locked past
// `lockWait`.
std::optional<std::string> probeLibraryId(const std::filesystem::path &file,
                                          std::chrono::milliseconds budget = std::chrono::milliseconds(1000),
                                          std::chrono::milliseconds lockWait = std::chrono::milliseconds(1000));

enum class CopyOutcome { Done, Busy, Failed };
struct CopyResult {
    CopyOutcome outcome = CopyOutcome::Done;
    std::string error;
};
// Copies every page of `from` over the database file `target` in steps of `pagesPerStep`
// pages, calling `afterStep` between steps. When `afterStep` throws, the copy is abandoned
// (the target's write transaction rolls back) and the exception goes on.
CopyResult copyDatabaseOver(Database &from, const std::filesystem::path &target, int pagesPerStep,
                            const std::function<void()> &afterStep);

} // namespace qe
