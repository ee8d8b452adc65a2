// One media player over one libmpv handle. Every request is asynchronous and answered on the UI
// thread: libmpv may run asynchronous requests in any order, so the player sends them one at a
// time in the order they were made (the next one when the previous one's reply came), and the
// last media opened is the one that plays. State comes from observed properties; log messages
// and errors are signals. libmpv's wake-up callback only queues the event drain to the UI thread.
//
// The handle is shared with the video item that renders it (MpvHandle): the item's render
// context is freed on the render thread, and the handle is destroyed after that by whoever lets
// go of it last.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <stdexcept>
#include <utility>

struct mpv_handle;
struct mpv_event;

// A failure libmpv reported for a request (or the player being disposed under it).
class MpvError : public std::runtime_error {
public:
    explicit MpvError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The libmpv handle and what must outlive the player for the render thread.
struct MpvHandle {
    explicit MpvHandle(mpv_handle *handle) : handle(handle) {}
    ~MpvHandle();
    MpvHandle(const MpvHandle &) = delete;
    MpvHandle &operator=(const MpvHandle &) = delete;
    mpv_handle *const handle;
    // One render context per handle at a time; the item that set it clears it when freed.
    std::atomic<bool> renderContextTaken{false};
};

// libmpv option names and values, set before the handle is initialised.
using MpvOptions = QList<std::pair<QByteArray, QByteArray>>;
// What a player is created with besides the options every player has.
struct MpvConfiguration {
    MpvOptions options;
    // Level of the log messages asked of libmpv ("no", "error", "warn", "info", "v", ...).
    QByteArray logLevel = "warn";
};

class MpvPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made in C++ by the player's owner")
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(bool looping READ looping NOTIFY loopingChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(QSize videoSize READ videoSize NOTIFY videoSizeChanged)
    Q_PROPERTY(bool disposed READ disposed NOTIFY disposedChanged)

public:
    using Options = MpvOptions;
    using Configuration = MpvConfiguration;
    // Options every player gets: rendering only through a render context, no user
    // configuration, scripts, network downloaders or on-screen controller.
    static Options fixedOptions();

    // Throws MpvError when libmpv cannot be created or initialised (LC_NUMERIC must be "C").
    explicit MpvPlayer(Configuration configuration = {}, QObject *parent = nullptr);
    ~MpvPlayer() override;

    bool playing() const { return m_playing; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double volume() const { return m_volume; }
    double speed() const { return m_speed; }
    bool looping() const { return m_looping; }
    bool completed() const { return m_completed; }
    QSize videoSize() const { return m_videoSize; }
    bool disposed() const { return !m_handle; }
    // Current tracks and their numbers by kind, for diagnostics.
    QString currentAudioTrack() const { return m_aid; }
    QString currentVideoTrack() const { return m_vid; }
    int audioTrackCount() const { return m_audioTracks; }
    int videoTrackCount() const { return m_videoTracks; }

    // The handle, for the video item; none once disposed.
    std::shared_ptr<MpvHandle> handle() const { return m_handle; }

    // Requests, run one after another in this order. Each future fails with MpvError when libmpv
    // refuses the request or the player is disposed before it ran.
    QFuture<void> setProperty(const QString &name, const QString &value);
    QFuture<void> command(const QStringList &arguments);
    // The property as text; empty when it is unset or unavailable.
    QFuture<QString> readProperty(const QString &name);

    // Opens `uri` (see mediaSourceUri) in place of what was open, paused unless `play`.
    QFuture<void> open(const QString &uri, bool play = false);
    QFuture<void> play() { return setProperty(QStringLiteral("pause"), QStringLiteral("no")); }
    QFuture<void> pause() { return setProperty(QStringLiteral("pause"), QStringLiteral("yes")); }
    QFuture<void> stop() { return command({QStringLiteral("stop")}); }
    QFuture<void> seek(double seconds);
    QFuture<void> setVolume(double volume);
    QFuture<void> setSpeed(double speed);
    QFuture<void> setMuted(bool muted);
    QFuture<void> setLooping(bool looping);
    QFuture<void> selectVideoTrack(const QString &track) { return setProperty(QStringLiteral("vid"), track); }
    QFuture<void> selectAudioTrack(const QString &track) { return setProperty(QStringLiteral("aid"), track); }

    // Releases libmpv at once, ahead of the requests still waiting (they fail). Idempotent.
    void dispose();

    // A view that will render this player's video is attached or gone. While one is attached,
    // media are not opened before its render context exists (or a few seconds passed): libmpv
    // turns video off for good when a file starts without a render context.
    void attachView();
    void detachView();
    // The view's render context now exists: held-back opens go out, and the video libmpv
    // dropped while there was none comes back.
    void renderTargetReady();

signals:
    void playingChanged();
    void positionChanged();
    void durationChanged();
    void volumeChanged();
    void speedChanged();
    void loopingChanged();
    void completedChanged();
    void videoSizeChanged();
    void disposedChanged();
    void tracksChanged();
    void fileLoaded();
    // A libmpv log message: level ("error", "warn", "info", ...), module prefix, text.
    void logMessage(const QString &level, const QString &prefix, const QString &text);
    // A media that could not be played, with libmpv's reason.
    void errorOccurred(const QString &error);

private:
    enum class Kind { SetProperty, Command, ReadProperty };
    struct Request {
        Kind kind;
        QStringList arguments;
        std::shared_ptr<QPromise<QString>> promise;
        // A "loadfile": settled once its media loaded or failed.
        std::shared_ptr<QPromise<void>> load = {};
    };

    QFuture<QString> enqueue(Kind kind, QStringList arguments);
    void sendNext();
    Q_INVOKABLE void drainEvents();
    void handleEvent(const mpv_event &event);
    void finishInFlight(int error, const QString &value = {}, qint64 entryId = -1);
    void settleLoad(qint64 entryId, const QString &failure);
    void failAll(const QString &reason);

    bool holdsOpenForView();
    void restoreVideo();

    std::shared_ptr<MpvHandle> m_handle;
    int m_views = 0;
    bool m_viewWaitOver = false;
    bool m_viewWaitStarted = false;
    int m_viewWaitRound = 0;
    // A render context came while a file was open or opening, whose video must be made again.
    bool m_videoToRestore = false;
    std::deque<Request> m_queue;
    std::optional<Request> m_inFlight;
    quint64 m_nextReply = 1;
    quint64 m_inFlightReply = 0;
    // Opens waiting for their media to load, by playlist entry id; outcomes of entries whose
    // load reply had not come yet (an empty text: loaded).
    std::unordered_map<qint64, std::shared_ptr<QPromise<void>>> m_loads;
    std::unordered_map<qint64, QString> m_entryOutcomes;
    qint64 m_currentEntry = -1;
    qint64 m_loadedEntry = -1;

    bool m_playing = false;
    bool m_paused = true;
    bool m_idle = true;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    double m_speed = 1;
    bool m_looping = false;
    bool m_completed = false;
    QSize m_videoSize;
    QString m_aid;
    QString m_vid;
    // The file's first video track (no cover picture), empty without one.
    QString m_videoTrack;
    int m_audioTracks = 0;
    int m_videoTracks = 0;
};
