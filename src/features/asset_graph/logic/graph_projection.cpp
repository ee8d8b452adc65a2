/*
 * Walks the links around a root asset with a queue of ids and depths, one awaited request at a
 * time, and gathers what it meets in a Walk that is copied into the projection at the end. Each
 * popped id is read if it is not yet held, then its relations are listed and followed. A far asset
 * is stored before its relation, so no recorded relation points at an asset the projection lacks.
 * Failed reads are noted and the walk goes on, while a stale walk leaves by throwing Stopped and
 * still reaches the common return.
 */
#include "graph_projection.h"

#include "features/asset_relationships/data/relationship_repository.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <deque>

Q_LOGGING_CATEGORY(lcGraphWalk, "quonta.graph.walk")

const AssetGraphProjection &AssetGraphProjection::empty()
{
    static const AssetGraphProjection none;
    return none;
}

namespace AssetGraphProjectionLoader {

namespace {

// Insertion-ordered maps of the walk.
struct Walk {
    QList<Asset> assets;
    QHash<QString, qsizetype> assetAt;
    QList<AssetRelation> relations;
    QSet<QString> relationIds;
    QStringList unavailable;
    QSet<QString> expanded;
    int expansions = 0;
    // Ids that were due an asset read, failed ones included, so a far asset that failed once is
    // not requested again through another relation.
    QSet<QString> readAttempts;
    bool truncated = false;

    bool holds(const QString &id) const { return assetAt.contains(id); }
    // The index is taken before the append, so the first asset gets 0. Storing a held id again
    // would put it in assets twice; callers ask holds() first.
    void store(const Asset &asset)
    {
        assetAt.insert(asset.id, assets.size());
        assets.append(asset);
    }
    AssetGraphProjection projection() const
    {
        AssetGraphProjection out;
        out.assets = assets;
        out.relations = relations;
        for (const QString &id : unavailable)
            if (!out.unavailableAssetIds.contains(id))
                out.unavailableAssetIds.append(id);
        out.truncated = truncated;
        return out;
    }
};

// Not derived from std::exception, so a handler that records a failed read cannot take a stopped
// walk for one.
class Stopped {};

} // namespace

QCoro::Task<AssetGraphProjection> load(std::shared_ptr<RelationshipRepository> repository, QString rootAssetId, std::function<bool()> isCurrent)
{
    Walk walk;
    const auto current = [&isCurrent] {
        if (isCurrent && !isCurrent())
            throw Stopped();
    };
    // With two hops the root is expanded at depth 0 and its neighbours at depth 1. Assets found
    // from those are stored too, but leave the queue at depth 2, where they only set truncated.
    std::deque<std::pair<QString, int>> queue{{rootAssetId, 0}};
    try {
        while (!queue.empty()) {
            const auto [id, depth] = queue.front();
            queue.pop_front();
            current();
            // Before the duplicate test: an entry met again at the last hop still says the view
            // is bounded.
            if (depth >= graphMaxHops || walk.expansions >= graphMaxExpandedAssets) {
                walk.truncated = true;
                continue;
            }
            if (walk.expanded.contains(id))
                continue;
            walk.expanded.insert(id);
            ++walk.expansions;
            try {
                if (!walk.holds(id)) {
                    walk.readAttempts.insert(id);
                    auto reading = repository->asset(id);
                    const std::optional<Asset> asset = co_await reading;
                    if (!asset)
                        throw AppException(QStringLiteral("Asset is unavailable"));
                    walk.store(*asset);
                }
                current();
                auto listing = repository->relationships(id);
                QList<AssetRelation> relations = co_await listing;
                current();
                // Sorting by id makes the choice of relations that fit under the bounds
                // independent of the order of the reply.
                std::sort(relations.begin(), relations.end(), [](const AssetRelation &a, const AssetRelation &b) { return a.id < b.id; });
                for (const AssetRelation &relation : std::as_const(relations)) {
                    current();
                    if (!relation.direction(id) || walk.relationIds.contains(relation.id))
                        continue;
                    if (walk.relations.size() >= graphMaxEdges) {
                        walk.truncated = true;
                        break;
                    }
                    const QString far = relation.other(id);
                    if (!walk.holds(far)) {
                        // Goes on instead of leaving the loop: a later relation may join two
                        // assets already held, and that one still fits.
                        if (walk.assets.size() >= graphMaxAssets) {
                            walk.truncated = true;
                            continue;
                        }
                        if (walk.readAttempts.contains(far))
                            continue;
                        walk.readAttempts.insert(far);
                        // The root's read counts as well: 152 ids may be tried, and the 153rd ends
                        // this listing before its request is sent.
                        if (walk.readAttempts.size() > graphMaxAssetReads) {
                            walk.truncated = true;
                            break;
                        }
                        std::optional<Asset> asset;
                        try {
                            auto reading = repository->asset(far);
                            asset = co_await reading;
                        } catch (const std::exception &e) {
                            qCDebug(lcGraphWalk).noquote() << "[Graph] asset read failed:" << far << e.what();
                        }
                        current();
                        if (!asset) {
                            walk.unavailable.append(far);
                            continue;
                        }
                        walk.store(*asset);
                    }
                    walk.relations.append(relation);
                    walk.relationIds.insert(relation.id);
                    if (!walk.expanded.contains(far))
                        queue.emplace_back(far, depth + 1);
                }
            } catch (const Stopped &) {
                throw;
            } catch (const std::exception &e) {
                // When the listing fails rather than the asset read, the asset stays in assets and
                // its id is also reported as unavailable.
                qCDebug(lcGraphWalk).noquote() << "[Graph] node read failed:" << id << e.what();
                walk.unavailable.append(id);
            }
        }
    } catch (const Stopped &) {
        // A newer walk or the screen's end owns the state; what was read is answered anyway.
    }
    co_return walk.projection();
}

} // namespace AssetGraphProjectionLoader
