/*
 * Plays a source through the detail player service, sizes the video output to it and holds
 * playback inside a clip's range. A new service, source or take goes through `schedule`, which
 * defers `start` to the event loop; `start` then plays and, for a valid clip, seeks to its
 * beginning. `m_generation` makes an older start give way to a newer one, and `m_seeking` keeps
 * `keepInClip` quiet while a seek runs.
 */
#include "detail_media_playback.h"

#include "detail_player_service.h"
#include "mpv_player.h"
#include "video_geometry.h"

#include <QCoroFuture>
#include <QTimer>

DetailMediaPlayback::DetailMediaPlayback(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

DetailMediaPlayback::~DetailMediaPlayback()
{
    disconnect(m_playerConnection);
    disconnect(m_sizeConnection);
    disconnect(m_clipConnection);
}

void DetailMediaPlayback::setService(DetailPlayerService *service)
{
    if (service == m_service)
        return;
    disconnect(m_playerConnection);
    m_service = service;
    if (m_service)
        m_playerConnection = connect(m_service, &DetailPlayerService::playerChanged, this, [this] {
            followVideoSize();
            followClip();
            publish();
        });
    publish();
    schedule();
}

void DetailMediaPlayback::setMaxOutputSide(int side)
{
    if (side == m_maxOutputSide)
        return;
    m_maxOutputSide = side;
    publish();
}

void DetailMediaPlayback::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    publish();
    schedule();
}

void DetailMediaPlayback::setTake(int take)
{
    if (take == m_take)
        return;
    m_take = take;
    publish();
    schedule();
}

void DetailMediaPlayback::setClipStartUs(double us)
{
    // Compared in whole microseconds: 1500000.7 counts as 1500000, so a change in the fraction
    // alone does nothing.
    if (qint64(us) == m_clip.startUs)
        return;
    m_clip.startUs = qint64(us);
    publish();
    // The range may have become valid or invalid, so the position connection is made or dropped
    // anew; playback is not restarted.
    followClip();
}

void DetailMediaPlayback::setClipEndUs(double us)
{
    if (qint64(us) == m_clip.endUs)
        return;
    m_clip.endUs = qint64(us);
    publish();
    followClip();
}

MpvPlayer *DetailMediaPlayback::player() const
{
    return m_service ? m_service->existingPlayer() : nullptr;
}

VideoOutput *DetailMediaPlayback::videoOutput() const
{
    return m_service ? m_service->existingVideoOutput() : nullptr;
}

void DetailMediaPlayback::schedule()
{
    // Reset even when nothing gets scheduled, so an emptied source shows neither a started state
    // nor an old error.
    m_started = false;
    m_error.clear();
    publish();
    // Several changes before the timer fires, such as source and take together, share one start,
    // which reads the values of that later moment.
    if (!m_service || m_source.isEmpty() || m_scheduled)
        return;
    // After the frame: the viewer's stop for the previous asset goes first.
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        start();
    });
}

void DetailMediaPlayback::start()
{
    if (!m_service || m_source.isEmpty())
        return;
    const int generation = ++m_generation;
    QPointer<DetailMediaPlayback> self(this);
    QPointer<DetailPlayerService> service(m_service);
    m_service->videoController();
    followVideoSize();
    followClip();
    publish();
    // Everything is passed as a parameter because those are copied into the coroutine's frame;
    // captures would die with this local lambda when `start` returns, while the coroutine may
    // still be suspended.
    auto run = [](QPointer<DetailMediaPlayback> self, QPointer<DetailPlayerService> service, QString source,
                  int generation) -> QCoro::Task<void> {
        auto play = service->play(source);
        bool ok = co_await play;
        if (!self || generation != self->m_generation)
            co_return;
        QString error = ok || !service ? QString() : service->lastPlayError();
        // A clip starts at its start; a seek that fails fails the start.
        if (ok && self->m_clip.isValid() && service && service->existingPlayer()) {
            // Positions reported before this seek lands may lie outside the clip; the flag stops
            // `keepInClip` from answering them with a seek of its own.
            self->m_seeking = true;
            try {
                co_await service->existingPlayer()->seek(double(self->m_clip.startUs) / 1e6);
            } catch (const std::exception &e) {
                ok = false;
                error = QString::fromUtf8(e.what());
            }
            if (!self)
                co_return;
            // Released before the generation check, as an overruled start that returned with it
            // set could leave `keepInClip` blocked.
            self->m_seeking = false;
            if (generation != self->m_generation)
                co_return;
        }
        self->m_started = ok;
        self->m_error = error;
        self->publish();
    };
    run(self, service, m_source, generation);
}

void DetailMediaPlayback::followVideoSize()
{
    // `start` and `playerChanged` both come here; dropping the old connection keeps the handlers
    // from piling up.
    disconnect(m_sizeConnection);
    MpvPlayer *p = player();
    if (!p)
        return;
    auto apply = [this] {
        MpvPlayer *p = player();
        if (!p || !m_service)
            return;
        const QSize source = p->videoSize();
        // Without a usable size the output keeps the one it has.
        if (const auto size = VideoOutputSize::fromSource(source.width(), source.height(), m_maxOutputSide))
            m_service->setOutputSize(size->width, size->height);
    };
    m_sizeConnection = connect(p, &MpvPlayer::videoSizeChanged, this, apply);
    // The size may be known already, in which case no signal would follow.
    apply();
}

void DetailMediaPlayback::followClip()
{
    disconnect(m_clipConnection);
    MpvPlayer *p = player();
    if (!p || !m_clip.isValid())
        return;
    m_clipConnection = connect(p, &MpvPlayer::positionChanged, this, &DetailMediaPlayback::keepInClip);
}

void DetailMediaPlayback::keepInClip()
{
    MpvPlayer *p = player();
    if (m_seeking || !p || !m_clip.isValid())
        return;
    const std::optional<double> target = m_clip.seekFor(p->position());
    if (!target)
        return;
    // Set before the seek starts, so position reports arriving meanwhile do not start another.
    m_seeking = true;
    QPointer<DetailMediaPlayback> self(this);
    auto run = [](QPointer<DetailMediaPlayback> self, QPointer<MpvPlayer> player, double seconds) -> QCoro::Task<void> {
        try {
            co_await player->seek(seconds);
        } catch (const std::exception &) {
            // Not reported: the next position report may try again.
        }
        if (self)
            self->m_seeking = false;
    };
    run(self, QPointer<MpvPlayer>(p), *target);
}
