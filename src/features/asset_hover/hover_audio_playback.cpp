/*
 * Joins the shared player as the QML component completes, schedules the start of playback on the
 * service's clock, and from then on copies the player's duration and position into the properties
 * as reports come in. Pointer moves over the band pass through the gate, and an admitted one opens
 * a seek slot on the same clock. The two clock handles are 0 while nothing is scheduled.
 */
#include "hover_audio_playback.h"

#include "hover_volume.h"
#include "logic/hover_video_timeline.h"

#include <QtDebug>
#include <cmath>

HoverAudioPlayback::HoverAudioPlayback(QObject *parent) : HoverBoxPlayback(&HoverAudio::wheelVolume, parent)
{
    m_notifier.prime(*this);
}

HoverAudioPlayback::~HoverAudioPlayback()
{
    // The clock belongs to the service and can outlive this box, so both pending callbacks are
    // taken back here.
    if (m_service) {
        m_service->clock()->cancel(m_seekSlot);
        m_service->clock()->cancel(m_startStep);
    }
}

void HoverAudioPlayback::setOverlay(HoverAudioPreviewState *overlay)
{
    if (overlay == m_overlay)
        return;
    m_overlay = overlay;
    emit overlayChanged();
}

void HoverAudioPlayback::componentComplete()
{
    HoverPlayerService *s = service();
    if (!s || !m_overlay)
        return;
    join(*s);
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

void HoverAudioPlayback::readPosition()
{
    if (HoverPlayer *player = m_follow.player()) {
        m_duration = player->duration();
        // Without a progress value from the player the last one stays, so the bar does not jump
        // back to 0.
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
    // The lambda captures nothing and takes its values as parameters, which the coroutine keeps
    // for itself: the lambda object is gone once play() returns, while the task runs on unawaited.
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
    // Below one whole millisecond there is nothing to scrub: 0.0005 s gives 0.5, floored to 0. The
    // gate does not see such a move.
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
    // The target is fixed here and sent when the slot ends: a fraction of 0.25 in a 200 s sound
    // seeks to 50 s, whatever moves follow within the 16 ms.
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

QString HoverAudioPlayback::timeText() const
{
    return HoverTimeline::timeRow(m_progress, m_duration);
}
