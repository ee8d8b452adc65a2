// Presentation mode's own media player, apart from the detail viewer's: one libmpv player
// shared by every presentation of the window process, made on first use and released with
// the scope. Hardware decoding follows the GPU acceleration setting ("auto-copy" on, "no" off).
// The file repeats only while no slideshow waits for its end.
#pragma once

#include "core/utils/property_notifier.h"
#include "detail_player_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PlayerRegistry;
class PreviewSettings;

class PresentationPlayerService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through PlaybackScope")
    Q_PROPERTY(MpvPlayer *player READ existingPlayer NOTIFY playerChanged)
    Q_PROPERTY(VideoOutput *videoOutput READ existingVideoOutput NOTIFY videoOutputChanged)

public:
    struct Dependencies {
        PlayerRegistry *registry = nullptr;
        PreviewSettings *settings = nullptr;
    };
    explicit PresentationPlayerService(Dependencies dependencies, QObject *parent = nullptr);
    ~PresentationPlayerService() override;

    MpvPlayer *existingPlayer() const { return m_player; }
    VideoOutput *existingVideoOutput() const { return m_output; }
    // Made (and registered) on first use.
    MpvPlayer *player();
    VideoOutput *controller();

    // Opens `pathOrUrl` and plays it at the global volume; `loop` repeats the file. True when
    // playback started.
    QCoro::Task<bool> play(QString pathOrUrl, bool loop);
    // Whether the open file repeats (the slideshow turns it off to be told of the end).
    void setLooping(bool loop);
    // Stops the player there is; errors are ignored.
    QCoro::Task<void> stop();
    void dispose();

signals:
    void playerChanged();
    void videoOutputChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    QPointer<PlayerRegistry> m_registry;
    QPointer<PreviewSettings> m_settings;
    QPointer<MpvPlayer> m_player;
    QPointer<VideoOutput> m_output;
    bool m_initialised = false;
    PropertyNotifier m_notifier;
};
