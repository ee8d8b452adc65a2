/*
 * Plays one animated picture and reports its state to a playback scope. A change of scope, asset,
 * source or id leads to reconfigure(), which drops the old player, listens for what can change the
 * address, and lets configurePlayer() resolve the source and build a GIF player if needed. A WebP
 * is played by the view, which hands in its controller afterwards. Requests go to whichever player
 * exists, and each change ends in publishSnapshot(), which queues one delivery to the attached
 * controller.
 */
#include "animated_raster_player_state.h"

#include "animation_state.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "core/providers/app_scope.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <cmath>

AnimatedRasterPlayerState::Kind AnimatedRaster::kindOf(const QString &fileName)
{
    // Only the end of the name counts: "Cat.GIF" is Gif, "cat.gif.png" is Other.
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".gif")))
        return AnimatedRasterPlayerState::Kind::Gif;
    if (name.endsWith(QLatin1String(".webp")))
        return AnimatedRasterPlayerState::Kind::Webp;
    return AnimatedRasterPlayerState::Kind::Other;
}

std::optional<QString> AnimatedRaster::resolveSource(const Asset &asset, const QString &explicitSource, const OriginalFileContext &context)
{
    if (!explicitSource.isEmpty())
        return explicitSource;
    // An encrypted original is only readable through the engine, and the engine refuses its
    // address without the library's id and session: players cannot send headers, so the
    // address carries them (and there is none until a session is known).
    if (isEncryptedOriginal(asset))
        return assetOriginalFilePath(asset, context);
    if (asset.filePath.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(asset.filePath) || !context.libraryPath)
        return asset.filePath;
    // With the library at "/lib", "a/b.gif" becomes "/lib/a/b.gif".
    return *context.libraryPath + QLatin1Char('/') + asset.filePath;
}

AnimatedRasterPlayerState::AnimatedRasterPlayerState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AnimatedRasterPlayerState::~AnimatedRasterPlayerState()
{
    // Set first, so that whatever still calls in during the teardown returns at once.
    m_disposed = true;
    detachFromScope();
    disposeGifPlayer();
    disconnect(m_webpConnection);
}

void AnimatedRasterPlayerState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // Must come before the new scope is stored: attachToScope() compares only the scope id, so a
    // controller kept from the old scope would be reused under the same id.
    detachFromScope();
    m_scope = scope;
    publish();
    reconfigure();
}

void AnimatedRasterPlayerState::setAsset(const Asset &asset)
{
    // Only the id and the path decide. An asset whose other data changed is stored, but the
    // picture goes on playing without a rebuild.
    const bool same = m_asset && m_asset->id == asset.id && m_asset->filePath == asset.filePath;
    m_asset = asset;
    if (same)
        return publishSnapshot();
    reconfigure();
}

void AnimatedRasterPlayerState::setExplicitSource(const QString &source)
{
    if (source == m_explicitSource)
        return publishSnapshot();
    m_explicitSource = source;
    publish();
    reconfigure();
}

void AnimatedRasterPlayerState::setPlaybackScopeId(const QString &id)
{
    if (id == m_scopeId)
        return publishSnapshot();
    // The old scope keeps its last snapshot; it only forgets this player.
    detachFromScope();
    m_scopeId = id;
    publish();
    reconfigure();
}

OriginalFileContext AnimatedRasterPlayerState::fileContext() const
{
    OriginalFileContext context;
    if (!m_scope)
        return context;
    RuntimeScope &runtime = RuntimeScope::of(*m_scope);
    context.libraryPath = runtime.libraryPathSyncProvider()->state();
    context.serverBaseUrl = runtime.localServerStateProvider()->state();
    context.sessions = runtime.desktopSessions();
    try {
        if (const QString id = engineCurrentLibraryId(); !id.isEmpty())
            context.libraryId = id;
    } catch (const std::exception &) {
        // The engine is not running yet: no library to name, so no encrypted address either.
    }
    return context;
}

void AnimatedRasterPlayerState::reconfigure()
{
    if (m_disposed)
        return;
    // Takes down both kinds of player first, since the new source may be of the other kind or none
    // at all.
    disposeGifPlayer();
    disconnect(m_webpConnection);
    // The WebP view has to hand in a controller again through setWebpController() after this.
    m_webp = nullptr;
    if (m_webpUpdateSeen) {
        m_webpUpdateSeen = false;
        publish();
    }
    m_source.reset();
    // Without this, each run would add another set of connections, and one signal would start
    // several rebuilds.
    m_follow.disconnectAll();
    if (m_scope) {
        // What the address is made of can arrive later (the engine's port, the session, the
        // library path): the source is resolved again when it does.
        RuntimeScope &runtime = RuntimeScope::of(*m_scope);
        // Rebuilds only if the address really comes out different, so a signal that leaves it
        // alone does not restart a playing picture. Without an asset there is nothing to resolve
        // again.
        const auto again = [this] {
            if (m_asset && AnimatedRaster::resolveSource(*m_asset, m_explicitSource, fileContext()) != m_source)
                reconfigure();
        };
        m_follow << connect(runtime.localServerStateProvider(), &LocalServerState::stateChanged, this, again)
                 << connect(runtime.desktopSessions(), &DesktopSessions::sessionChanged, this, again)
                 << connect(runtime.libraryPathSyncProvider(), &DerivedProviderBase::stateChanged, this, again)
                 << connect(m_scope, &AppScope::librarySwitched, this, [this] {
                        // The playback scopes went with the old library.
                        m_controller.reset();
                        // The controller was dropped just before because its id still matches;
                        // attachToScope() now has to fetch one from the new library.
                        reconfigure();
                    });
    }
    configurePlayer();
}

void AnimatedRasterPlayerState::configurePlayer()
{
    if (m_asset)
        m_source = AnimatedRaster::resolveSource(*m_asset, m_explicitSource, fileContext());
    else if (!m_explicitSource.isEmpty())
        m_source = m_explicitSource;
    // The asset's name decides even when an explicit source is read: asset "a.gif" with source
    // "/tmp/x" is still a GIF.
    m_kind = AnimatedRaster::kindOf(m_asset ? m_asset->filename : m_explicitSource);
    if (m_kind == Kind::Gif && m_source) {
        // Made once, for the first GIF read from an http or https address, and kept for later
        // ones. A manager given through setNetwork() is used as it is.
        if (!m_network && m_source->startsWith(QLatin1String("http"))) {
            m_network = new QNetworkAccessManager(this);
            // Redirects are not followed by this manager, so a request stays with the address it
            // was given.
            m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        }
        m_gif = new GifPlayer(*m_source, m_network, this);
        connect(m_gif, &GifPlayer::updated, this, [this] {
            if (!m_disposed)
                publishSnapshot();
        });
    }
    // Attaching comes first, so the snapshot queued below finds its controller.
    attachToScope();
    publish();
    publishSnapshot();
}

void AnimatedRasterPlayerState::attachToScope()
{
    // Without a scope, an id or a library the picture still plays; it just has no controller to
    // report to.
    if (!m_scope || m_scopeId.isEmpty() || !m_scope->library())
        return;
    if (!m_controller || m_controller->scopeId() != m_scopeId)
        m_controller = AnimatedRasterPlayback::of(*m_scope).animatedRasterPlaybackProvider().get(m_scopeId);
    m_controller->attach(this);
}

void AnimatedRasterPlayerState::detachFromScope()
{
    // Detach before letting go: others may keep the controller alive, and it would go on sending
    // requests here.
    if (m_controller)
        m_controller->detach(this);
    m_controller.reset();
}

void AnimatedRasterPlayerState::disposeGifPlayer()
{
    if (!m_gif)
        return;
    // deleteLater() leaves the player alive until the event loop runs, and its updates must not be
    // published as those of its successor.
    disconnect(m_gif, nullptr, this, nullptr);
    m_gif->deleteLater();
    m_gif = nullptr;
}

QUrl AnimatedRasterPlayerState::url() const
{
    if (!m_source)
        return {};
    if (m_source->startsWith(QLatin1String("http")))
        return QUrl(*m_source);
    return QUrl::fromLocalFile(*m_source);
}

QUrl AnimatedRasterPlayerState::thumbnailUrl() const
{
    if (!m_asset || !m_scope)
        return {};
    const auto path = assetThumbnailPath(RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state(), m_asset->thumbnailPath);
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

void AnimatedRasterPlayerState::setWebpController(WebpAnimationController *controller)
{
    if (controller == m_webp)
        return;
    disconnect(m_webpConnection);
    m_webp = controller;
    if (m_webp)
        m_webpConnection = connect(m_webp, &WebpAnimationController::changed, this, &AnimatedRasterPlayerState::handleWebpUpdate);
    // A controller counts as showing from the moment it is handed in, without waiting for its
    // first change. A null one only publishes a snapshot.
    handleWebpUpdate();
}

void AnimatedRasterPlayerState::handleWebpUpdate()
{
    if (m_disposed)
        return;
    if (!m_webpUpdateSeen && m_webp) {
        // The animation shows: the still thumbnail under it can go.
        m_webpUpdateSeen = true;
        publish();
    }
    publishSnapshot();
}

void AnimatedRasterPlayerState::play()
{
    if (m_disposed)
        return;
    if (m_gif)
        m_gif->play();
    if (m_webp)
        m_webp->play();
    publishSnapshot();
}

void AnimatedRasterPlayerState::pause()
{
    if (m_disposed)
        return;
    if (m_gif)
        m_gif->pause();
    if (m_webp)
        m_webp->pause();
    publishSnapshot();
}

void AnimatedRasterPlayerState::toggle()
{
    if (m_disposed)
        return;
    if (isPlaying())
        pause();
    else
        play();
}

void AnimatedRasterPlayerState::seekToProgress(double fraction)
{
    if (m_disposed)
        return;
    // The WebP controller gets the clamped value too, so 1.3 seeks to the end.
    const double f = std::clamp(fraction, 0.0, 1.0);
    // The fraction is taken of the last frame and rounded: with lastFrame 9, 0.5 gives 4.5 and so
    // frame 5. A GIF that is not loaded yet ignores the seek.
    if (m_kind == Kind::Gif && m_gif && m_gif->isLoaded())
        m_gif->setCurrentFrame(int(std::lround(m_gif->lastFrame() * f)));
    if (m_webp)
        m_webp->seekToProgress(f);
    publishSnapshot();
}

bool AnimatedRasterPlayerState::isPlaying() const
{
    // The GIF player is asked first here and in the getters below, so the values of one snapshot
    // come from the same player.
    if (m_gif)
        return m_gif->isPlaying();
    if (m_webp)
        return m_webp->isPlaying();
    return false;
}

bool AnimatedRasterPlayerState::isInitialized() const
{
    if (m_gif)
        return m_gif->isLoaded();
    // A WebP counts as ready once its controller is here; a GIF has to be loaded.
    return bool(m_webp);
}

// A GIF counts frames as milliseconds: its progress is the current frame's share of the
// sequence, and a one-frame GIF cannot be scrubbed.
std::chrono::milliseconds AnimatedRasterPlayerState::position() const
{
    if (m_gif)
        return std::chrono::milliseconds(m_gif->currentFrame());
    if (m_webp)
        return m_webp->position();
    return std::chrono::milliseconds(0);
}

std::chrono::milliseconds AnimatedRasterPlayerState::duration() const
{
    // With lastFrame 9 and currentFrame 3, the snapshot's progress is 3/9, about 0.33.
    if (m_gif)
        return std::chrono::milliseconds(m_gif->lastFrame());
    if (m_webp)
        return m_webp->duration();
    return std::chrono::milliseconds(0);
}

AnimatedRasterPlaybackSnapshot AnimatedRasterPlayerState::currentSnapshot() const
{
    // The order must match the snapshot's fields; position and duration have the same type, so
    // swapping them would still compile.
    return {isPlaying(), position(), duration()};
}

void AnimatedRasterPlayerState::publishSnapshot()
{
    if (m_disposed)
        return;
    // Every change of this turn publishes once, at its end, with the latest state: a playing
    // picture changes on every frame, and watchers need only what is shown.
    m_pending = currentSnapshot();
    // A delivery is already queued and will read the m_pending just replaced above.
    if (m_publishScheduled)
        return;
    m_publishScheduled = true;
    // Qt drops the queued call if this object is destroyed before it runs.
    QMetaObject::invokeMethod(this, &AnimatedRasterPlayerState::publishPending, Qt::QueuedConnection);
}

void AnimatedRasterPlayerState::publishPending()
{
    // Cleared before delivering, so a change that a watcher makes in response schedules a new
    // delivery and is not lost.
    m_publishScheduled = false;
    if (m_disposed || !m_pending)
        return;
    // Copied and reset first because setSnapshot() emits at once, and a watcher may call back and
    // fill m_pending again.
    const AnimatedRasterPlaybackSnapshot snapshot = *m_pending;
    m_pending.reset();
    // Without a controller the snapshot is dropped; configurePlayer() publishes a fresh one after
    // attaching.
    if (m_controller)
        m_controller->setSnapshot(snapshot);
}

AppScope *AnimatedRasterPlayerState::scope() const { return m_scope; }
