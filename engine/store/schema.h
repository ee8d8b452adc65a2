#pragma once

#include "store/database.h"

namespace qe {
// Brings a library database up to the current schema version, one migration at a time.
void migrate(Database &db);
int currentSchemaVersion();
// Sets the trigger-kept counters (asset classes, link and member counts) from the rows.
void refillCounters(Database &db);
} // namespace qe
