#include "hover_audio_playback.h"

#include "core/providers/app_scope.h"
#include "features/playback/playback_scope.h"
#include "hover_volume.h"
#include "logic/hover_video_timeline.h"

#include <QtDebug>
#include <cmath>

HoverAudioPlayback::HoverAudioPlayback(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

HoverAudioPlayback::~HoverAudioPlayback()
{
    m_follow.clear();
    if (m_service) {
        m_service->clock()->cancel(m_seekSlot);
        m_service->clock()->cancel(m_startStep);
    }
    if (m_attached && m_service)
        m_service->detach();
}

void HoverAudioPlayback::setOverlay(HoverAudioPreviewState *overlay)
{
    if (overlay == m_overlay)
        return;
    m_overlay = overlay;
    emit overlayChanged();
}

HoverPlayerService *HoverAudioPlayback::service()
{
    if (!m_service && m_overlay && m_overlay->scope())
        m_service = PlaybackScope::of(*m_overlay->scope()).hoverPlayerServiceProvider();
    return m_service;
}

void HoverAudioPlayback::componentComplete()
{
    HoverPlayerService *s = service();
    if (!s || !m_overlay)
        return;
    s->attach();
    m_attached = true;
    m_waveform = m_overlay->readWaveform();
    try {
        follow(s->player());
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("HoverAudioPlayback: no player: ") + QString::fromUtf8(e.what());
    }
    // Playback starts once the box is up, not while it is being made.
    QPointer<HoverAudioPlayback> self(this);
    m_startStep = s->clock()->schedule(0, [self] {
        if (!self)
            return;
        self->m_startStep = 0;
        self->play();
    });
    publish();
}

void HoverAudioPlayback::follow(HoverPlayer *player)
{
    m_follow.follow(this, player, [this] { readPosition(); });
    readPosition();
}

void HoverAudioPlayback::readPosition()
{
    if (HoverPlayer *player = m_follow.player()) {
        m_duration = player->duration();
        if (const std::optional<double> progress = hoverProgress(*player))
            m_progress = *progress;
    }
    publish();
}

void HoverAudioPlayback::play()
{
    HoverPlayerService *s = m_service;
    if (!s || !m_overlay)
        return;
    AppScope *scope = m_overlay->scope();
    const double volume = hover_volume::current(nullptr, scope);
    auto playing = [](QPointer<HoverPlayerService> s, QString source, double volume) -> QCoro::Task<void> {
        try {
            if (s)
                co_await s->play(source, true, volume);
        } catch (const std::exception &e) {
            qInfo().noquote() << QStringLiteral("HoverAudioPlayback: play failed: ") + QString::fromUtf8(e.what());
        }
    };
    playing(s, m_overlay->source(), volume);
}

void HoverAudioPlayback::bandHover(QPointF windowPosition, double x, double boxWidth)
{
    if (m_overlay)
        m_overlay->overlayEntered();
    if (std::floor(m_duration * 1000) < 1)
        return;
    const bool wasScrubbing = m_gate.scrubbing();
    const bool seeks = m_gate.admit(windowPosition);
    if (m_gate.scrubbing() != wasScrubbing)
        publish();
    if (!seeks || m_seekSlot || !m_service)
        return;
    // The event that opens the slot is the one that seeks; the rest of the slot is dropped.
    const double target = m_duration * HoverAudio::bandFraction(x, boxWidth);
    QPointer<HoverAudioPlayback> self(this);
    m_seekSlot = m_service->clock()->schedule(kSeekSlotMs, [self, target] {
        if (!self)
            return;
        self->m_seekSlot = 0;
        if (self->m_service && self->m_service->existingPlayer()) {
            ++self->m_seeks;
            self->m_service->existingPlayer()->seek(target);
        }
    });
}

double HoverAudioPlayback::volume() const
{
    return hover_volume::current(m_follow.player(), m_overlay ? m_overlay->scope() : nullptr);
}

QString HoverAudioPlayback::timeText() const
{
    return HoverTimeline::timeRow(m_progress, m_duration);
}

void HoverAudioPlayback::applyVolume(double volume)
{
    if (!m_follow.player())
        return;
    hover_volume::apply(m_follow.player(), m_overlay ? m_overlay->scope() : nullptr, volume);
}

void HoverAudioPlayback::toggleMute()
{
    applyVolume(HoverTimeline::toggledVolume(volume()));
}

void HoverAudioPlayback::wheelVolume(double deltaY)
{
    applyVolume(HoverAudio::wheelVolume(volume(), deltaY));
}
