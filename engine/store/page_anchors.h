// Paging a listing: its rows in page order from a remembered key, its count, and the keys
// remembered every kAnchorStride rows of one result, so a deep page starts at a key instead of
// skipping rows.
#pragma once

#include "store/filter_query.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qe::detail {

// Grid pages deeper than this start from a remembered key instead of skipping rows.
constexpr int64_t kAnchorStride = 512;
constexpr size_t kAnchorCacheEntries = 16;

using PageKey = std::pair<SqlValue, int64_t>;

// Remembered keys every kAnchorStride rows of one result, so a deep page starts at a key
// instead of skipping rows. Valid for one state of the store.
struct Anchors {
    int64_t total = 0;
    bool keyed = false; // false: only the total is known
    std::vector<std::pair<SqlValue, int64_t>> keys;
    // Keyed: how many of the listing's rows come before each key (i * kAnchorStride when
    // built; one more or less for each row a mended write put before it or took away).
    std::vector<int64_t> at;
    int mends = 0; // writes mended since the walk
    // The kept member count of each of the plan's member terms in the same state.
    std::vector<int64_t> memberCounts;

    // The key a page at `offset` starts from (nullptr: the listing's first row) and how many
    // rows it skips from there.
    const PageKey *start(int64_t offset, int64_t &skip) const
    {
        skip = offset;
        const auto after = std::upper_bound(at.begin(), at.end(), offset);
        if (after == at.begin())
            return nullptr;
        const size_t i = size_t(after - at.begin()) - 1;
        skip = offset - at[i];
        return &keys[i];
    }
};

// The state a cached result belongs to. Reads on the write connection name it by the
// writer's data version, which the database's commit log can relate to later states; reads on a
// pooled reader by that connection and its own data version (valid for that connection only).
struct ReadState {
    std::string scope;  // "w" or the reader connection
    uint32_t version = 0;
    bool known = false; // false: the state cannot be named (do not cache)
};

class AnchorCache {
public:
    // The entry for `key` if it was made in `state`, or in an earlier state of the write
    // connection from which the library's own commits touched none of `tables`; such an
    // entry is carried over to `state`.
    // What a write made stale: the entry and the writes since it was made, for mending.
    struct Stale {
        std::shared_ptr<const Anchors> anchors;
        Database::WriteLog log;
    };
    // With `stale`, an entry a write of the library's own touched is handed there instead of
    // being dropped silently.
    std::shared_ptr<const Anchors> find(Database &db, const std::string &key, const ReadState &state,
                                        const std::string &planText, Stale *stale = nullptr)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        Entry &e = it->second->second;
        if (e.version != state.version) {
            if (state.scope != "w")
                return nullptr;
            auto log = db.writesBetween(e.version, state.version);
            if (!log)
                return nullptr;
            for (const auto &t : log->written)
                if (listingReads(planText, t)) {
                    if (stale)
                        *stale = Stale{e.anchors, std::move(*log)};
                    return nullptr;
                }
            e.version = state.version;
        }
        m_order.splice(m_order.begin(), m_order, it->second);
        return e.anchors;
    }
    void put(const std::string &key, const ReadState &state, std::shared_ptr<const Anchors> value)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_order.erase(it->second);
            m_index.erase(it);
        }
        m_order.emplace_front(key, Entry{state.version, std::move(value)});
        m_index[key] = m_order.begin();
        while (m_order.size() > kAnchorCacheEntries) {
            m_index.erase(m_order.back().first);
            m_order.pop_back();
        }
    }

    // Whether a listing's statement reads what `written` names: a table (full-text shadow
    // tables count as their table), or one column of a table ("assets.title"), which it reads
    // when it names both the table and the column. Conservative: any mention counts.
    static bool listingReads(const std::string &planText, const std::string &written)
    {
        const auto dot = written.find('.');
        const std::string table = written.substr(0, dot);
        static const std::string search = "asset_search";
        if (table.compare(0, search.size(), search) == 0)
            return planText.find(search) != std::string::npos;
        if (!mentions(planText, table))
            return false;
        return dot == std::string::npos || mentions(planText, written.substr(dot + 1));
    }

private:
    // `name` as a whole identifier in `text`.
    static bool mentions(const std::string &text, const std::string &name)
    {
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const bool before = at > 0 && word(text[at - 1]);
            const bool after = at + name.size() < text.size() && word(text[at + name.size()]);
            if (!before && !after)
                return true;
        }
        return false;
    }
    struct Entry {
        uint32_t version = 0;
        std::shared_ptr<const Anchors> anchors;
    };
    std::mutex m_mutex;
    std::list<std::pair<std::string, Entry>> m_order;
    std::unordered_map<std::string, decltype(m_order)::iterator> m_index;
};

AnchorCache &anchorCache();

// The state this scope reads, for the anchor cache.
ReadState readState(Library &lib, const ReadScope &scope);

// The rows of `plan` as one statement: `columns`, then the order key and asset key, from
// the rows at or after `anchor`, in the page order.
Sql orderedRows(const AssetQuery &plan, const char *columns, const PageKey *anchor);
std::shared_ptr<const Anchors> buildAnchors(Library &lib, const AssetQuery &plan, bool sortSeek);
// The kept member count of each of `plan`'s member terms (empty without terms).
std::vector<int64_t> memberCounts(Library &lib, const AssetQuery &plan);
// How many kept anchors were mended since the process started (what a deep page after a
// one-asset write cost is told by).
int64_t mendedAnchors();
// Whether an asset meets a live listing's conditions other than being out of the trash
// (nullopt: not known).
using ConditionsOf = std::function<std::optional<bool>(int64_t seq)>;
// `old`'s anchors (or kept total) carried to the current state when the writes since touched
// what the listing reads for a few assets, each named: whether each was listed before (a live
// listing held none that was absent or trashed; one whose trash state alone changed was if it
// meets the other conditions, `conditionsOf`; one asset alone, by the counters' total now,
// `totalNow`, against the old one, or by its memberships now less the change of the member
// counts) and is now moves the anchors after its place by one row.
// Nullptr when that is not known; the caller walks or counts the listing again.
std::shared_ptr<const Anchors> mendAnchors(Library &lib, const AssetQuery &plan, const std::string &planText,
                                           const Anchors &old, const Database::WriteLog &log,
                                           std::optional<int64_t> totalNow, const ConditionsOf &conditionsOf);
Sql pageSql(const AssetQuery &plan, const PageKey *anchor, int64_t skip, int64_t limit);
// A page of a seek's few matches: their keys (from `anchor` on) sorted from the covering index,
// then the rows.
Sql sparseSeekPageSql(const AssetQuery &plan, const PageKey *anchor, int64_t skip, int64_t limit);
std::vector<Asset> pageRows(Library &lib, const AssetQuery &plan, const PageKey *anchor, int64_t skip, int64_t limit);

// The number of rows, and where a walk finds the first of them when an index tells more
// cheaply than the walk would.
struct PlanCount {
    int64_t total = 0;
    std::optional<std::pair<SqlValue, int64_t>> first;
};

// The count of the rows, and with a seek the newest match's import time (a walk from there
// reads no newer asset).
Sql countSql(const AssetQuery &plan);
PlanCount countPlan(Library &lib, const AssetQuery &plan);

} // namespace qe::detail
