/*
 * Writes the mpv properties an embedded video needs and hands track choice back to mpv. Properties
 * are written one at a time, each awaited before the next, so an exception leaves the earlier ones
 * set and the later ones untouched. A player that disappears between writes is reported as an
 * MpvError.
 */
#include "embedded_video_playback_options.h"

#include "hover_player.h"
#include "mpv_player.h"

#include <QCoroFuture>
#include <QPointer>

namespace {
const char *const kDefaultTracks[] = {"vid", "aid"};
}

QList<std::pair<QString, QString>> EmbeddedVideoPlaybackOptions::preset(bool enableHardwareDecoding)
{
    // With keep-open, mpv holds the file and its last frame at the end instead of unloading it,
    // and keep-open-pause "no" keeps it from pausing there.
    return {
        {QStringLiteral("hwdec"), enableHardwareDecoding ? QStringLiteral("auto-copy") : QStringLiteral("no")},
        {QStringLiteral("hwdec-extra-frames"), QStringLiteral("16")},
        {QStringLiteral("vd-lavc-dr"), QStringLiteral("no")},
        {QStringLiteral("sws-allow-zimg"), QStringLiteral("yes")},
        {QStringLiteral("keep-open"), QStringLiteral("yes")},
        {QStringLiteral("keep-open-pause"), QStringLiteral("no")},
    };
}

QCoro::Task<void> EmbeddedVideoPlaybackOptions::apply(MpvPlayer *player, bool enableHardwareDecoding)
{
    QPointer<MpvPlayer> guard(player);
    // The loop keeps the temporary list alive across its awaits.
    for (const auto &[name, value] : preset(enableHardwareDecoding)) {
        if (!guard)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto write = guard->setProperty(name, value);
        co_await write;
    }
}

QCoro::Task<void> EmbeddedVideoPlaybackOptions::restoreDefaultTracks(MpvPlayer *player)
{
    QPointer<MpvPlayer> guard(player);
    for (const char *track : kDefaultTracks) {
        if (!guard)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto write = guard->setProperty(QString::fromLatin1(track), QStringLiteral("auto"));
        co_await write;
    }
}

QCoro::Task<void> EmbeddedVideoPlaybackOptions::restoreDefaultTracks(HoverPlayer &player)
{
    // The reference is used only here, before the first await; afterwards the guard tells whether
    // the player still exists.
    QPointer<HoverPlayer> guard(&player);
    for (const char *track : kDefaultTracks) {
        if (!guard)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto write = guard->setProperty(QString::fromLatin1(track), QStringLiteral("auto"));
        co_await write;
    }
}
