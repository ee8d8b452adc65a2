/*
 * Drives in-card playback from pointer, scrub and magnifier calls and publishes the resulting
 * state. Entering the card arms a timer whose callback sets m_playingLocally and runs
 * startLocalPlayback, a coroutine that attaches to the hover service, sizes the output, starts the
 * source and waits for a frame. stopLocalPlayback takes this down again and raises m_generation,
 * which the coroutine compares after its waits. Positions come back through m_follow into
 * readPosition, while m_pendingSeek holds a scrub's target in front of them. Animated pictures
 * branch off to m_animated and skip the session.
 */
#include "video_magnifier_button_state.h"

#include "core/providers/app_scope.h"
#include "features/animated_pictures/animated_raster_playback.h"
#include "features/animated_pictures/animated_raster_player_state.h"
#include "core/settings/settings_scope.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/asset_grid/cards/hoverable_card_state.h"
#include "features/drag_drop/drag_state.h"
#include "features/playback/hover_media_source.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/hover_video_scrubber.h"
#include "features/playback/logic/video_geometry.h"
#include "features/playback/playback_scope.h"
#include "features/playback/video_surface.h"
#include "logic/hover_card_video.h"

#include <QtDebug>

VideoMagnifierButtonState::VideoMagnifierButtonState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

VideoMagnifierButtonState::~VideoMagnifierButtonState()
{
    // A QPointer to this object still reads non-null while this body runs, so the raised
    // generation is what turns away a start that resumes during the teardown.
    ++m_generation;
    m_scopeConnections.disconnectAll();
    disconnect(m_overlayConnection);
    disconnect(m_animatedConnection);
    if (HoverPlayerService *s = service()) {
        s->clock()->cancel(m_hoverTimer);
        s->clock()->cancel(m_pendingClear);
        s->clock()->cancel(m_animatedResume);
    }
    if (m_scrubber)
        m_scrubber->dispose();
    m_follow.clear();
    // Balances the attach() in startLocalPlayback. The pointer is null when no session is held or
    // the service has already been destroyed.
    if (m_attachedService)
        m_attachedService->detach();
}

void VideoMagnifierButtonState::setDependencies(Dependencies deps)
{
    m_deps = std::move(deps);
    publish();
}

AppScope *VideoMagnifierButtonState::scope() const { return m_scope; }

void VideoMagnifierButtonState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    watchScope();
    emit scopeChanged();
    publish();
}

void VideoMagnifierButtonState::watchScope()
{
    // The old scope's connections go first, so a change of scope leaves no second set behind; a
    // null scope ends up with none.
    m_scopeConnections.disconnectAll();
    if (!m_scope)
        return;
    // A drag starting stops the card at once; the drag's own pause handles the player.
    m_scopeConnections << connect(&DragState::of(*m_scope), &DragState::starting, this, &VideoMagnifierButtonState::stopLocalPlayback);
    AssetIdState *picker = AssetHoverScope::of(*m_scope).activeReactionPickerAssetIdProvider();
    m_scopeConnections << connect(picker, &AssetIdState::assetIdChanged, this, [this, picker] {
        const QString id = m_overlay ? m_overlay->asset().id() : QString();
        // The comparison must come before m_pickerWasOurs is overwritten: when the picker goes
        // from "a" to empty, only the remembered id still tells that it belonged to card "a".
        const bool wasOurs = !id.isEmpty() && m_pickerWasOurs == id;
        m_pickerWasOurs = picker->assetId();
        // The card's picker closed with the pointer away: the playback it kept goes.
        if (wasOurs && picker->assetId().isEmpty() && !m_hovering)
            stopLocalPlayback();
    });
    // Seeds the remembered id, so a picker that is already open when the scope arrives is still
    // recognised when it closes.
    m_pickerWasOurs = picker->assetId();
    m_scopeConnections << connect(SettingsScope::of(*m_scope).centerPanelSettingsProvider(), &AsyncProviderBase::stateChanged, this,
                                  [this] { publish(); });
}

void VideoMagnifierButtonState::setOverlay(HoverVideoPreviewState *overlay)
{
    if (overlay == m_overlay)
        return;
    disconnect(m_overlayConnection);
    m_overlay = overlay;
    // showInCard and showSocial depend on whether the overlay is open, so its changes have to be
    // published from here.
    if (m_overlay)
        m_overlayConnection = connect(m_overlay, &HoverImageOverlayState::openChanged, this, [this] { publish(); });
    emit overlayChanged();
    publish();
}

// Leaves a running playback alone: the flag is read when the hover timer is armed and again when
// it fires.
void VideoMagnifierButtonState::setSuppressHoverPlayback(bool suppress)
{
    if (suppress == m_suppress)
        return;
    m_suppress = suppress;
    emit suppressHoverPlaybackChanged();
}

void VideoMagnifierButtonState::setCardHeight(double height)
{
    if (height == m_cardHeight)
        return;
    m_cardHeight = height;
    emit cardHeightChanged();
    publish();
}

bool VideoMagnifierButtonState::showInCard() const
{
    return m_playingLocally && !overlayOpen();
}

bool VideoMagnifierButtonState::showSocial() const
{
    if (!showInCard())
        return false;
    if (m_deps.showReactionButton)
        return m_deps.showReactionButton();
    if (!m_scope)
        return true;
    const auto &value = SettingsScope::of(*m_scope).centerPanelSettingsProvider()->state();
    return value.hasValue() ? value.value().showReactionButton : true;
}

double VideoMagnifierButtonState::duration() const
{
    if (m_animated && animated())
        return m_animated->snapshot().durationMs() / 1000.0;
    return m_duration;
}

double VideoMagnifierButtonState::progress() const
{
    // The scrub's target wins over the measured position, otherwise the timeline would jump back
    // to the old place while the seek is under way.
    if (m_pendingSeek)
        return *m_pendingSeek;
    return m_animated && animated() ? m_animated->snapshot().progress() : m_progress;
}

bool VideoMagnifierButtonState::animated() const
{
    const CardAsset card = m_overlay ? m_overlay->asset() : CardAsset();
    return card.asset() && card.asset()->isAnimated;
}

// startLocalPlayback fetches its controller under this same key, for example "hover-card:42" for
// asset id 42, so the format must stay the same for whoever shares that controller.
QString VideoMagnifierButtonState::animatedScopeId() const
{
    const QString id = m_overlay ? m_overlay->asset().id() : QString();
    return id.isEmpty() ? QString() : QStringLiteral("hover-card:") + id;
}

AnimatedRasterPlaybackController *VideoMagnifierButtonState::animatedController() const
{
    return m_animated.get();
}

void VideoMagnifierButtonState::bindAnimated(AnimatedRasterPlayerState *player) const
{
    const CardAsset card = m_overlay ? m_overlay->asset() : CardAsset();
    if (player && card.asset())
        player->setAsset(*card.asset());
}

double VideoMagnifierButtonState::bandHeight() const
{
    return HoverCardVideo::bandHeight(m_cardHeight);
}

// Resolved anew at each call and possibly null, so callers test it. A held session is released
// through m_attachedService instead, which stays the service that was attached even if this answer
// changes.
HoverPlayerService *VideoMagnifierButtonState::service() const
{
    if (m_deps.service)
        return m_deps.service;
    return m_scope ? PlaybackScope::of(*m_scope).hoverPlayerServiceProvider() : nullptr;
}

std::optional<PreviewSettingsState> VideoMagnifierButtonState::settings() const
{
    return m_deps.previewSettings ? m_deps.previewSettings() : loadedPreviewSettings(m_scope);
}

void VideoMagnifierButtonState::pointerEntered()
{
    // Set before the timer is armed, because its callback plays only if the pointer is still here.
    m_hovering = true;
    publish();
    startHoverTimer();
}

void VideoMagnifierButtonState::pointerExited()
{
    m_hovering = false;
    publish();
    const QString id = m_overlay ? m_overlay->asset().id() : QString();
    // An open reaction picker keeps the card playing until it closes.
    if (m_scope && !id.isEmpty() && AssetHoverScope::of(*m_scope).activeReactionPickerAssetIdProvider()->assetId() == id)
        return;
    stopLocalPlayback();
}

void VideoMagnifierButtonState::cancelHoverTimer()
{
    if (!m_hoverTimer)
        return;
    if (HoverPlayerService *s = service())
        s->clock()->cancel(m_hoverTimer);
    m_hoverTimer = 0;
}

void VideoMagnifierButtonState::startHoverTimer()
{
    // Entering again restarts the full delay instead of leaving two timers running.
    cancelHoverTimer();
    if (m_playingLocally || m_magnifierOpen || overlayOpen())
        return;
    const std::optional<PreviewSettingsState> s = settings();
    // Settings that are not there yet count as off: nothing is armed, and a later entry has to try
    // again.
    if (!s || !s->cardHoverPlayerEnabled || m_suppress)
        return;
    HoverPlayerService *svc = service();
    if (!svc)
        return;
    // The timer belongs to the service's clock, so the callback must cope with the card having
    // been destroyed in the meantime.
    QPointer<VideoMagnifierButtonState> self(this);
    m_hoverTimer = svc->clock()->schedule(int(s->hoverDebutDelayMs), [self] {
        if (!self)
            return;
        self->m_hoverTimer = 0;
        // Tested again because the pointer, the magnifier, the overlay and the suppression can all
        // have changed during the delay.
        if (!self->m_hovering || self->m_magnifierOpen || self->overlayOpen() || self->m_suppress)
            return;
        // Must be set before the start: stopLocalPlayback returns early without it and would leave
        // an attached session in place.
        self->m_playingLocally = true;
        self->publish();
        // Runs up to its first real wait before returning. The task is dropped here, so the
        // coroutine has to catch its own failures.
        self->startLocalPlayback();
    });
}

QCoro::Task<void> VideoMagnifierButtonState::startLocalPlayback()
{
    // Claims a new generation. If this start gets 5 and a stop raises the counter to 6, the start
    // finds 6 after its wait and returns without touching the newer state.
    const int generation = ++m_generation;
    QPointer<VideoMagnifierButtonState> self(this);
    // The pointer is tested first, since the card may be gone after a wait and its members can be
    // read only if it is not.
    auto current = [self, generation] { return self && self->m_generation == generation; };
    try {
        const CardAsset card = m_overlay ? m_overlay->asset() : CardAsset();
        const std::optional<Asset> &asset = card.asset();
        if (!asset)
            co_return;
        const std::optional<QString> source = m_deps.mediaSource ? m_deps.mediaSource(*asset)
                                              : m_scope ? hoverMediaSource(*m_scope, *asset)
                                                        : std::nullopt;
        if (!source || source->isEmpty())
            co_return;
        if (asset->isAnimated) {
            // Its own player plays it under the card's scope; no session on the shared one.
            m_animatedSource = source->startsWith(u"http") ? *source : QString();
            // The controller is kept across stops, so the lookup and its connection are made once
            // and a later hover does not connect a second time.
            if (m_scope && !m_animated) {
                m_animated = AnimatedRasterPlayback::of(*m_scope).animatedRasterPlaybackProvider().get(animatedScopeId());
                m_animatedConnection = connect(m_animated.get(), &AnimatedRasterPlaybackController::snapshotChanged, this, [this] { publish(); });
            }
            m_frameReady = true;
            publish();
            co_return;
        }
        QPointer<HoverPlayerService> s = service();
        if (!s)
            co_return;
        // Recorded before the first wait, so a stop that comes during any of the waits below finds
        // the session and detaches it.
        m_attachedService = s;
        s->attach();
        QPointer<HoverPlayer> player = s->player();
        if (m_scrubber) {
            m_scrubber->dispose();
            m_scrubber->deleteLater();
        }
        // The getter goes through a QPointer and yields null once the player is destroyed, so the
        // scrubber never gets a dangling one.
        m_scrubber = makeHoverScrubber([player]() -> HoverPlayer * { return player; }, s->clock(), this,
                                       QStringLiteral("Hover video scrub failed: "));
        // Awaited before play(), so the request for the capped size has finished when the source
        // starts. Without a computed size the output is left as it is.
        if (const auto size = VideoOutputSize::fromSource(asset->width, asset->height, HoverCardVideo::kMaxTexture)) {
            auto sizing = s->setOutputSize(size->width, size->height);
            co_await sizing;
        }
        if (!current() || !s)
            co_return;
        // Following begins before play(), so position changes during the start already reach
        // readPosition.
        m_follow.follow(this, player, [this] { readPosition(); });
        m_output = s->videoController();
        publish();
        auto playing = s->play(*source, true);
        co_await playing;
        if (!current() || !s)
            co_return;
        readPosition();
        auto frame = waitForHoverVideoFrame(s->existingPlayer(), true, s->clock());
        co_await frame;
        if (!current() || !self->m_playingLocally)
            co_return;
        self->m_frameReady = true;
        self->publish();
    } catch (const std::exception &e) {
        // A failure leaves m_frameReady false and the session attached; the next stopLocalPlayback
        // resets both the flags and the session.
        qInfo().noquote() << QStringLiteral("Hover video playback failed: ") + QString::fromUtf8(e.what());
    }
}

void VideoMagnifierButtonState::readPosition()
{
    HoverPlayer *player = m_follow.player();
    if (!player)
        return;
    // A duration of 0 is not taken over, so a known length survives a moment in which the player
    // reports none.
    if (player->duration() > 0)
        m_duration = player->duration();
    if (const std::optional<double> progress = hoverProgress(*player)) {
        m_progress = *progress;
        // With a target of 0.50, a position of 0.49 is 0.01 away and clears it, while 0.47 is 0.03
        // away and the target stays on show.
        if (m_pendingSeek && std::abs(*m_pendingSeek - m_progress) < 0.02)
            m_pendingSeek.reset();
    }
    publish();
}

void VideoMagnifierButtonState::stopLocalPlayback()
{
    // This first part runs even when nothing plays: leaving during the delay has m_playingLocally
    // still false, yet the timer and any waiting start must end.
    ++m_generation;
    if (m_scrubber) {
        m_scrubber->dispose();
        std::exchange(m_scrubber, nullptr)->deleteLater();
    }
    cancelHoverTimer();
    m_follow.clear();
    if (!m_playingLocally)
        return;
    m_playingLocally = false;
    m_frameReady = false;
    m_duration = 0;
    m_progress = 0;
    m_pendingSeek.reset();
    if (m_animated) {
        // Whatever a scrub scheduled under this handle is cancelled before the pause, so it cannot
        // act on the rewound picture.
        if (HoverPlayerService *s = service())
            s->clock()->cancel(std::exchange(m_animatedResume, 0));
        m_animated->pause();
        m_animated->seekToProgress(0);
    }
    if (m_attachedService)
        std::exchange(m_attachedService, nullptr)->detach();
    m_output = nullptr;
    publish();
}

void VideoMagnifierButtonState::openMagnifier(QPointF windowPosition)
{
    // Needed apart from the stop below, which is skipped while the delay is still running because
    // m_playingLocally is false then.
    cancelHoverTimer();
    if (m_playingLocally)
        stopLocalPlayback();
    // Set before the overlay is shown; from here on startHoverTimer refuses to arm.
    m_magnifierOpen = true;
    publish();
    if (m_overlay)
        m_overlay->showFullOverlay(windowPosition);
}

// Does not resume in-card playback; that takes a new pointerEntered and its delay.
void VideoMagnifierButtonState::closeMagnifier()
{
    m_magnifierOpen = false;
    publish();
    if (m_overlay)
        m_overlay->hideFullOverlay();
}

void VideoMagnifierButtonState::performScrub(double fraction)
{
    // Held in range and published before any player is asked, so the timeline follows the pointer
    // even if the seek is late or cannot be made.
    m_pendingSeek = std::clamp(fraction, 0.0, 1.0);
    publish();
    if (animated()) {
        HoverPlayerService *s = service();
        if (!m_animated || !m_animated->snapshot().canScrub() || !s)
            return;
        seekAnimatedPicture(*m_animated, *s->clock(), m_animatedResume, *m_pendingSeek, this, [this] { return m_playingLocally; });
        return;
    }
    HoverPlayer *player = m_attachedService ? m_attachedService->existingPlayer() : nullptr;
    // The length must be at least one whole millisecond, so an unknown duration of 0 seeks
    // nowhere. At 20 seconds, a fraction of 0.25 requests second 5.
    if (m_scrubber && player && std::floor(player->duration() * 1000) >= 1)
        m_scrubber->request(player->duration() * *m_pendingSeek);
}

void VideoMagnifierButtonState::resumePlayback()
{
    if (!m_playingLocally)
        return;
    if (animated()) {
        if (m_animated && m_animated->snapshot().canScrub() && !m_animated->snapshot().isPlaying)
            m_animated->play();
        m_pendingSeek.reset();
        publish();
        return;
    }
    if (m_scrubber)
        m_scrubber->end();
    HoverPlayerService *s = service();
    if (!s)
        return;
    // A second scrub ending within the period restarts it, so the earlier timer cannot clear the
    // newer target.
    s->clock()->cancel(m_pendingClear);
    QPointer<VideoMagnifierButtonState> self(this);
    // The fallback for a seek that never comes within 0.02 of its target: asked for 0.50 and
    // landing at 0.55, playback only moves further away, and progress would stay at 0.50 without
    // this.
    m_pendingClear = s->clock()->schedule(350, [self] {
        if (!self)
            return;
        self->m_pendingClear = 0;
        self->m_pendingSeek.reset();
        self->publish();
    });
}
