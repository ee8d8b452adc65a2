#pragma once

#include "store/database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qe {
// Brings a library database up to the current schema version, one migration at a time.
void migrate(Database &db);
int currentSchemaVersion();
// The schema version just before the first step whose text holds `fragment`, so that a library
// set back to it runs that step and every later one again; nullopt when no step holds it.
std::optional<int> schemaVersionBefore(const std::string &fragment);
// The schema version `db` was last migrated to (0 for a database that is not a library yet).
int schemaVersionOf(Database &db);
// Sets the trigger-kept counters (asset classes, link and member counts) from the rows.
void refillCounters(Database &db);
// The name a smart-folder rule's `key` ("conjunction", "field" or "operator") meant when rules
// stored it as the number `number`; nullopt for a number that never meant one.
std::optional<std::string> legacyRuleName(const std::string &key, int64_t number);
} // namespace qe
