/*
 * Turns the id of the shown asset into what the detail view draws: the asset and its place in the
 * grid, the kind of preview and the file behind it. resolve looks in the loaded grid, then the
 * selection, then fetches the asset itself; showAsset stores the result, refreshFiles follows its
 * derived presentation and bindFiles its file paths, and later changes of those sources run the
 * matching step again. Stepping and jumping do not set the id here but go through
 * syncDetailNavigation. The player service is shared with the presentation, which pauses playback
 * and may resume it at its end.
 */
#include "asset_display_view_state.h"

#include "animated_raster_playback.h"
#include "animated_raster_player_state.h"
#include "api/assets/read.h"
#include "api/helpers.h"
#include "asset_display_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/pictures/pictures_scope.h"
#include "core/pictures/preview_paths.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "detail_player_service.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "mpv_player.h"
#include "presentation_controller.h"
#include "playback_scope.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <QLoggingCategory>

// Declared here and defined in asset_display_scope.cpp; a second definition would clash at link
// time.
Q_DECLARE_LOGGING_CATEGORY(lcAssetDisplay)

namespace {

QCoro::Task<void> openWithSystem(QString path)
{
    // openInSystem drops the task, so a failed launch ends here as a warning.
    try {
        auto open = api::openFileInSystem(path);
        co_await open;
    } catch (const std::exception &e) {
        qCWarning(lcAssetDisplay) << "openFileInSystem failed:" << e.what();
    }
}

// Null means there is no scope or no settings value yet. The getters turn that into their
// defaults: backdrop, heads-up bar and filmstrip on, volume 100.
const PreviewSettingsState *previewSettingsOf(AppScope *scope)
{
    if (!scope)
        return nullptr;
    const auto &now = SettingsScope::of(*scope).previewSettingsProvider()->peek();
    return now.hasValue() ? &now.value() : nullptr;
}

} // namespace

AssetDisplayViewState::AssetDisplayViewState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AssetDisplayViewState::~AssetDisplayViewState()
{
    // QObject's destructor would also cut these, but only after this class's members are gone;
    // cutting them first keeps a late signal from running a slot on destroyed members.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    for (const auto &c : std::as_const(m_fileConnections))
        disconnect(c);
    disconnect(m_derivedConnection);
    if (m_service)
        m_service->stop();
}

void AssetDisplayViewState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // The service belongs to the old scope; null makes playerService look it up again in the new
    // one.
    m_service = nullptr;
    reconnect();
    publish();
    resolve();
}

void AssetDisplayViewState::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    const bool hadOne = !m_assetId.isEmpty();
    m_assetId = id;
    // Another asset in the same view: the player stops before the next preview plays. The
    // view may be left and the same asset opened again in it, with its preview kept: that one
    // has to start again too.
    if (hadOne) {
        stopPlayer();
        m_playerStopped = true;
    }
    // Going from A to no asset and back to A stops the player, then raises the take from, say, 0
    // to 1, so the return can be told apart although the id is the same. The first id ever set
    // leaves the take alone.
    if (!id.isEmpty() && m_playerStopped) {
        m_playerStopped = false;
        ++m_playbackTake;
    }
    publish();
    resolve();
}

AssetDisplayScope *AssetDisplayViewState::display() const
{
    return m_scope ? &AssetDisplayScope::of(*m_scope) : nullptr;
}

DetailPlayerService *AssetDisplayViewState::playerService() const
{
    // Looked up at first need and then kept. Without a scope it stays null, so callers have to
    // check.
    if (!m_service && m_scope)
        m_service = PlaybackScope::of(*m_scope).detailPlayerServiceProvider();
    return m_service;
}

void AssetDisplayViewState::reconnect()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_scope)
        return;
    m_connections << connect(GridScope::of(*m_scope).assetGridProvider(), &AssetGridNotifier::stateChanged, this,
                             &AssetDisplayViewState::resolve);
    m_connections << connect(SelectionScope::of(*m_scope).selectedAssetProvider(), &SelectedAsset::stateChanged, this,
                             &AssetDisplayViewState::resolve);
    PreviewSettings *settings = SettingsScope::of(*m_scope).previewSettingsProvider();
    m_connections << connect(settings, &PreviewSettings::stateChanged, this, &AssetDisplayViewState::publish);
    // The fetched asset belongs to the library being left. Without the reset, loadStandalone would
    // find its id unchanged and show the old copy again.
    m_connections << connect(m_scope, &AppScope::librarySwitched, this, [this] {
        m_standaloneFor.reset();
        m_standalone.reset();
        resolve();
    });
}

void AssetDisplayViewState::resolve()
{
    if (!m_scope || m_assetId.isEmpty())
        return;
    const AssetGridState &grid = GridScope::of(*m_scope).assetGridProvider()->state();
    const std::optional<Asset> &selected = SelectionScope::of(*m_scope).selectedAssetProvider()->state();
    const bool selectedIsShown = selected && selected->id == m_assetId;
    // The grid is asked first because it also gives neighbours and a position. With a window
    // starting at 200 and the asset at i = 3, the index is 3 in the loaded list and 203 in the
    // whole grid. The total falls back to the loaded size when the grid has no count.
    if (grid.assets) {
        const QList<Asset> &loaded = *grid.assets;
        for (qsizetype i = 0; i < loaded.size(); ++i)
            if (loaded.at(i).id == m_assetId) {
                const int total = int(grid.totalCount.value_or(loaded.size()));
                showAsset(loaded.at(i), loaded, int(i), int(i + grid.pagedWindowStart), total);
                return;
            }
    }
    // An asset outside the loaded grid is shown alone, as number 0 of 1, with no neighbours to
    // step to. This also works before the grid has loaded.
    if (selectedIsShown) {
        showAsset(*selected, {*selected}, 0, 0, 1);
        return;
    }
    if (!grid.assets) {
        // The grid has not loaded: a spinner until it has.
        m_status = Status::Loading;
        shown();
        return;
    }
    loadStandalone();
}

void AssetDisplayViewState::loadStandalone()
{
    // resolve runs on each grid or selection change, so an id already asked for does not start
    // another fetch: a found asset is shown again, and a pending or failed one is left as it is.
    if (m_standaloneFor == m_assetId) {
        if (m_standalone)
            showAsset(*m_standalone, {*m_standalone}, 0, 0, 1);
        return;
    }
    m_standaloneFor = m_assetId;
    m_standalone.reset();
    m_status = Status::Loading;
    shown();
    // When a fetch for A ends after one for B has begun, A's number is out of date and its answer
    // is dropped.
    const int generation = ++m_standaloneGeneration;
    QPointer<AssetDisplayViewState> self(this);
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would live in the lambda object, which is gone once this function returns.
    auto run = [](QPointer<AssetDisplayViewState> self, QString id, int generation) -> QCoro::Task<void> {
        std::optional<Asset> found;
        try {
            auto fetch = api::getAssetById(id);
            found = co_await fetch;
        } catch (const std::exception &e) {
            qCWarning(lcAssetDisplay) << "getAssetById failed:" << e.what();
        }
        if (!self || generation != self->m_standaloneGeneration)
            co_return;
        self->m_standalone = found;
        if (found) {
            self->showAsset(*found, {*found}, 0, 0, 1);
        } else {
            // A failed fetch and an unknown id both end here. With m_asset empty, refreshFiles
            // lets go of the earlier asset's files.
            self->m_status = Status::NotFound;
            self->m_asset.reset();
            self->m_loaded.clear();
            self->m_index = -1;
            self->shown();
            self->refreshFiles();
        }
    };
    run(self, m_assetId, generation);
}

void AssetDisplayViewState::showAsset(std::optional<Asset> asset, QList<Asset> loaded, int index, int globalIndex, int total)
{
    const bool sameAsset = m_asset && asset && m_asset->id == asset->id;
    const bool same = m_status == Status::Shown && sameAsset && *m_asset == *asset && m_index == index && m_globalIndex == globalIndex
                      && m_total == total && m_loaded.size() == loaded.size();
    // Stored before the early return because `same` compares only the lengths of the lists: stepTo
    // and bindThumbnail then work on the current neighbours even when no change is announced.
    m_loaded = std::move(loaded);
    if (same)
        return;
    m_asset = std::move(asset);
    m_index = index;
    m_globalIndex = globalIndex;
    m_total = total;
    m_status = Status::Shown;
    if (m_backdrop && m_asset)
        m_backdrop->setAsset(*m_asset);
    shown();
    // A new position or total leaves the files bound; binding them again would first clear the
    // paths and the choice.
    if (!sameAsset)
        refreshFiles();
}

void AssetDisplayViewState::refreshFiles()
{
    // Cut before the entry is replaced, so a late change of the previous asset's presentation does
    // not reach the new one.
    disconnect(m_derivedConnection);
    m_derivedEntry.reset();
    m_derived = {};
    m_clip.reset();
    if (!m_scope || !m_asset) {
        bindFiles({}, std::nullopt);
        return;
    }
    m_derivedEntry = PicturesScope::of(*m_scope).derivedAssetPresentationProvider().get(m_asset->id);
    m_derivedConnection = connect(m_derivedEntry.get(), &AsyncProviderBase::stateChanged, this, &AssetDisplayViewState::applyDerived);
    // The connection reports later changes only, so the present state is applied by hand.
    applyDerived();
}

void AssetDisplayViewState::applyDerived()
{
    if (!m_scope || !m_asset || !m_derivedEntry)
        return;
    const auto &state = m_derivedEntry->state();
    using In = DerivedPreviewInputs;
    In in;
    in.pathIsDerived = m_asset->filePath.startsWith(u"quonta://derived/");
    // Null both when there is no value and when the value is empty. An asset without a derived
    // presentation thus leaves in.presentation at its default.
    const DerivedAssetPresentation *p = state.hasValue() && state.value() ? &*state.value() : nullptr;
    std::optional<QString> regionPath;
    if (state.isLoading()) {
        in.presentation = In::Presentation::loading;
    } else if (state.hasError()) {
        in.presentation = In::Presentation::failed;
        in.failure = state.errorMessage();
    } else if (p) {
        const bool spatial = p->kind == DerivedAssetPresentation::Kind::spatial;
        in.presentation = spatial ? In::Presentation::spatial : In::Presentation::temporal;
        // The cast goes by number, so the two availability enums must keep the same values in
        // step.
        in.availability = In::Availability(int(p->backing.availability));
        in.sourcePresent = p->sourceAsset && !p->sourceAsset->isMissing;
        in.hasSelection = spatial ? p->spatialSelection.has_value() : p->temporalSelection.has_value();
        if (spatial) {
            regionPath = regionRepresentationPath(RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state(), p->backing);
            in.hasRegionImage = regionPath.has_value();
        }
    }
    const DerivedPreview derived = derivedPreviewFor(in);
    std::optional<TemporalClipRange> clip;
    // Clip mode is taken to mean that p, its temporal selection and its source asset exist: they
    // are dereferenced here and below without a test, so derivedPreviewFor must keep to that. An
    // invalid range leaves the clip empty but not the mode.
    if (derived.mode == DerivedPreview::Mode::clip) {
        TemporalClipRange range{p->temporalSelection->startUs, p->temporalSelection->endUs, title()};
        if (range.isValid())
            clip = range;
    }
    // A clip plays its source asset's file, while title and thumbnails stay with m_asset.
    const Asset media = derived.mode == DerivedPreview::Mode::clip ? *p->sourceAsset : *m_asset;
    // Between two ordinary assets the derived preview and the clip are equal; the differing media
    // id is what brings on the new binding. A repeated signal with nothing new leaves the files
    // alone.
    const bool changed = derived != m_derived || clip != m_clip || !m_mediaAsset || m_mediaAsset->id != media.id;
    m_derived = derived;
    m_clip = clip;
    if (changed || !m_original) {
        bindFiles(media, derived.mode == DerivedPreview::Mode::region ? regionPath : std::nullopt);
        publish();
    }
}

void AssetDisplayViewState::bindFiles(const Asset &media, std::optional<QString> overridePath)
{
    // The old connections and paths all go first, so nothing of the previous media is published
    // with the new one.
    for (const auto &c : std::as_const(m_fileConnections))
        disconnect(c);
    m_fileConnections.clear();
    m_original.reset();
    m_previewEntry.reset();
    m_previewPath.reset();
    m_choice = {};
    m_mediaAsset.reset();
    if (!m_scope || !m_asset) {
        publish();
        return;
    }
    m_mediaAsset = media;
    PicturesScope &pictures = PicturesScope::of(*m_scope);
    m_original = pictures.assetOriginalFilePathProvider().get(media);
    m_previewEntry = pictures.assetPreviewPathProvider().get({media.id, PreviewSize::large});
    // Whichever source changed, the choice is made anew from all inputs. The override path is
    // captured by value because the lambda outlives this call.
    auto recompute = [this, overridePath] {
        if (!m_mediaAsset || !m_scope)
            return;
        const Asset &asset = *m_mediaAsset;
        m_previewPath = m_previewEntry ? m_previewEntry->state() : std::nullopt;
        ImageFileInputs in;
        in.assetId = asset.id;
        in.fileName = asset.filename;
        in.filePath = asset.filePath;
        in.overridePath = overridePath;
        in.libraryPath = RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state();
        in.previewPath = m_previewPath;
        in.encrypted = isEncryptedOriginal(asset);
        // The original's provider state is passed on for encrypted files only; for others
        // encryptedUrl stays unset.
        if (in.encrypted && m_original)
            in.encryptedUrl = m_original->state();
        in.animated = asset.isAnimated;
        const ImageFileChoice next = chooseImageFile(in);
        m_choice = next;
        publish();
    };
    m_fileConnections << connect(m_original.get(), &DerivedProviderBase::stateChanged, this, recompute);
    m_fileConnections << connect(m_previewEntry.get(), &DerivedProviderBase::stateChanged, this, recompute);
    m_fileConnections << connect(RuntimeScope::of(*m_scope).libraryPathSyncProvider(), &DerivedProviderBase::stateChanged, this,
                                 recompute);
    // The first run is by hand, so there is a choice before any of the three sources changes.
    recompute();
}

QString AssetDisplayViewState::title() const
{
    if (!m_asset)
        return {};
    return m_asset->title && !m_asset->title->isEmpty() ? *m_asset->title : m_asset->filename;
}

AssetDisplayViewState::Kind AssetDisplayViewState::kind() const
{
    // The derived mode outranks the mime type: a region is an image and a clip is a video,
    // whatever the asset's own type. Only an ordinary asset goes on to the mime type.
    switch (m_derived.mode) {
    case DerivedPreview::Mode::loading:
    case DerivedPreview::Mode::unavailable: return Kind::Derived;
    case DerivedPreview::Mode::region: return Kind::Image;
    case DerivedPreview::Mode::clip: return Kind::Video;
    case DerivedPreview::Mode::ordinary: break;
    }
    const PreviewKind shown = shownPreviewKind(mimeType());
    if (shown == PreviewKind::board)
        return Kind::Board;
    // Board is mapped by name; the other kinds are cast by number, so Kind and PreviewKind must
    // agree in value.
    return Kind(int(shown));
}

QString AssetDisplayViewState::fallbackIcon() const
{
    const QString extension = imageExtension(fileName());
    return isArchiveExtension(extension) ? QStringLiteral("folder_zip") : QStringLiteral("description");
}

QString AssetDisplayViewState::storedThumbnail() const
{
    if (!m_asset || !m_scope)
        return {};
    return assetThumbnailPath(RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state(), m_asset->thumbnailPath).value_or(QString());
}

bool AssetDisplayViewState::encrypted() const
{
    return m_asset && isEncryptedOriginal(*m_asset);
}

QString AssetDisplayViewState::mediaSource() const
{
    return m_original ? m_original->state().value_or(QString()) : QString();
}

bool AssetDisplayViewState::immersiveBackground() const
{
    const PreviewSettingsState *s = previewSettingsOf(m_scope);
    return !s || s->immersiveBackgroundEnabled;
}

bool AssetDisplayViewState::showHud() const
{
    const PreviewSettingsState *s = previewSettingsOf(m_scope);
    return !s || s->showMediaViewHud;
}

bool AssetDisplayViewState::showFilmstrip() const
{
    const PreviewSettingsState *s = previewSettingsOf(m_scope);
    return !s || s->showMediaViewFilmstrip;
}

double AssetDisplayViewState::globalVolume() const
{
    const PreviewSettingsState *s = previewSettingsOf(m_scope);
    return s ? s->globalVolume : 100;
}

void AssetDisplayViewState::setBackdrop(AssetThumbnailSources *sources)
{
    if (sources == m_backdrop)
        return;
    m_backdrop = sources;
    // A backdrop set late gets the current asset at once; showAsset hands it the later ones.
    if (m_backdrop && m_asset)
        m_backdrop->setAsset(*m_asset);
    publish();
}

void AssetDisplayViewState::stepTo(int loadedIndex)
{
    if (!m_scope || loadedIndex < 0 || loadedIndex >= m_loaded.size() || loadedIndex == m_index)
        return;
    // Copied, because the selection change during navigation can run resolve and replace m_loaded.
    // The default options push no history entry, so stepping moves the open viewer in place.
    const Asset target = m_loaded.at(loadedIndex);
    syncDetailNavigation(*m_scope, this, target.id, target);
}

void AssetDisplayViewState::jumpTo(int globalIndex)
{
    if (!m_scope)
        return;
    // m_globalIndex - m_index is the global position of the first loaded asset: 203 - 3 gives 200.
    const HudJump jump = hudJumpFor(globalIndex, m_total, m_globalIndex - m_index, int(m_loaded.size()));
    if (jump.kind == HudJump::Kind::none)
        return;
    // A later jump supersedes one whose page is still loading.
    const int generation = ++m_jumpGeneration;
    if (jump.kind == HudJump::Kind::inWindow) {
        stepTo(jump.windowIndex);
        return;
    }
    runJump(globalIndex, generation);
}

QCoro::Task<void> AssetDisplayViewState::runJump(int globalIndex, int generation)
{
    QPointer<AssetDisplayViewState> self(this);
    // Loading a page needs this concrete notifier; with another grid provider the jump ends here.
    auto *notifier = qobject_cast<AssetGridDataNotifier *>(GridScope::of(*m_scope).assetGridProvider());
    if (!notifier)
        co_return;
    QPointer<AssetGridDataNotifier> grid(notifier);
    auto load = notifier->jumpToPage(globalIndex);
    co_await load;
    // The view, the grid or the scope may have gone during the wait.
    if (!self || !grid || !self->m_scope || generation != self->m_jumpGeneration)
        co_return;
    const AssetGridState &state = grid->state();
    const qsizetype loaded = state.assets ? state.assets->size() : 0;
    // The position is counted from the window now loaded: index 1230 with a window starting at
    // 1200 gives 30. If the load left the target outside the window, the viewer stays where it is.
    const qint64 position = globalIndex - state.pagedWindowStart;
    if (position < 0 || position >= loaded)
        co_return;
    const Asset target = state.assets->at(position);
    syncDetailNavigation(*self->m_scope, self.data(), target.id, target);
}

void AssetDisplayViewState::jumpToTyped(const QString &text)
{
    if (const auto index = typedJumpIndex(text, m_total))
        jumpTo(*index);
}

void AssetDisplayViewState::openInSystem()
{
    if (!m_asset || encrypted())
        return;
    openWithSystem(m_asset->filePath);
}

void AssetDisplayViewState::followShownAsset()
{
    if (!m_scope || !m_asset)
        return;
    SelectedAsset *details = SelectionScope::of(*m_scope).selectedAssetProvider();
    // Selecting again would be needless, as the details panel already has this asset.
    if (details->state() && details->state()->id == m_asset->id)
        return;
    details->selectAsset(*m_asset);
    // An asset shown alone comes in a list of one and need not be in the grid, so the grid
    // selection follows only a longer list.
    if (m_loaded.size() > 1)
        GridScope::of(*m_scope).gridSelectionProvider()->select(m_asset->id, false);
}

void AssetDisplayViewState::bindThumbnail(AssetThumbnailSources *sources, int loadedIndex) const
{
    if (sources && loadedIndex >= 0 && loadedIndex < m_loaded.size())
        sources->setAsset(m_loaded.at(loadedIndex));
}

void AssetDisplayViewState::bindShownThumbnail(AssetThumbnailSources *sources) const
{
    if (sources && m_asset)
        sources->setAsset(*m_asset);
}

void AssetDisplayViewState::togglePlayback()
{
    DetailPlayerService *service = playerService();
    // existingPlayer is used so that toggling acts on a player already made; with none there is
    // nothing to toggle.
    MpvPlayer *player = service ? service->existingPlayer() : nullptr;
    if (!player)
        return;
    if (player->playing())
        player->pause();
    else
        player->play();
}

void AssetDisplayViewState::stopPlayer()
{
    // Nothing plays before the service exists.
    if (m_service)
        m_service->stop();
}

QUrl AssetDisplayViewState::pictureUrl(const QString &source) const
{
    if (source.isEmpty())
        return {};
    DecodedImageCache *cache = ThumbnailImageProvider::cacheOf(qmlEngine(this));
    // Hash and modification time go into the address because QML caches pictures by URL: changed
    // content under the same path gets a new address.
    const QString version = m_asset ? m_asset->fileHash + u':' + m_asset->modifiedAt : QString();
    return ThumbnailImageProvider::sourceUrl(source, source + u':' + version, cache ? cache->generation() : 0);
}

QUrl AssetDisplayViewState::fileUrl(const QString &source) const
{
    if (source.isEmpty())
        return {};
    const QUrl url(source);
    // A drive letter parses as a scheme: "C:/a.png" has the one-letter scheme "c" and is treated
    // as a local path, while "file" or "https" is longer and the URL is kept.
    return url.scheme().size() > 1 ? url : QUrl::fromLocalFile(source);
}

void AssetDisplayViewState::bindAnimated(AnimatedRasterPlayerState *player) const
{
    if (player && m_asset)
        player->setAsset(*m_asset);
}

void AssetDisplayViewState::toggleAnimatedPlayback()
{
    if (!m_scope || !m_asset || !m_asset->isAnimated)
        return;
    // The prefix makes this the detail view's own playback entry, so one kept for the same asset
    // under another key is not toggled with it.
    AnimatedRasterPlayback::of(*m_scope).animatedRasterPlaybackProvider().get(QStringLiteral("detail:") + m_asset->id)->toggle();
}

PresentationController *AssetDisplayViewState::openPresentation()
{
    if (!m_scope || !m_asset)
        return nullptr;
    DetailPlayerService *service = playerService();
    MpvPlayer *player = service ? service->existingPlayer() : nullptr;
    // Noted before the pause, so that endPresentation resumes a player that was running and leaves
    // a paused one paused.
    m_resumeAfterPresentation = player && player->playing();
    if (m_resumeAfterPresentation)
        player->pause();
    if (m_presentation)
        m_presentation->deleteLater();
    m_presentation = new PresentationController(*m_scope, *m_asset, mediaSource(), this);
    // The lifetime stays on this side, with deleteLater or the parent's destruction; the QML
    // engine must not collect the returned object.
    QQmlEngine::setObjectOwnership(m_presentation, QQmlEngine::CppOwnership);
    // Its texts follow the window's language.
    if (QQmlContext *context = qmlContext(this))
        QQmlEngine::setContextForObject(m_presentation, context);
    return m_presentation;
}

void AssetDisplayViewState::endPresentation()
{
    // Deleted later rather than at once, since the call may come from a handler of the
    // presentation itself.
    if (m_presentation)
        m_presentation->deleteLater();
    m_presentation = nullptr;
    DetailPlayerService *service = playerService();
    if (m_resumeAfterPresentation && service && service->existingPlayer())
        service->existingPlayer()->play();
    // Cleared so that a second call does not start playback again.
    m_resumeAfterPresentation = false;
}

AppScope *AssetDisplayViewState::scope() const { return m_scope; }
