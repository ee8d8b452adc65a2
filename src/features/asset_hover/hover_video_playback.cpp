/*
 * Plays the open video box in one of two ways, chosen when the component completes: an animated
 * picture runs on its own controller, anything else on the shared hover player, which the
 * coroutine `start` sizes and starts. `readPosition` takes over the followed player's duration and
 * progress, while scrubs go the other way and leave an asked-for fraction that `progress` prefers.
 * Scrub, wheel zoom and pan each keep a flag that pairs one interactionStarted with one
 * interactionEnded on the overlay.
 */
#include "hover_video_playback.h"

#include "core/providers/app_scope.h"
#include "logic/hover_preview_rules.h"
#include "logic/hover_video_timeline.h"
#include "features/playback/logic/video_geometry.h"
#include "features/animated_pictures/animated_raster_playback.h"
#include "features/animated_pictures/animated_raster_player_state.h"

#include <QtDebug>
#include <cmath>

HoverVideoPlayback::HoverVideoPlayback(QObject *parent) : HoverBoxPlayback(&HoverTimeline::wheelVolume, parent)
{
    m_notifier.prime(*this);
}

HoverVideoPlayback::~HoverVideoPlayback()
{
    disconnect(m_animatedConnection);
    // The scrubber is made with this object as its parent, and Qt deletes children only after the
    // members here are gone, so it is shut down first.
    if (m_scrubber)
        m_scrubber->dispose();
    // A handle of 0 means that no timer is waiting; each callback resets its own when it runs.
    if (m_service && m_animatedResume)
        m_service->clock()->cancel(m_animatedResume);
    if (m_service && m_pendingClear)
        m_service->clock()->cancel(m_pendingClear);
    if (m_service && m_wheelTimer)
        m_service->clock()->cancel(m_wheelTimer);
    // A zoom or pan cut short by the close still ends its interaction: the count stays balanced.
    if (m_overlay) {
        if (m_wheelActive)
            m_overlay->interactionEnded();
        if (m_panActive)
            m_overlay->interactionEnded();
    }
}

void HoverVideoPlayback::setOverlay(HoverVideoPreviewState *overlay)
{
    if (overlay == m_overlay)
        return;
    m_overlay = overlay;
    emit overlayChanged();
}

bool HoverVideoPlayback::playing() const
{
    if (m_animated)
        return m_animated->snapshot().isPlaying;
    return m_follow.player() && m_follow.player()->playing();
}

double HoverVideoPlayback::duration() const
{
    return m_animated ? m_animated->snapshot().durationMs() / 1000.0 : m_duration;
}

double HoverVideoPlayback::progress() const
{
    return m_pendingSeek.value_or(m_animated ? m_animated->snapshot().progress() : m_progress);
}

QString HoverVideoPlayback::animatedSource() const
{
    // Only an address starting with http is passed on; a plain file path gives an empty string.
    const QString source = m_animated && m_overlay ? m_overlay->source() : QString();
    return source.startsWith(u"http") ? source : QString();
}

void HoverVideoPlayback::bindAnimated(AnimatedRasterPlayerState *player) const
{
    const CardAsset card = m_overlay ? m_overlay->asset() : CardAsset();
    if (player && card.asset())
        player->setAsset(*card.asset());
}

void HoverVideoPlayback::componentComplete()
{
    m_complete = true;
    // The way of playing is settled here from the overlay set by now; `setOverlay` itself starts
    // nothing.
    HoverPlayerService *s = service();
    if (!s || !m_overlay)
        return;
    if (m_overlay->animated() && m_overlay->scope()) {
        // Drawn at once by its own player: nothing to wait for.
        m_animated = AnimatedRasterPlayback::of(*m_overlay->scope()).animatedRasterPlaybackProvider().get(m_overlay->animatedScopeId());
        m_animatedConnection = connect(m_animated.get(), &AnimatedRasterPlaybackController::snapshotChanged, this, [this] { publish(); });
        m_ready = true;
        publish();
        // Leaving here keeps `m_scrubber` null and the shared player unjoined, so later steps have
        // to test which way is in use.
        return;
    }
    join(*s);
    try {
        m_output = s->videoController();
        follow(s->existingPlayer());
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("HoverVideoPlayback: no player: ") + QString::fromUtf8(e.what());
    }
    // The scrubber looks the player up at each step, so the lookup needs its own guard against the
    // service going first.
    QPointer<HoverPlayerService> guard(s);
    m_scrubber = makeHoverScrubber([guard]() -> HoverPlayer * { return guard ? guard->existingPlayer() : nullptr; }, s->clock(), this,
                                   QStringLiteral("Magnified video scrub failed: "));
    publish();
    start();
}

void HoverVideoPlayback::readPosition()
{
    HoverPlayer *player = m_follow.player();
    if (player) {
        m_duration = player->duration();
        // Without a usable duration the last progress stays. With 0.50 asked for, a report of 0.47
        // keeps showing 0.50, and one of 0.49 lets the player's own value through.
        if (const std::optional<double> progress = hoverProgress(*player)) {
            m_progress = *progress;
            if (m_pendingSeek && std::abs(*m_pendingSeek - m_progress) < 0.02)
                m_pendingSeek.reset();
        }
    }
    publish();
}

QCoro::Task<void> HoverVideoPlayback::start()
{
    // These are locals because the box can go during any co_await and take the members with it;
    // `self` is tested before they are touched again.
    QPointer<HoverVideoPlayback> self(this);
    QPointer<HoverPlayerService> s = m_service;
    QPointer<HoverVideoPreviewState> overlay = m_overlay;
    if (!s || !overlay)
        co_return;
    // Read before the first wait, since the overlay empties its source when it closes.
    const QString source = overlay->source();
    const bool autoplay = overlay->autoplay();
    try {
        if (const auto size = VideoOutputSize::fromSource(overlay->mediaWidth(), overlay->mediaHeight(), kMaxTexture)) {
            auto sizing = s->setOutputSize(size->width, size->height);
            co_await sizing;
        }
        if (!self || !s)
            co_return;
        auto playing = s->play(source, autoplay);
        co_await playing;
        if (!self || !s)
            co_return;
        // The player may have been missing or a different one when the component completed, so it
        // is followed again after play.
        self->follow(s->existingPlayer());
        auto frame = waitForHoverVideoFrame(s->existingPlayer(), autoplay, s->clock());
        co_await frame;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("HoverVideoPlayback: play failed: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // A caught failure arrives here as well, so `ready` does not depend on play having succeeded.
    self->m_ready = true;
    self->publish();
}

void HoverVideoPlayback::previewSeek(double fraction)
{
    if (m_overlay)
        m_overlay->overlayEntered();
    // A drag calls this many times, but only its first call counts an interaction, matching the
    // single end in `scrubEnd`.
    if (!m_scrubbing) {
        m_scrubbing = true;
        if (m_overlay)
            m_overlay->interactionStarted();
    }
    if (m_animated) {
        if (m_animated->snapshot().canScrub() && m_service) {
            m_pendingSeek = std::clamp(fraction, 0.0, 1.0);
            seekAnimatedPicture(*m_animated, *m_service->clock(), m_animatedResume, *m_pendingSeek, this, [] { return true; });
        }
    } else if (m_duration > 0 && m_scrubber) {
        // For a 30 s video 0.25 asks for 7.5 s, and 1.2 is clamped to 1 and asks for the end.
        m_pendingSeek = std::clamp(fraction, 0.0, 1.0);
        m_scrubber->request(m_duration * *m_pendingSeek);
    }
    publish();
}

void HoverVideoPlayback::scrubEnd()
{
    if (m_animated) {
        // The picture is played at once below, so a resume still waiting is dropped and its handle
        // zeroed.
        if (m_service)
            m_service->clock()->cancel(std::exchange(m_animatedResume, 0));
        m_animated->play();
    }
    if (m_scrubber)
        m_scrubber->end();
    if (m_service) {
        // The asked-for fraction stays up a little longer because the player may still report an
        // older position; another end restarts that wait.
        if (m_pendingClear)
            m_service->clock()->cancel(m_pendingClear);
        QPointer<HoverVideoPlayback> self(this);
        m_pendingClear = m_service->clock()->schedule(350, [self] {
            if (!self)
                return;
            self->m_pendingClear = 0;
            self->m_pendingSeek.reset();
            self->publish();
        });
    }
    if (m_scrubbing) {
        m_scrubbing = false;
        if (m_overlay)
            m_overlay->interactionEnded();
    }
    publish();
}

void HoverVideoPlayback::overlayExit()
{
    // A scrub still running goes on when the pointer leaves, and its own `scrubEnd` finishes it.
    if (!m_scrubbing)
        scrubEnd();
    if (m_overlay)
        m_overlay->overlayExited();
}

void HoverVideoPlayback::togglePlay()
{
    if (m_animated) {
        m_animated->toggle();
        return;
    }
    if (!m_follow.player())
        return;
    // A pause made while a scrub is still settling must not be undone by the scrub's end.
    const bool play = !m_follow.player()->playing();
    if (m_scrubber)
        m_scrubber->setResumeWhenDone(play);
    if (play)
        m_follow.player()->play();
    else
        m_follow.player()->pause();
}

void HoverVideoPlayback::stopPlayer()
{
    // An animated picture never took the shared player.
    if (m_service && !m_animated)
        m_service->stop();
}

QString HoverVideoPlayback::timeText() const
{
    // Built from the shown progress, so the time follows the asked-for fraction during a scrub.
    return HoverTimeline::timeRow(progress(), duration());
}

void HoverVideoPlayback::wheelZoom(QPointF pointer, double deltaY, QSizeF box)
{
    // No result means the notch changes nothing, and it then neither starts nor prolongs an
    // interaction.
    const std::optional<QTransform> next = HoverRules::videoWheelZoom(m_zoom, pointer, deltaY, box);
    if (!next)
        return;
    if (!m_wheelActive) {
        m_wheelActive = true;
        if (m_overlay)
            m_overlay->interactionStarted();
    }
    if (m_service) {
        // Each notch restarts the wait: notches at 0, 200 and 400 ms make one interaction that
        // ends at 900 ms.
        if (m_wheelTimer)
            m_service->clock()->cancel(m_wheelTimer);
        QPointer<HoverVideoPlayback> self(this);
        m_wheelTimer = m_service->clock()->schedule(500, [self] {
            if (!self)
                return;
            // Handle and flag are cleared before the overlay is told, so the destructor cannot end
            // the same interaction again.
            self->m_wheelTimer = 0;
            self->m_wheelActive = false;
            if (self->m_overlay)
                self->m_overlay->interactionEnded();
        });
    }
    m_zoom = *next;
    publish();
}

void HoverVideoPlayback::panStarted()
{
    if (!zoomed() || m_panActive)
        return;
    m_panActive = true;
    if (m_overlay)
        m_overlay->interactionStarted();
}

void HoverVideoPlayback::pan(QPointF delta, QSizeF box)
{
    // Tests the zoom and not the flag: after a reset in mid-drag the picture stays put, yet
    // `panEnded` still ends the interaction.
    if (!zoomed())
        return;
    m_zoom = HoverRules::pan(m_zoom, delta, box);
    publish();
}

void HoverVideoPlayback::panEnded()
{
    // A drag refused by `panStarted` counted nothing, so ending it here would take away another
    // interaction's count.
    if (!m_panActive)
        return;
    m_panActive = false;
    if (m_overlay)
        m_overlay->interactionEnded();
}

void HoverVideoPlayback::resetZoom()
{
    // The identity means scale 1 and no translation. A wheel or pan interaction under way is left
    // to its own end.
    m_zoom = QTransform();
    publish();
}
