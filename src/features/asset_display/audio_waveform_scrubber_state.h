// The audio scrubber's state: the asset's waveform read once from the engine (bars stored at
// import; none or empty draws the plain track), the progress following the detail player's
// position, hover with its time label, and press or drag seeking the player 16 ms after the
// pointer rests. It follows the player once the service makes it, so a scrubber built before
// the first player of the process still attaches; it never makes one itself.
#pragma once

#include "core/utils/property_notifier.h"
#include "detail_player_service.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class DetailPlayerService;
class MpvPlayer;

Q_MOC_INCLUDE("detail_player_service.h")

class AudioWaveformScrubberState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DetailPlayerService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(QString assetId READ assetId WRITE setAssetId NOTIFY assetIdChanged)
    // The waveform area's width, for the fraction under the pointer.
    Q_PROPERTY(double areaWidth READ areaWidth WRITE setAreaWidth NOTIFY areaWidthChanged)
    Q_PROPERTY(QByteArray waveform READ waveform NOTIFY waveformChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY scrubbingChanged)
    Q_PROPERTY(bool hovering READ hovering NOTIFY hoveringChanged)
    Q_PROPERTY(double hoverX READ hoverX NOTIFY hoverXChanged)
    Q_PROPERTY(QString hoverLabel READ hoverLabel NOTIFY hoverLabelChanged)

public:
    explicit AudioWaveformScrubberState(QObject *parent = nullptr);
    ~AudioWaveformScrubberState() override;

    DetailPlayerService *service() const { return m_service; }
    void setService(DetailPlayerService *service);
    QString assetId() const { return m_assetId; }
    void setAssetId(const QString &id);
    double areaWidth() const { return m_width; }
    void setAreaWidth(double width);
    QByteArray waveform() const { return m_waveform; }
    double duration() const { return m_duration; }
    double progress() const { return m_progress; }
    bool scrubbing() const { return m_scrubbing; }
    bool hovering() const { return m_hovering; }
    double hoverX() const { return m_hoverX; }
    QString hoverLabel() const;

    // The pointer over the waveform area, at local x. Without a known duration they do nothing.
    Q_INVOKABLE void hoverUpdate(double x);
    Q_INVOKABLE void hoverExit();
    Q_INVOKABLE void scrubStart(double x);
    Q_INVOKABLE void scrubUpdate(double x);
    // The release seeks nothing of its own: the last position is sought when its timer fires.
    Q_INVOKABLE void scrubEnd();

signals:
    void serviceChanged();
    void areaWidthChanged();
    void assetIdChanged();
    void waveformChanged();
    void durationChanged();
    void progressChanged();
    void scrubbingChanged();
    void hoveringChanged();
    void hoverXChanged();
    void hoverLabelChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void loadWaveform();
    void follow(MpvPlayer *player);
    bool hasDuration() const { return m_duration >= 0.001; }
    void seekToPosition(double x);

    QPointer<DetailPlayerService> m_service;
    QPointer<MpvPlayer> m_player;
    QString m_assetId;
    QByteArray m_waveform;
    double m_width = 0;
    double m_duration = 0;
    double m_progress = 0;
    bool m_scrubbing = false;
    bool m_hovering = false;
    double m_hoverX = 0;
    double m_pendingFraction = 0;
    QTimer m_seek;
    QMetaObject::Connection m_serviceConnection;
    QList<QMetaObject::Connection> m_playerConnections;
    PropertyNotifier m_notifier;
};
