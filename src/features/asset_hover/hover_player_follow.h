// How a hover box follows the shared player while it shows: one callback on each change of its
// playing state, volume, duration or position and when it goes, dropped when the box follows
// another player or goes; and the progress the boxes show, position ÷ duration in whole
// milliseconds (none below a millisecond).
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class HoverClock;
class HoverPlayer;
class HoverVideoScrubber;
class QObject;
class QString;

class HoverPlayerFollow {
public:
    HoverPlayerFollow() = default;
    HoverPlayerFollow(const HoverPlayerFollow &) = delete;
    HoverPlayerFollow &operator=(const HoverPlayerFollow &) = delete;
    ~HoverPlayerFollow() { clear(); }

    // `changed` runs in `context` until the next `follow` or `clear`.
    void follow(QObject *context, HoverPlayer *player, const std::function<void()> &changed);
    void clear();
    HoverPlayer *player() const { return m_player; }

private:
    QPointer<HoverPlayer> m_player;
    QList<QMetaObject::Connection> m_connections;
};

std::optional<double> hoverProgress(const HoverPlayer &player);

// A scrubber over whatever `player` gives at each step (none: the step is skipped), logging its
// failures after `errorPrefix`.
HoverVideoScrubber *makeHoverScrubber(std::function<HoverPlayer *()> player, std::shared_ptr<HoverClock> clock, QObject *parent,
                                      const QString &errorPrefix);

class AnimatedRasterPlaybackController;

// An animated picture sought during a scrub: paused, moved to `fraction`, and played again 200 ms
// after the last seek if `resumes` still says so then (and `owner` is still there). `resume` is the
// owner's handle of that timer.
void seekAnimatedPicture(AnimatedRasterPlaybackController &controller, HoverClock &clock, quint64 &resume, double fraction,
                         QObject *owner, std::function<bool()> resumes);
