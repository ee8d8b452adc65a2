// The video of a tag's hover card: its first asset played on the window's shared hover player,
// attached from the card's start to its end. `ready` turns true once the play call returned for
// the latest start, never for one overtaken or after the card went, so a card closed while its
// video opened never fades it in.
#pragma once

#include "features/playback/hover_player_service.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class TagHoverVideoPlayer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // A path or the credentialed address of the asset's file.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // 0..1; played at × 100.
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(VideoOutput *videoOutput READ videoOutput NOTIFY videoOutputChanged)

public:
    explicit TagHoverVideoPlayer(QObject *parent = nullptr);
    ~TagHoverVideoPlayer() override;

    // The service to use instead of the scope's (tests).
    void setService(HoverPlayerService *service) { m_service = service; }

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString source() const { return m_source; }
    void setSource(const QString &source);
    double volume() const { return m_volume; }
    void setVolume(double volume);
    bool ready() const { return m_ready; }
    VideoOutput *videoOutput() const;
    bool attached() const { return m_attached; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void scopeChanged();
    void sourceChanged();
    void volumeChanged();
    void readyChanged();
    void videoOutputChanged();

private:
    HoverPlayerService *service();
    void start();
    void playVideo();
    void detach();
    void setReady(bool ready);

    QPointer<AppScope> m_scope;
    QPointer<HoverPlayerService> m_service;
    QPointer<VideoOutput> m_output;
    QString m_source;
    double m_volume = 0.5;
    bool m_complete = false;
    bool m_attached = false;
    bool m_ready = false;
    quint64 m_generation = 0;
};
