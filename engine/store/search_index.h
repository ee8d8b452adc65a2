// The full-text index behind the library search: one row per asset, one column per search
// scope, trigram-tokenised so a search text matches anywhere inside a word.
#pragma once

#include "store/library.h"
#include "store/sql.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

// The scopes in their fixed order; these ids are also the index's column names.
const std::vector<const char *> &searchScopeColumns();
// Maps the caller's scope ids to index columns: absent or empty means every scope, ["none"]
// means none. Unknown ids fail.
std::vector<const char *> resolveSearchScopes(const std::optional<std::vector<std::string>> &scopes);

// " AND a.seq IN (...)": every word of `query` appears in one of `columns`. A blank query adds
// nothing; no columns match nothing.
void appendSearchCondition(Sql &where, const std::string &query, const std::vector<const char *> &columns);

// Creates the index rows that are missing (after an older engine or an interrupted rebuild).
void ensureSearchIndex(Library &lib);
void rebuildSearchIndex(Library &lib);

} // namespace qe
