#include "store/page_anchors.h"

#include "store/store_internal.h"

#include <sqlite3.h>

#include <atomic>

namespace qe::detail {

AnchorCache &anchorCache()
{
    static AnchorCache *cache = new AnchorCache();
    return *cache;
}

// The state this scope reads, for the anchor cache: on the write connection its data version
// (which changes with every commit of any connection, its own included); on a pooled reader
// that connection's data version (which changes with every commit of any other connection).
ReadState readState(Library &lib, const ReadScope &scope)
{
    ReadState state;
    if (scope.onWriter()) {
        state.scope = "w";
        state.version = lib.db().writerDataVersion();
        state.known = true;
        return state;
    }
    sqlite3 *conn = scope.handle();
    if (!conn) {
        // On the writer outside any scope: cacheable only between transactions.
        const std::string generation = storeGeneration(lib);
        if (generation.empty())
            return state;
        state.scope = "g" + generation;
        state.known = true;
        return state;
    }
    auto st = lib.db().prepare("PRAGMA data_version");
    st.step();
    state.scope = "r" + std::to_string(reinterpret_cast<uintptr_t>(conn));
    state.version = uint32_t(st.int64(0));
    state.known = true;
    return state;
}

// The rows of `plan` as one statement: `columns`, then the order key and asset key, from
// the rows at or after `anchor`, in the page order. Member walks are merged: each walks its
// membership's order index, so the merge reads about as many rows as it returns.
Sql orderedRows(const AssetQuery &plan, const char *columns, const std::pair<SqlValue, int64_t> *anchor)
{
    Sql q;
    auto from = [&](const char *keyExpr, const char *seqExpr) {
        if (!anchor)
            return;
        q << " AND (" << keyExpr << ", " << seqExpr << ") <= (";
        q.bindValue(anchor->first) << ", ";
        q.bind(anchor->second) << ")";
    };
    if (plan.memberIds.empty()) {
        q << "SELECT " << columns << ", " << plan.keyExpr << ", " << plan.seqExpr << plan.from << plan.where;
        from(plan.keyExpr, plan.seqExpr);
        q << plan.order;
        return q;
    }
    for (size_t i = 0; i < plan.memberIds.size(); ++i) {
        if (i > 0)
            q << " UNION ALL ";
        q << "SELECT " << columns << ", m.asset_imported_at AS page_key, m.asset_seq AS page_seq FROM "
          << plan.memberTable << " m CROSS JOIN assets a ON a.seq = m.asset_seq" << plan.memberWhere << " AND m."
          << plan.memberColumn << " = ";
        q.bind(plan.memberIds[i]) << " AND m.live = 1";
        if (i > 0) {
            q << " AND NOT EXISTS (SELECT 1 FROM " << plan.memberTable << " x WHERE x.asset_seq = a.seq AND x."
              << plan.memberColumn << " IN ";
            appendIdList(q, std::vector<std::string>(plan.memberIds.begin(), plan.memberIds.begin() + ptrdiff_t(i)));
            q << ")";
        }
        from("m.asset_imported_at", "m.asset_seq");
    }
    q << " ORDER BY page_key DESC, page_seq DESC";
    return q;
}

std::shared_ptr<const Anchors> buildAnchors(Library &lib, const AssetQuery &plan, bool sortSeek)
{
    auto anchors = std::make_shared<Anchors>();
    Sql keys;
    if (sortSeek)
        keys << "SELECT NULL, a.imported_at, a.seq FROM assets a WHERE a.deleted_at IS NULL" << plan.seekTerms << kOrderImported;
    else
        keys = orderedRows(plan, "NULL", nullptr);
    auto st = keys.prepare(lib.db());
    int64_t n = 0;
    while (st.step()) {
        if (n % kAnchorStride == 0) {
            SqlValue key = st.isNull(1) ? SqlValue() : plan.key == AssetQuery::Key::OpenedAt ? SqlValue(st.int64(1))
                                                                                              : SqlValue(st.text(1));
            anchors->keys.emplace_back(std::move(key), st.int64(2));
            anchors->at.push_back(n);
        }
        ++n;
    }
    anchors->total = n;
    anchors->keyed = true;
    anchors->memberCounts = memberCounts(lib, plan);
    return anchors;
}

std::vector<int64_t> memberCounts(Library &lib, const AssetQuery &plan)
{
    std::vector<int64_t> out;
    for (const auto &term : plan.memberTerms) {
        Sql q("SELECT asset_count FROM ");
        q << plan.memberCountTable << " WHERE id = ";
        q.bind(term.first);
        auto st = q.prepare(lib.db());
        out.push_back(st.step() ? st.int64(0) : 0);
    }
    return out;
}

namespace {
// A kept key as the listing orders it: view orders are numbers, times texts.
SqlValue keyValue(const AssetQuery &plan, Statement &st, int column)
{
    if (st.isNull(column))
        return SqlValue();
    return plan.key == AssetQuery::Key::OpenedAt ? SqlValue(st.int64(column)) : SqlValue(st.text(column));
}

// Whether `a` comes before `b` in the page order (newest key first, then the larger asset key).
bool before(const PageKey &a, const PageKey &b)
{
    if (a.first != b.first)
        return b.first < a.first;
    return a.second > b.second;
}

// The column `expr` ("a.imported_at") names, without its table.
std::string columnOf(const char *expr)
{
    const std::string e(expr);
    const auto dot = e.find('.');
    return dot == std::string::npos ? e : e.substr(dot + 1);
}

// Whether the one asset the writes since `old` touched was listed then, from its memberships now
// and how much each term's member count moved: with one asset written, that is how its own live
// membership moved. A listed asset was live, so its live memberships were all it had; one that
// was not live was a live member of nothing and so not listed.
std::optional<bool> listedByCounts(Library &lib, const AssetQuery &plan, const Anchors &old,
                                   const std::vector<int64_t> &countsNow, int64_t seq)
{
    if (plan.memberTerms.empty() || old.memberCounts.size() != plan.memberTerms.size())
        return std::nullopt;
    bool anyTerm = false, anyMember = false, allMember = true, excluded = false;
    for (size_t i = 0; i < plan.memberTerms.size(); ++i) {
        const auto &[id, role] = plan.memberTerms[i];
        Sql q("SELECT live FROM ");
        q << plan.memberTable << " WHERE " << plan.memberColumn << " = ";
        q.bind(id) << " AND asset_seq = ";
        q.bind(seq);
        auto st = q.prepare(lib.db());
        const int64_t liveNow = st.step() ? st.int64(0) : 0;
        const int64_t liveBefore = liveNow - (countsNow[i] - old.memberCounts[i]);
        if (liveBefore != 0 && liveBefore != 1)
            return std::nullopt;
        switch (role) {
        case AssetQuery::MemberRole::any:
            anyTerm = true;
            anyMember = anyMember || liveBefore == 1;
            break;
        case AssetQuery::MemberRole::all:
            allMember = allMember && liveBefore == 1;
            break;
        case AssetQuery::MemberRole::exclude:
            excluded = excluded || liveBefore == 1;
            break;
        }
    }
    // Terms without an any-of id require at least one id (the walk's), so an asset no longer
    // live fails them too.
    return (!anyTerm || anyMember) && allMember && !excluded;
}

// Mended anchors drift from the stride by one row per write; after this many the listing is
// walked again so a page never skips far.
constexpr int kMostMends = 64;
std::atomic<int64_t> g_mended{0};
} // namespace

int64_t mendedAnchors()
{
    return g_mended.load(std::memory_order_relaxed);
}

std::shared_ptr<const Anchors> mendAnchors(Library &lib, const AssetQuery &plan, const std::string &planText,
                                           const Anchors &old, const Database::WriteLog &log,
                                           std::optional<int64_t> totalNow, const ConditionsOf &conditionsOf)
{
    // A seek's first match (a total's only key) and an unordered listing have no place to mend.
    if (old.mends >= kMostMends || (!plan.seekTerms.empty() && !old.keyed) || plan.key == AssetQuery::Key::None ||
        (old.keyed && old.at.size() != old.keys.size()) || (!old.keyed && !old.keys.empty()))
        return nullptr;
    // Every write the listing reads must name its assets.
    std::vector<int64_t> seqs;
    std::vector<const std::vector<int64_t> *> otherWrites; // what else than a trash state it reads
    bool keyWritten = false;
    const std::string keyColumn = columnOf(plan.keyExpr);
    for (const auto &w : log.written) {
        if (!AnchorCache::listingReads(planText, w))
            continue;
        const auto dot = w.find('.');
        const auto it = log.assets.find(w.substr(0, dot));
        if (it == log.assets.end() || !it->second)
            return nullptr;
        for (const int64_t s : *it->second)
            if (std::find(seqs.begin(), seqs.end(), s) == seqs.end())
                seqs.push_back(s);
        if (dot != std::string::npos && w.substr(dot + 1) == keyColumn)
            keyWritten = true;
        if (w != "assets.deleted_at")
            otherWrites.push_back(&*it->second);
    }
    if (seqs.empty())
        return nullptr;
    const bool live = plan.key != AssetQuery::Key::DeletedAt;
    const std::vector<int64_t> countsNow = memberCounts(lib, plan);
    struct Move {
        PageKey place;
        int64_t step;
    };
    std::vector<Move> moves;
    for (const int64_t seq : seqs) {
        // Its place now, if listed.
        std::optional<PageKey> now;
        {
            Sql q;
            q << "SELECT NULL, " << plan.keyExpr << ", " << plan.seqExpr << plan.from << plan.where << " AND "
              << plan.seqExpr << " = ";
            q.bind(seq) << " LIMIT 1";
            auto st = q.prepare(lib.db());
            if (st.step())
                now.emplace(keyValue(plan, st, 1), st.int64(2));
        }
        // Whether it was listed: a live listing held no asset that was absent or in the trash;
        // one that was live and had nothing else the listing reads written was listed if it
        // meets the listing's other conditions now; else, alone, the totals tell.
        std::optional<bool> was;
        const auto before = log.assetsBefore.find(seq);
        if (live && before != log.assetsBefore.end()) {
            const bool touched = std::any_of(otherWrites.begin(), otherWrites.end(), [&](const auto *written) {
                return std::find(written->begin(), written->end(), seq) != written->end();
            });
            if (before->second != Database::AssetBefore::live)
                was = false;
            else if (!touched && conditionsOf)
                was = conditionsOf(seq);
        }
        if (!was && seqs.size() == 1 && totalNow) {
            const int64_t listed = (now ? 1 : 0) - (*totalNow - old.total);
            if (listed == 0 || listed == 1)
                was = listed == 1;
        }
        if (!was && seqs.size() == 1 && live)
            was = listedByCounts(lib, plan, old, countsNow, seq);
        if (!was)
            return nullptr;
        if (*was && now) {
            // Still listed: in the same place unless its key moved.
            if (keyWritten)
                return nullptr;
            continue;
        }
        if (!*was && !now)
            continue;
        if (now) {
            moves.push_back({*now, 1});
            continue;
        }
        // Gone from the listing: its place was its key, which these writes did not change.
        if (keyWritten)
            return nullptr;
        const char *stored = plan.key == AssetQuery::Key::ImportedAt  ? "SELECT imported_at FROM assets WHERE seq = ?"
                             : plan.key == AssetQuery::Key::DeletedAt ? "SELECT deleted_at FROM assets WHERE seq = ?"
                                                                      : nullptr;
        if (!stored)
            return nullptr;
        auto st = lib.db().prepare(stored);
        st.bind(1, seq);
        if (!st.step() || st.isNull(0))
            return nullptr;
        moves.push_back({PageKey(SqlValue(st.text(0)), seq), -1});
    }
    auto mended = std::make_shared<Anchors>(old);
    mended->mends = old.mends + 1;
    mended->memberCounts = countsNow;
    for (const auto &m : moves) {
        mended->total += m.step;
        for (size_t i = 0; i < mended->keys.size() && mended->keyed; ++i)
            if (before(m.place, mended->keys[i]))
                mended->at[i] += m.step;
    }
    // The counters, where they know the total, must agree.
    if (totalNow && *totalNow != mended->total)
        return nullptr;
    g_mended.fetch_add(1, std::memory_order_relaxed);
    return mended;
}

Sql pageSql(const AssetQuery &plan, const std::pair<SqlValue, int64_t> *anchor, int64_t skip, int64_t limit)
{
    Sql q = orderedRows(plan, kAssetColumns, anchor);
    q << " LIMIT ";
    q.bind(limit) << " OFFSET ";
    q.bind(skip);
    return q;
}

// A page of a seek's few matches: their keys (from `anchor` on) sorted from the covering index,
// then the rows.
Sql sparseSeekPageSql(const AssetQuery &plan, const PageKey *anchor, int64_t skip, int64_t limit)
{
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a WHERE a.seq IN (SELECT a.seq FROM assets a WHERE " << kListedLive
      << plan.seekTerms;
    if (anchor) {
        q << " AND (a.imported_at, a.seq) <= (";
        q.bindValue(anchor->first) << ", ";
        q.bind(anchor->second) << ")";
    }
    q << kOrderImported << " LIMIT ";
    q.bind(limit) << " OFFSET ";
    q.bind(skip) << ")" << kOrderImported;
    return q;
}

std::vector<Asset> pageRows(Library &lib, const AssetQuery &plan, const std::pair<SqlValue, int64_t> *anchor,
                            int64_t skip, int64_t limit)
{
    return queryAssets(lib, pageSql(plan, anchor, skip, limit), RowDetail::Light);
}

// The count of the rows, and with a seek the newest match's import time (a walk from there
// reads no newer asset).
Sql countSql(const AssetQuery &plan)
{
    Sql q;
    if (!plan.seekTerms.empty())
        q << "SELECT count(*), max(a.imported_at) FROM assets a WHERE " << kListedLive << plan.seekTerms;
    else if (plan.memberIds.empty())
        q << "SELECT count(*)" << plan.from << (plan.countWhere.text().empty() ? plan.where : plan.countWhere);
    else
        q << "SELECT count(*) FROM (" << orderedRows(plan, "NULL", nullptr) << ")";
    return q;
}

PlanCount countPlan(Library &lib, const AssetQuery &plan)
{
    PlanCount out;
    auto st = countSql(plan).prepare(lib.db());
    st.step();
    out.total = st.int64(0);
    if (!plan.seekTerms.empty() && !st.isNull(1))
        out.first.emplace(SqlValue(st.text(1)), INT64_MAX);
    return out;
}

} // namespace qe::detail
