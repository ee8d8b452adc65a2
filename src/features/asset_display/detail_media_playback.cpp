#include "detail_media_playback.h"

#include "detail_player_service.h"
#include "mpv_player.h"
#include "video_geometry.h"

#include <QTimer>

DetailMediaPlayback::DetailMediaPlayback(QObject *parent) : QObject(parent) {}

DetailMediaPlayback::~DetailMediaPlayback()
{
    disconnect(m_playerConnection);
    disconnect(m_sizeConnection);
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
            emit playerChanged();
        });
    emit serviceChanged();
    emit playerChanged();
    schedule();
}

void DetailMediaPlayback::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    schedule();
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
    m_started = false;
    m_error.clear();
    emit stateChanged();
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
    emit playerChanged();
    auto run = [](QPointer<DetailMediaPlayback> self, QPointer<DetailPlayerService> service, QString source,
                  int generation) -> QCoro::Task<void> {
        auto play = service->play(source);
        const bool ok = co_await play;
        if (!self || generation != self->m_generation)
            co_return;
        self->m_started = ok;
        self->m_error = ok || !service ? QString() : service->lastPlayError();
        emit self->stateChanged();
    };
    run(self, service, m_source, generation);
}

void DetailMediaPlayback::followVideoSize()
{
    disconnect(m_sizeConnection);
    MpvPlayer *p = player();
    if (!p)
        return;
    auto apply = [this] {
        MpvPlayer *p = player();
        if (!p || !m_service)
            return;
        const QSize source = p->videoSize();
        if (const auto size = VideoOutputSize::fromSource(source.width(), source.height(), m_maxOutputSide))
            m_service->setOutputSize(size->width, size->height);
    };
    m_sizeConnection = connect(p, &MpvPlayer::videoSizeChanged, this, apply);
    apply();
}
