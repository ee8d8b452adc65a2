// A scripted hover player: every request is answered at once and written to `calls`
// ("set hwdec=no", "volume 50", "open file:///a.mp4", "play", "pause", "seek 1.5",
// "release idle hover timeout"); a name in `failing` makes that request fail.
#pragma once

#include "features/playback/hover_clock.h"
#include "features/playback/hover_player.h"
#include "features/playback/mpv_player.h"

#include <QSet>
#include <QStringList>

namespace quonta_test {

// Stands in for a real player by keeping playback state in plain members and a log of requests.
// Awaited requests other than the release go through `record`, which logs first and may throw;
// only after that does a request change state and emit its signal. Position and duration move only
// when a test calls their setters, so a seek or an open leaves both as they were. A release ends
// the object's life through `deleteLater`, so it must live on the heap.
class FakeHoverPlayer final : public HoverPlayer {
    Q_OBJECT
public:
    using HoverPlayer::HoverPlayer;

    QStringList calls;
    // Holds the bare kind, such as "open" or "seek", not the full text logged in `calls`.
    QSet<QString> failing;
    QString released; // the reason, once released
    bool registered = false;
    // When set, an open takes `openMs` on that clock.
    std::shared_ptr<HoverClock> openClock;
    int openMs = 0;

    bool playing() const override { return m_playing; }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    double volume() const override { return m_volume; }

    void setPosition(double p)
    {
        m_position = p;
        emit positionChanged();
    }
    void setDuration(double d)
    {
        m_duration = d;
        emit durationChanged();
    }
    // Matches by prefix: "set" counts every property set, "set hwdec=" only those of that
    // property.
    int count(const QString &prefix) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const QString &c) { return c.startsWith(prefix); }));
    }

    QCoro::Task<void> setProperty(QString name, QString value) override
    {
        record(QStringLiteral("set"), QStringLiteral("set %1=%2").arg(name, value));
        co_return;
    }
    QCoro::Task<void> setVolume(double volume) override
    {
        record(QStringLiteral("volume"), QStringLiteral("volume %1").arg(volume));
        m_volume = volume;
        emit volumeChanged();
        co_return;
    }
    QCoro::Task<QString> firstPlaylistEntry() override { co_return QString(m_opened); } // a copy: GCC 12 moves a member out
    QCoro::Task<void> open(QString uri) override
    {
        record(QStringLiteral("open"), QStringLiteral("open ") + uri);
        // The call is already logged while this waits, but `m_opened` and the playing state change
        // only once the clock has passed `openMs`.
        if (openClock && openMs > 0)
            co_await sleepOn(openClock, openMs);
        m_opened = uri;
        setPlaying(false);
        co_return;
    }
    QCoro::Task<void> play() override
    {
        record(QStringLiteral("play"), QStringLiteral("play"));
        setPlaying(true);
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        record(QStringLiteral("pause"), QStringLiteral("pause"));
        setPlaying(false);
        co_return;
    }
    QCoro::Task<void> seek(double seconds) override
    {
        record(QStringLiteral("seek"), QStringLiteral("seek %1").arg(seconds));
        co_return;
    }
    void pauseWithoutWaiting() override
    {
        // Bypasses `record`, so "pause" in `failing` does not stop it, though `count` sees it like
        // an awaited pause.
        calls << QStringLiteral("pause");
        setPlaying(false);
    }
    void registerWith(PlayerRegistry *) override { registered = true; }
    QCoro::Task<void> releaseThrough(PlayerRegistry *, QString reason) override
    {
        calls << QStringLiteral("release ") + reason;
        released = reason;
        // Deletion waits for the event loop, so `calls` and `released` must be read before it
        // runs.
        deleteLater();
        co_return;
    }

private:
    void record(const QString &kind, const QString &call)
    {
        // Logged before the throw, so a refused request still counts. The throw happens inside the
        // coroutine and reaches whoever awaits the task.
        calls << call;
        if (failing.contains(kind))
            throw MpvError(kind + QStringLiteral(" refused"));
    }
    void setPlaying(bool playing)
    {
        // Pausing a paused player emits nothing, unlike the volume, which is announced on every
        // set.
        if (playing == m_playing)
            return;
        m_playing = playing;
        emit playingChanged();
    }
    bool m_playing = false;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
    QString m_opened;
};

} // namespace quonta_test
