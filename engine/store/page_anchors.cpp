#include "store/page_anchors.h"

#include "store/store_internal.h"

#include <sqlite3.h>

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
        }
        ++n;
    }
    anchors->total = n;
    anchors->keyed = true;
    return anchors;
}

Sql pageSql(const AssetQuery &plan, const std::pair<SqlValue, int64_t> *anchor, int64_t skip, int64_t limit)
{
    Sql q = orderedRows(plan, kAssetColumns, anchor);
    q << " LIMIT ";
    q.bind(limit) << " OFFSET ";
    q.bind(skip);
    return q;
}

// A page of a seek's few matches: their keys sorted from the covering index, then the rows.
Sql sparseSeekPageSql(const AssetQuery &plan, int64_t skip, int64_t limit)
{
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a WHERE a.seq IN (SELECT a.seq FROM assets a WHERE a.deleted_at IS NULL"
      << plan.seekTerms << kOrderImported << " LIMIT ";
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
        q << "SELECT count(*), max(a.imported_at) FROM assets a WHERE a.deleted_at IS NULL" << plan.seekTerms;
    else if (plan.memberIds.empty())
        q << "SELECT count(*)" << plan.from << plan.where;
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
