// A video or audio preview's hold on the detail player: plays `source` after the frame it was
// given in (the viewer stops the player first when the asset changes), says when playback did
// not start and why, and follows the player once the service makes it, so a view built before
// the first player of the process still attaches. With a clip range it starts at the clip's
// start and keeps playback inside the range, from its start again at its end.
#pragma once

#include "core/utils/property_notifier.h"
#include "detail_player_service.h"
#include "temporal_clip_range.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class DetailPlayerService;
class MpvPlayer;
class VideoOutput;

Q_MOC_INCLUDE("detail_player_service.h")
Q_MOC_INCLUDE("mpv_player.h")

class DetailMediaPlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DetailPlayerService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // A change starts `source` again, as a new source would.
    Q_PROPERTY(int take READ take WRITE setTake NOTIFY takeChanged)
    // The longer side of the video texture (1280 in the viewer).
    Q_PROPERTY(int maxOutputSide READ maxOutputSide WRITE setMaxOutputSide NOTIFY maxOutputSideChanged)
    Q_PROPERTY(MpvPlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(VideoOutput *videoOutput READ videoOutput NOTIFY videoOutputChanged)
    // The clip's range in microseconds; a start not before the end plays the whole media.
    Q_PROPERTY(double clipStartUs READ clipStartUs WRITE setClipStartUs NOTIFY clipStartUsChanged)
    Q_PROPERTY(double clipEndUs READ clipEndUs WRITE setClipEndUs NOTIFY clipEndUsChanged)
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit DetailMediaPlayback(QObject *parent = nullptr);
    ~DetailMediaPlayback() override;

    DetailPlayerService *service() const { return m_service; }
    void setService(DetailPlayerService *service);
    QString source() const { return m_source; }
    void setSource(const QString &source);
    int take() const { return m_take; }
    void setTake(int take);
    int maxOutputSide() const { return m_maxOutputSide; }
    void setMaxOutputSide(int side);
    MpvPlayer *player() const;
    VideoOutput *videoOutput() const;
    double clipStartUs() const { return double(m_clip.startUs); }
    void setClipStartUs(double us);
    double clipEndUs() const { return double(m_clip.endUs); }
    void setClipEndUs(double us);
    bool started() const { return m_started; }
    QString errorText() const { return m_error; }

signals:
    void serviceChanged();
    void maxOutputSideChanged();
    void sourceChanged();
    void takeChanged();
    void playerChanged();
    void videoOutputChanged();
    void startedChanged();
    void errorTextChanged();
    void clipStartUsChanged();
    void clipEndUsChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void schedule();
    void start();
    void followVideoSize();
    void followClip();
    void keepInClip();

    QPointer<DetailPlayerService> m_service;
    QString m_source;
    int m_take = 0;
    int m_maxOutputSide = 1280;
    bool m_started = false;
    bool m_scheduled = false;
    QString m_error;
    int m_generation = 0;
    QMetaObject::Connection m_playerConnection;
    QMetaObject::Connection m_sizeConnection;
    QMetaObject::Connection m_clipConnection;
    TemporalClipRange m_clip;
    // A seek to the clip's start is running: position reports wait for it.
    bool m_seeking = false;
    PropertyNotifier m_notifier;
};
