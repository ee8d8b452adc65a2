#include "hover_video_playback.h"

#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "logic/hover_preview_rules.h"
#include "logic/hover_video_timeline.h"
#include "features/playback/logic/video_geometry.h"
#include "features/playback/playback_scope.h"

#include <QtDebug>
#include <cmath>

HoverVideoPlayback::HoverVideoPlayback(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

HoverVideoPlayback::~HoverVideoPlayback()
{
    for (const auto &c : std::as_const(m_playerConnections))
        disconnect(c);
    if (m_scrubber)
        m_scrubber->dispose();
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
    if (m_attached && m_service)
        m_service->detach();
}

void HoverVideoPlayback::setOverlay(HoverVideoPreviewState *overlay)
{
    if (overlay == m_overlay)
        return;
    m_overlay = overlay;
    emit overlayChanged();
}

HoverPlayerService *HoverVideoPlayback::service()
{
    if (!m_service && m_overlay && m_overlay->scope())
        m_service = PlaybackScope::of(*m_overlay->scope()).hoverPlayerServiceProvider();
    return m_service;
}

bool HoverVideoPlayback::playing() const
{
    return m_player && m_player->playing();
}

void HoverVideoPlayback::componentComplete()
{
    m_complete = true;
    HoverPlayerService *s = service();
    if (!s || !m_overlay)
        return;
    s->attach();
    m_attached = true;
    try {
        m_output = s->videoController();
        follow(s->existingPlayer());
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("HoverVideoPlayback: no player: ") + QString::fromUtf8(e.what());
    }
    QPointer<HoverPlayerService> guard(s);
    m_scrubber = new HoverVideoScrubber(
        {.isPlaying = [this] { return playing(); },
         .pause = [guard]() -> QCoro::Task<void> {
             if (guard && guard->existingPlayer())
                 co_await guard->existingPlayer()->pause();
         },
         .play = [guard]() -> QCoro::Task<void> {
             if (guard && guard->existingPlayer())
                 co_await guard->existingPlayer()->play();
         },
         .seek = [guard](double seconds) -> QCoro::Task<void> {
             if (guard && guard->existingPlayer())
                 co_await guard->existingPlayer()->seek(seconds);
         },
         .onError = [](const QString &error) { qInfo().noquote() << QStringLiteral("Magnified video scrub failed: ") + error; }},
        s->clock(), this);
    publish();
    start();
}

void HoverVideoPlayback::follow(HoverPlayer *player)
{
    for (const auto &c : std::as_const(m_playerConnections))
        disconnect(c);
    m_playerConnections.clear();
    m_player = player;
    if (!player)
        return;
    m_playerConnections << connect(player, &HoverPlayer::playingChanged, this, [this] { publish(); });
    m_playerConnections << connect(player, &HoverPlayer::volumeChanged, this, [this] { publish(); });
    m_playerConnections << connect(player, &QObject::destroyed, this, [this] { publish(); });
    m_playerConnections << connect(player, &HoverPlayer::durationChanged, this, &HoverVideoPlayback::readPosition);
    m_playerConnections << connect(player, &HoverPlayer::positionChanged, this, &HoverVideoPlayback::readPosition);
    readPosition();
}

void HoverVideoPlayback::readPosition()
{
    if (!m_player)
        return;
    m_duration = m_player->duration();
    const double durationMs = std::floor(m_duration * 1000);
    if (durationMs >= 1) {
        m_progress = std::floor(m_player->position() * 1000) / durationMs;
        if (m_pendingSeek && std::abs(*m_pendingSeek - m_progress) < 0.02)
            m_pendingSeek.reset();
    }
    publish();
}

QCoro::Task<void> HoverVideoPlayback::start()
{
    QPointer<HoverVideoPlayback> self(this);
    QPointer<HoverPlayerService> s = m_service;
    QPointer<HoverVideoPreviewState> overlay = m_overlay;
    if (!s || !overlay)
        co_return;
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
        self->follow(s->existingPlayer());
        auto frame = waitForHoverVideoFrame(s->existingPlayer(), autoplay, s->clock());
        co_await frame;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("HoverVideoPlayback: play failed: ") + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    self->m_ready = true;
    self->publish();
}

void HoverVideoPlayback::previewSeek(double fraction)
{
    if (m_overlay)
        m_overlay->overlayEntered();
    if (!m_scrubbing) {
        m_scrubbing = true;
        if (m_overlay)
            m_overlay->interactionStarted();
    }
    if (m_duration > 0 && m_scrubber) {
        m_pendingSeek = std::clamp(fraction, 0.0, 1.0);
        m_scrubber->request(m_duration * *m_pendingSeek);
    }
    publish();
}

void HoverVideoPlayback::scrubEnd()
{
    if (m_scrubber)
        m_scrubber->end();
    if (m_service) {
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
    if (!m_scrubbing)
        scrubEnd();
    if (m_overlay)
        m_overlay->overlayExited();
}

void HoverVideoPlayback::togglePlay()
{
    if (!m_player)
        return;
    if (m_player->playing())
        m_player->pause();
    else
        m_player->play();
}

void HoverVideoPlayback::stopPlayer()
{
    if (m_service)
        m_service->stop();
}

double HoverVideoPlayback::volume() const
{
    if (m_player)
        return m_player->volume();
    if (m_overlay && m_overlay->scope())
        if (const auto &settings = SettingsScope::of(*m_overlay->scope()).previewSettingsProvider()->peek(); settings.hasValue())
            return settings.value().globalVolume;
    return 100;
}

QString HoverVideoPlayback::timeText() const
{
    return HoverTimeline::timeRow(progress(), m_duration);
}

void HoverVideoPlayback::applyVolume(double volume)
{
    const double v = std::clamp(volume, 0.0, 100.0);
    if (m_player)
        m_player->setVolume(v);
    if (m_overlay && m_overlay->scope())
        SettingsScope::of(*m_overlay->scope()).previewSettingsProvider()->setGlobalVolume(v);
}

void HoverVideoPlayback::toggleMute()
{
    applyVolume(HoverTimeline::toggledVolume(volume()));
}

void HoverVideoPlayback::wheelVolume(double deltaY)
{
    applyVolume(HoverTimeline::wheelVolume(volume(), deltaY));
}

void HoverVideoPlayback::wheelZoom(QPointF pointer, double deltaY, QSizeF box)
{
    const std::optional<QTransform> next = HoverRules::videoWheelZoom(m_zoom, pointer, deltaY, box);
    if (!next)
        return;
    if (!m_wheelActive) {
        m_wheelActive = true;
        if (m_overlay)
            m_overlay->interactionStarted();
    }
    if (m_service) {
        if (m_wheelTimer)
            m_service->clock()->cancel(m_wheelTimer);
        QPointer<HoverVideoPlayback> self(this);
        m_wheelTimer = m_service->clock()->schedule(500, [self] {
            if (!self)
                return;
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
    if (!zoomed())
        return;
    m_zoom = HoverRules::pan(m_zoom, delta, box);
    publish();
}

void HoverVideoPlayback::panEnded()
{
    if (!m_panActive)
        return;
    m_panActive = false;
    if (m_overlay)
        m_overlay->interactionEnded();
}

void HoverVideoPlayback::resetZoom()
{
    m_zoom = QTransform();
    publish();
}
