// Derived assets (a region cut from an image, a clip cut from a video or audio file) resolved to
// their source, for the detail viewer's preview and the thumbnail and palette code.
//
// API (stable):
//   DerivedAssetPresentation { kind (spatial | temporal), backing, sourceAsset, spatialSelection or
//     temporalSelection }
//   loadDerivedAssetPresentation(assetId)   the engine's reads in turn; none when the id is not derived
//   PicturesScope::of(scope).derivedAssetPresentationProvider().get(assetId)   the same, kept per id
//     until invalidated (the region editor invalidates an id after it saves)
//   regionRepresentationPath(libraryPath, backing)   the cached image of a region, only while the
//     backing is available and the sidecar names exactly its signature
#pragma once

#include "engine_types_assets.h"
#include "engine_types_semantic_media.h"

#include <QCoroTask>
#include <QString>
#include <optional>

struct DerivedAssetPresentation {
    enum class Kind { spatial, temporal };
    Kind kind = Kind::spatial;
    DerivedAssetBacking backing;
    // Absent when the source is missing or the engine no longer knows it.
    std::optional<Asset> sourceAsset;
    // The selection of the backing's kind; absent when the engine has none.
    std::optional<SpatialSelection> spatialSelection;
    std::optional<TemporalSelection> temporalSelection;
    bool operator==(const DerivedAssetPresentation &) const = default;
};

QCoro::Task<std::optional<DerivedAssetPresentation>> loadDerivedAssetPresentation(QString assetId);

std::optional<QString> regionRepresentationPath(const std::optional<QString> &libraryPath,
                                                const DerivedAssetBacking &backing);
