#include "embedded_video_playback_options.h"

#include "mpv_player.h"

#include <QCoroFuture>
#include <QPointer>

QCoro::Task<void> EmbeddedVideoPlaybackOptions::apply(MpvPlayer *player, bool enableHardwareDecoding)
{
    QPointer<MpvPlayer> guard(player);
    const std::pair<const char *, const char *> preset[] = {
        {"hwdec", enableHardwareDecoding ? "auto-copy" : "no"},
        {"hwdec-extra-frames", "16"},
        {"vd-lavc-dr", "no"},
        {"sws-allow-zimg", "yes"},
        {"keep-open", "yes"},
        {"keep-open-pause", "no"},
    };
    for (const auto &[name, value] : preset) {
        if (!guard)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto write = guard->setProperty(QString::fromLatin1(name), QString::fromLatin1(value));
        co_await write;
    }
}

QCoro::Task<void> EmbeddedVideoPlaybackOptions::restoreDefaultTracks(MpvPlayer *player)
{
    QPointer<MpvPlayer> guard(player);
    for (const char *track : {"vid", "aid"}) {
        if (!guard)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto write = guard->setProperty(QString::fromLatin1(track), QStringLiteral("auto"));
        co_await write;
    }
}
