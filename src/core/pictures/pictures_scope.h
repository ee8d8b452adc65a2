// The open library's picture paths and their change counters, as providers a view holds while
// it shows a picture. Library data, a child of the LibraryScope: a switch builds a new one, so
// read `PicturesScope::of(scope)` again on AppScope::librarySwitched.
//
// API (stable; AssetThumbnail, RegionThumbnail, viewers and covers build on it):
//   auto &pictures = PicturesScope::of(scope);
//   pictures.thumbnailVersionForAssetProvider().get(key)   DerivedProvider<int>: counter of key + "*"
//   pictures.colorVersionForAssetProvider().get(assetId)   DerivedProvider<int>: counter of the id
//   pictures.assetPreviewPathProvider().get({assetId, PreviewSize::medium})
//       AssetPreviewPathProvider: the best existing preview of that size or smaller; asks the
//       window's PreviewCacheService for a missing one and recomputes when it is ready
//   pictures.assetThumbnailPathProvider().get({assetId, asset.thumbnailPath})
//   pictures.assetOriginalFilePathProvider().get(asset)
//   pictures.derivedAssetPresentationProvider().get(assetId)
//       AsyncProvider<std::optional<DerivedAssetPresentation>>, kept per id until invalidated
// Every entry is a DerivedProvider<std::optional<QString>> (or <int>): `state()` reads (and starts
// following), `stateChanged` says it changed. Entries are auto-dispose: hold the shared_ptr as long
// as the picture is shown. Bumps go through GridScope's ThumbnailVersion / ColorVersion.
#pragma once

#include "core/pictures/derived_asset_presentation.h"
#include "core/pictures/preview_paths.h"
#include "core/providers/provider.h"
#include "core/services/preview_cache_service.h"

#include <QObject>
#include <QPointer>
#include <memory>

class AppScope;
class ThumbnailVersion;
class ColorVersion;

struct AssetPreviewPathKey {
    QString assetId;
    PreviewSize size = PreviewSize::medium;
    bool operator==(const AssetPreviewPathKey &) const = default;
};
size_t qHash(const AssetPreviewPathKey &key, size_t seed = 0);

struct AssetThumbnailPathKey {
    QString assetId;
    std::optional<QString> thumbnailPath;
    bool operator==(const AssetThumbnailPathKey &) const = default;
};
size_t qHash(const AssetThumbnailPathKey &key, size_t seed = 0);

using PathProvider = DerivedProvider<std::optional<QString>>;
using VersionProvider = DerivedProvider<int>;

// One asset's preview of one size. While the file is missing it holds a subscription with the
// preview cache service, given up when it recomputes or goes.
class AssetPreviewPathProvider : public PathProvider {
public:
    AssetPreviewPathProvider(const AppScope &scope, AssetPreviewPathKey key, std::shared_ptr<VersionProvider> version);
    ~AssetPreviewPathProvider() override;
    const AssetPreviewPathKey &key() const { return m_key; }

private:
    std::optional<QString> computePath();

    AssetPreviewPathKey m_key;
    std::shared_ptr<VersionProvider> m_version;
    QPointer<ThumbnailVersion> m_counters;
    QPointer<PreviewCacheService> m_service;
    QPointer<QObject> m_runtime;
    PreviewSubscription m_subscription;
    bool m_computing = false;
};

class PicturesScope : public QObject {
    Q_OBJECT

public:
    static PicturesScope &of(const AppScope &scope);
    PicturesScope(const AppScope &scope, QObject *library);
    ~PicturesScope() override;

    ProviderFamily<QString, VersionProvider> &thumbnailVersionForAssetProvider() const { return *m_thumbnailVersionFor; }
    ProviderFamily<QString, VersionProvider> &colorVersionForAssetProvider() const { return *m_colorVersionFor; }
    ProviderFamily<AssetPreviewPathKey, AssetPreviewPathProvider> &assetPreviewPathProvider() const { return *m_previewPath; }
    ProviderFamily<AssetThumbnailPathKey, PathProvider> &assetThumbnailPathProvider() const { return *m_thumbnailPath; }
    ProviderFamily<Asset, PathProvider> &assetOriginalFilePathProvider() const { return *m_originalPath; }
    using PresentationProvider = AsyncProvider<std::optional<DerivedAssetPresentation>>;
    ProviderFamily<QString, PresentationProvider> &derivedAssetPresentationProvider() const { return *m_derivedPresentation; }

private:
    std::unique_ptr<ProviderFamily<QString, VersionProvider>> m_thumbnailVersionFor;
    std::unique_ptr<ProviderFamily<QString, VersionProvider>> m_colorVersionFor;
    std::unique_ptr<ProviderFamily<AssetPreviewPathKey, AssetPreviewPathProvider>> m_previewPath;
    std::unique_ptr<ProviderFamily<AssetThumbnailPathKey, PathProvider>> m_thumbnailPath;
    std::unique_ptr<ProviderFamily<Asset, PathProvider>> m_originalPath;
    std::unique_ptr<ProviderFamily<QString, PresentationProvider>> m_derivedPresentation;
};
