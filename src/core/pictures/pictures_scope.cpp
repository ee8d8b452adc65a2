/*
 * Turns assets into the file paths of their previews, thumbnails and originals, with one provider
 * per key that recomputes when something it watches changes. Computing a preview path also
 * requests the file if it is missing. When that preview is ready, its callback bumps a version
 * counter, the version entry for that key is invalidated, and the path provider watching the entry
 * computes again and can find the file. Derived asset presentations are kept here too, but load
 * asynchronously and watch nothing.
 */
#include "core/pictures/pictures_scope.h"

#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/library/library_scope.h"
#include "core/providers/app_scope.h"
#include "core/providers/scope_part.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"

#include <QTimer>

size_t qHash(const AssetPreviewPathKey &key, size_t seed)
{
    return qHashMulti(seed, key.assetId, int(key.size));
}

size_t qHash(const AssetThumbnailPathKey &key, size_t seed)
{
    // Hashing has_value() separately keeps a key without a thumbnail path apart from one whose
    // path is empty; value_or alone would feed the same text for both.
    return qHashMulti(seed, key.assetId, key.thumbnailPath.has_value(), key.thumbnailPath.value_or(QString()));
}

namespace {

// The library path once read, else none (also before the engine has started).
std::optional<QString> libraryPathOf(RuntimeScope &runtime)
{
    return runtime.libraryPathSyncProvider()->state();
}

std::optional<QString> currentLibraryId()
{
    // An empty id is treated like a thrown exception, so the caller gets either a non-empty id or
    // none.
    try {
        const QString id = engineCurrentLibraryId();
        if (!id.isEmpty())
            return id;
    } catch (const std::exception &) {
        // The engine is not running yet: no library to name.
    }
    return std::nullopt;
}

// A counter provider over `counters` that recomputes when one of `keys` is bumped.
VersionProvider *versionProvider(const QString &name, VersionCounter *counters, QStringList keys,
                                 std::function<int()> compute)
{
    auto *entry = new VersionProvider(name, std::move(compute));
    // The entry is the connection's context object, so the connection ends with the entry and the
    // captured pointer is not used after that.
    QObject::connect(counters, &VersionCounter::stateChanged, entry, [entry, keys](const QString &bumped) {
        if (keys.contains(bumped))
            entry->invalidate();
    });
    return entry;
}

} // namespace

// ---- the preview path of one asset and size

AssetPreviewPathProvider::AssetPreviewPathProvider(const AppScope &scope, AssetPreviewPathKey key,
                                                   std::shared_ptr<VersionProvider> version)
    : PathProvider(QStringLiteral("assetPreviewPathProvider(%1, %2)").arg(key.assetId, previewSizeName(key.size)),
                   [this] { return computePath(); }),
      m_key(std::move(key)), m_version(std::move(version))
{
    RuntimeScope &runtime = RuntimeScope::of(scope);
    m_runtime = &runtime;
    m_counters = GridScope::of(scope).thumbnailVersionProvider();
    m_service = runtime.previewCacheService();
    // Three things can change the result: a bump of this preview's version, another library path,
    // and another server state, which supplies the base URL for the request.
    watch(m_version.get(), &DerivedProviderBase::stateChanged);
    watch(runtime.libraryPathSyncProvider(), &DerivedProviderBase::stateChanged);
    watch(runtime.localServerStateProvider(), &LocalServerState::stateChanged);
}

AssetPreviewPathProvider::~AssetPreviewPathProvider()
{
    // The request's callback holds a raw pointer to m_computing, so the subscription has to be
    // given up before that member goes away.
    m_subscription.dispose();
}

std::optional<QString> AssetPreviewPathProvider::computePath()
{
    auto *runtime = qobject_cast<RuntimeScope *>(m_runtime.data());
    if (!runtime)
        return std::nullopt;
    // Marks the time in which ensurePreview may call back from inside this function. A bump made
    // then would invalidate this provider in the middle of its own computation, so the callback
    // reads the flag and puts the bump off.
    m_computing = true;
    (void)m_version->state();
    const std::optional<QString> libraryPath = libraryPathOf(*runtime);
    const std::optional<QString> baseUrl = runtime->localServerStateProvider()->state();
    // The new ask is made before the old one is given up, so a request still wanted keeps its place.
    PreviewSubscription previous = std::exchange(m_subscription, PreviewSubscription());
    if (libraryPath && m_service) {
        const QString sizeName = previewSizeName(m_key.size);
        const QString target = assetPreviewFilePath(*libraryPath, m_key.assetId, m_key.size);
        // A file already on disk needs no request; m_subscription then stays empty and the
        // previous one is simply disposed below.
        if (!fileExistsOnDisk(target)) {
            QPointer<ThumbnailVersion> counters = m_counters;
            // Has to be built exactly like the version key in the PicturesScope constructor, asset
            // id, colon, size name. With another spelling the finished preview would bump a key
            // this provider does not listen to, and the path would not be refreshed.
            const QString bumpKey = m_key.assetId + QLatin1Char(':') + sizeName;
            const bool *computing = &m_computing;
            m_subscription = m_service->ensurePreview(m_key.assetId, sizeName, target, *libraryPath, baseUrl, this,
                                                      [counters, bumpKey, computing] {
                                                          if (!counters)
                                                              return;
                                                          // Ready while this very computation asks: it
                                                          // already sees the file; others hear of it next turn.
                                                          if (*computing)
                                                              QTimer::singleShot(0, counters.data(), [counters, bumpKey] {
                                                                  if (counters)
                                                                      counters->trigger(bumpKey);
                                                              });
                                                          else
                                                              counters->trigger(bumpKey);
                                                      });
        }
    }
    previous.dispose();
    m_computing = false;
    // Looks at the disk again after the request, so a preview that became ready during the call is
    // returned at once. Otherwise the recompute after the bump picks it up.
    return existingAssetPreviewPath(libraryPath, m_key.assetId, m_key.size);
}

// ---- the scope

PicturesScope &PicturesScope::of(const AppScope &scope)
{
    return scopePart(scope.library()->domains().pictures);
}

PicturesScope::PicturesScope(const AppScope &scope, QObject *library) : QObject(library)
{
    setObjectName(QStringLiteral("pictures"));
    const AppScope *app = &scope;
    ThumbnailVersion *thumbnails = GridScope::of(scope).thumbnailVersionProvider();
    ColorVersion *colors = GridScope::of(scope).colorVersionProvider();
    RuntimeScope *runtime = &RuntimeScope::of(scope);

    // Each entry answers to its own key and to the shared allKey, so one bump of allKey refreshes
    // all thumbnail versions in use. The key is either a bare asset id, as thumbnails use it, or
    // an id with a size name, as previews do.
    m_thumbnailVersionFor = std::make_unique<ProviderFamily<QString, VersionProvider>>(
        QStringLiteral("thumbnailVersionForAssetProvider"),
        [thumbnails](const QString &key) {
            QPointer<ThumbnailVersion> counters = thumbnails;
            return versionProvider(QStringLiteral("thumbnailVersionForAssetProvider(%1)").arg(key), thumbnails,
                                   {key, ThumbnailVersion::allKey},
                                   [counters, key] { return counters ? counters->versionFor(key) : 0; });
        },
        FamilyLifetime::AutoDispose, this);
    // Colors have no shared key here: an entry recomputes only when its own asset id is bumped.
    m_colorVersionFor = std::make_unique<ProviderFamily<QString, VersionProvider>>(
        QStringLiteral("colorVersionForAssetProvider"),
        [colors](const QString &assetId) {
            QPointer<ColorVersion> counters = colors;
            return versionProvider(QStringLiteral("colorVersionForAssetProvider(%1)").arg(assetId), colors, {assetId},
                                   [counters, assetId] { return counters ? counters->version(assetId) : 0; });
        },
        FamilyLifetime::AutoDispose, this);
    m_previewPath = std::make_unique<ProviderFamily<AssetPreviewPathKey, AssetPreviewPathProvider>>(
        QStringLiteral("assetPreviewPathProvider"),
        [this, app](const AssetPreviewPathKey &key) {
            // The version is looked up per size, so a bump for one size's key does not by itself
            // recompute the asset's other sizes.
            auto version = m_thumbnailVersionFor->get(key.assetId + QLatin1Char(':') + previewSizeName(key.size));
            return new AssetPreviewPathProvider(*app, key, std::move(version));
        },
        FamilyLifetime::AutoDispose, this);
    m_thumbnailPath = std::make_unique<ProviderFamily<AssetThumbnailPathKey, PathProvider>>(
        QStringLiteral("assetThumbnailPathProvider"),
        [this, runtime](const AssetThumbnailPathKey &key) {
            // The compute function captures this shared pointer and so keeps the version entry
            // alive as long as the path entry, although the version family is AutoDispose.
            std::shared_ptr<VersionProvider> version = m_thumbnailVersionFor->get(key.assetId);
            QPointer<RuntimeScope> rt = runtime;
            auto *entry = new PathProvider(
                QStringLiteral("assetThumbnailPathProvider(%1, %2)").arg(key.assetId, key.thumbnailPath.value_or(QStringLiteral("null"))),
                [version, rt, key]() -> std::optional<QString> {
                    (void)version->state();
                    return rt ? assetThumbnailPath(libraryPathOf(*rt), key.thumbnailPath) : std::nullopt;
                });
            // The version number is not part of the path. Watching it makes the path be worked out
            // again after a bump, even where the resulting text is the same.
            entry->watch(version.get(), &DerivedProviderBase::stateChanged);
            entry->watch(runtime->libraryPathSyncProvider(), &DerivedProviderBase::stateChanged);
            return entry;
        },
        FamilyLifetime::AutoDispose, this);
    m_originalPath = std::make_unique<ProviderFamily<Asset, PathProvider>>(
        QStringLiteral("assetOriginalFilePathProvider"),
        [runtime](const Asset &asset) {
            QPointer<RuntimeScope> rt = runtime;
            auto *entry = new PathProvider(
                QStringLiteral("assetOriginalFilePathProvider(") + asset.toString() + QLatin1Char(')'),
                [rt, asset]() -> std::optional<QString> {
                    if (!rt)
                        return std::nullopt;
                    OriginalFileContext context;
                    // An encrypted original is reached through the local server with a library id
                    // and the sessions, a plain one through the library folder. Only the fields of
                    // the chosen way are filled; the others keep their defaults.
                    if (isEncryptedOriginal(asset)) {
                        context.serverBaseUrl = rt->localServerStateProvider()->state();
                        context.libraryId = currentLibraryId();
                        context.sessions = rt->desktopSessions();
                    } else {
                        context.libraryPath = libraryPathOf(*rt);
                    }
                    return assetOriginalFilePath(asset, context);
                });
            // Chosen by the same test as in the compute function, so a new library path does not
            // recompute encrypted originals, and a session change does not recompute plain ones.
            if (isEncryptedOriginal(asset)) {
                entry->watch(runtime->localServerStateProvider(), &LocalServerState::stateChanged);
                entry->watch(runtime->desktopSessions(), &DesktopSessions::sessionChanged);
            } else {
                entry->watch(runtime->libraryPathSyncProvider(), &DerivedProviderBase::stateChanged);
            }
            return entry;
        },
        FamilyLifetime::AutoDispose, this);
    // Kept rather than AutoDispose: the result of several engine reads outlives its users, and
    // since no source is watched, a change to a derived asset shows only after its id is
    // invalidated.
    m_derivedPresentation = std::make_unique<ProviderFamily<QString, PresentationProvider>>(
        QStringLiteral("derivedAssetPresentationProvider"),
        [](const QString &assetId) {
            return new PresentationProvider(QStringLiteral("derivedAssetPresentationProvider(%1)").arg(assetId),
                                            [assetId] { return loadDerivedAssetPresentation(assetId); });
        },
        FamilyLifetime::Kept, this);
}

PicturesScope::~PicturesScope() = default;
