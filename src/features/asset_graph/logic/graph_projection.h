// The bounded neighbourhood of one asset: the assets linked to it directly or through one
// asset between, and the links among them, walked breadth first through a relationship
// repository. The bounds cap what one walk may ask of the loopback API; the status line quotes
// them to the user.
#pragma once

#include "features/asset_relationships/logic/asset_relation.h"
#include "engine_types_assets.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class RelationshipRepository;

inline constexpr int graphMaxHops = 2;
inline constexpr int graphMaxExpandedAssets = 32;
inline constexpr int graphMaxAssets = 120;
inline constexpr int graphMaxEdges = 240;
inline constexpr int graphMaxAssetReads = 152;

struct AssetGraphProjection {
    // In the order first loaded, the root first when it could be read.
    QList<Asset> assets;
    // In the order recorded; both ends of each are in `assets`.
    QList<AssetRelation> relations;
    // Ids whose asset or relationship read failed, each once, in the order of the first failure.
    QStringList unavailableAssetIds;
    // A bound was reached.
    bool truncated = false;

    static const AssetGraphProjection &empty();
    bool isEmpty() const { return assets.isEmpty() && relations.isEmpty() && unavailableAssetIds.isEmpty() && !truncated; }
};

namespace AssetGraphProjectionLoader {

// Never fails: a read that failed lands in `unavailableAssetIds`. `isCurrent` is asked before
// and after every request; false stops the walk, which then answers what it has.
QCoro::Task<AssetGraphProjection> load(std::shared_ptr<RelationshipRepository> repository, QString rootAssetId,
                                       std::function<bool()> isCurrent);

} // namespace AssetGraphProjectionLoader
