// The full-text index behind the library search: one row per asset, one column per search
// scope, trigram-tokenised so a search text matches anywhere inside a word.
#pragma once

#include "store/library.h"
#include "store/sql.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace qe {

// The scopes in their fixed order; these ids are also the index's column names.
const std::vector<const char *> &searchScopeColumns();
// Maps the caller's scope ids to index columns: absent or empty means every scope, ["none"]
// means none. Unknown ids fail.
std::vector<const char *> resolveSearchScopes(const std::optional<std::vector<std::string>> &scopes);

// Longer search texts are refused with a clear error before they reach the index.
constexpr size_t kMaxSearchCharacters = 256;
constexpr size_t kMaxSearchWords = 16;

// How a listing meets the search's hits: by looking each hit up by its key (the planner's
// choice, best when the hits are few), or by walking the listing's own order and probing the
// hits (best for the first pages of a search that matches much of the listing).
enum class SearchProbe { byKey, alongOrder };

// " AND a.seq IN (...)": every word of `query` appears in one of `columns`. A blank query adds
// nothing; no columns match nothing. Fails on a text over the limits above.
void appendSearchCondition(Sql &where, const std::string &query, const std::vector<const char *> &columns,
                           SearchProbe probe = SearchProbe::byKey);

// Inside a catch: turns SQLite's error texts about a search into the engine's own; rethrows
// anything else unchanged.
[[noreturn]] void rethrowSearchFailure(const std::exception &e);

// Runs a listing, giving a failed search the engine's own words.
template<class Fn> auto withSearchErrors(Fn fn) -> decltype(fn())
{
    try {
        return fn();
    } catch (const std::exception &e) {
        rethrowSearchFailure(e);
    }
}

// Whether the index has one row per asset; reads without taking the write lock.
bool searchIndexComplete(Library &lib);
// Creates the index rows that are missing (after an older engine or an interrupted rebuild).
void ensureSearchIndex(Library &lib);
void rebuildSearchIndex(Library &lib);
// The same for a library database that is not open as a library (a copy about to be restored).
void rebuildSearchIndexIn(Database &db);

// New file names for the rows of these assets (seq, name), inside the caller's transaction: only
// the name column of each row is given again, its other columns stay as indexed.
void reindexFileNames(Library &lib, const std::vector<std::pair<int64_t, std::string>> &names);

} // namespace qe
