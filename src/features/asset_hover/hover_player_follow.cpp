/*
 * Ties a hover box to the player it shows, computes the progress to draw, and offers two ways to
 * seek: a scrubber whose steps await the player, and a pause, seek and delayed play for animated
 * pictures. The player is not owned here; it is held through guarded pointers or asked for anew,
 * since it can go while a box still shows.
 */
#include "hover_player_follow.h"

#include "features/animated_pictures/animated_raster_playback.h"
#include "features/playback/hover_clock.h"
#include "features/playback/hover_player.h"
#include "features/playback/hover_video_scrubber.h"

#include <QtDebug>

#include <cmath>

void HoverPlayerFollow::follow(QObject *context, HoverPlayer *player, const std::function<void()> &changed)
{
    // The old connections go first, so following the same player twice does not run `changed`
    // twice for each signal.
    clear();
    m_player = player;
    if (!player)
        return;
    m_connections << QObject::connect(player, &HoverPlayer::playingChanged, context, changed);
    m_connections << QObject::connect(player, &HoverPlayer::volumeChanged, context, changed);
    // A QPointer already reads null when this signal is emitted, so `changed` finds no player
    // instead of one half destroyed.
    m_connections << QObject::connect(player, &QObject::destroyed, context, changed);
    m_connections << QObject::connect(player, &HoverPlayer::durationChanged, context, changed);
    m_connections << QObject::connect(player, &HoverPlayer::positionChanged, context, changed);
}

void HoverPlayerFollow::clear()
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_player = nullptr;
}

std::optional<double> hoverProgress(const HoverPlayer &player)
{
    // Both times are cut to whole milliseconds: 1.2345 s of 5 s gives 1234 / 5000 = 0.2468.
    const double durationMs = std::floor(player.duration() * 1000);
    if (durationMs < 1)
        return std::nullopt;
    return std::floor(player.position() * 1000) / durationMs;
}

HoverVideoScrubber *makeHoverScrubber(std::function<HoverPlayer *()> player, std::shared_ptr<HoverClock> clock, QObject *parent,
                                      const QString &errorPrefix)
{
    return new HoverVideoScrubber(
        {.isPlaying = [player] { return player() && player()->playing(); },
         .pause = [player]() -> QCoro::Task<void> {
             if (HoverPlayer *p = player())
                 co_await p->pause();
         },
         .play = [player]() -> QCoro::Task<void> {
             if (HoverPlayer *p = player())
                 co_await p->play();
         },
         .seek = [player](double seconds) -> QCoro::Task<void> {
             if (HoverPlayer *p = player())
                 co_await p->seek(seconds);
         },
         .onError = [errorPrefix](const QString &error) { qInfo().noquote() << errorPrefix + error; }},
        std::move(clock), parent);
}

void seekAnimatedPicture(AnimatedRasterPlaybackController &controller, HoverClock &clock, quint64 &resume, double fraction,
                         QObject *owner, std::function<bool()> resumes)
{
    controller.pause();
    // Dropping the earlier timer makes the delay count from the last seek: seeks at 0, 150 and 300
    // ms play at 500 ms, not at 200.
    clock.cancel(resume);
    QPointer<QObject> guard(owner);
    QPointer<AnimatedRasterPlaybackController> target(&controller);
    quint64 *slot = &resume;
    resume = clock.schedule(200, [guard, target, slot, resumes = std::move(resumes)] {
        // `slot` points at the caller's handle, so the guard is tested before it is written;
        // `resume` must live as long as `owner`.
        if (!guard)
            return;
        *slot = 0;
        if (target && resumes())
            target->play();
    });
    controller.seekToProgress(fraction);
}
