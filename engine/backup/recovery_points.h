// Recovery points of a library: consistent copies of its database kept in <library>/backups/,
// listed by a small JSON index that is always replaced atomically. A damaged index is kept aside
// and made again from the point files that pass the integrity check.
//
// The library stays open throughout. A copy is taken from its own read connection, so writers
// carry on while it is made; a restore copies a point into the live database in one write
// transaction, so a failure at any step leaves the current data as it was.
#pragma once

#include "engine_types_transfer.h"
#include "store/library.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qe::backup {

// Values of a recovery point's kind: who made it.
inline constexpr const char *kManualKind = "manual";
inline constexpr const char *kAutomaticKind = "automatic";

// Automatic points beyond this many (newest kept) are removed; manual ones never are.
inline constexpr size_t kKeptAutomaticPoints = 30;

std::filesystem::path backupsDir(const Library &lib);

// Newest first.
std::vector<RecoveryPoint> listRecoveryPoints(const Library &lib);
// `keepGoing`, when given, is asked now and then while the copy is made; false abandons the
// point: nothing of it is kept and the call fails.
RecoveryPoint createRecoveryPoint(const Library &lib, const std::string &label, const std::optional<std::string> &description,
                                  const std::string &kind = kManualKind, const std::function<bool()> &keepGoing = {});
void deleteRecoveryPoint(const Library &lib, const std::string &id);

// Milliseconds since the epoch of the newest point, when there is one.
std::optional<int64_t> newestPointMillis(const Library &lib);

struct RestoreSteps {
    // Pages copied into the live database per step of the copy.
    int pagesPerStep = 256;
    // Runs after every step that left pages to copy; throwing abandons the restore.
    std::function<void()> afterStep;
};

// Replaces the content of the library's database with the point's. The point is first copied
// aside, checked and brought to the current schema; the live database changes only in the
// final transaction. The caller reopens the library afterwards.
void restoreRecoveryPoint(Library &lib, const std::string &id, const RestoreSteps &steps = {});

// Removes the temporary copies (of points being made or restored) that a killed process left
// in the backups folder; those a live process is writing stay.
void cleanUpLeftovers(const Library &lib);

// Ids of the assets whose managed file is not on disk.
std::vector<std::string> findOrphans(Library &lib);

// The automatic interval: "off", "on_close", "hourly" or "daily".
std::string autoInterval(const Library &lib);
void setAutoInterval(const Library &lib, const std::string &interval);
bool isValidInterval(const std::string &interval);

} // namespace qe::backup
