/*
 * Keeps one lazily made player warm across short gaps between hover sessions. attach raises the
 * count, play builds the player, has init configure it and then opens the source; when detach
 * brings the count to 0, two clock timers pause and later release that player. The coroutines
 * share m_player, m_attachCount and m_initialized, which may change during a wait, so they hold
 * guarded pointers and compare them again afterwards. The release paths start with forgetPlayer,
 * which clears the members before the old player is paused and handed to the registry.
 */
#include "hover_player_service.h"

#include "core/settings/view_settings.h"
#include "embedded_video_playback_options.h"
#include "global_volume_follower.h"
#include "features/playback/logic/media_source_uri.h"
#include "player_registry.h"

#include "core/utils/app_exception.h"

#include <QtDebug>

namespace {

void logLine(const QString &line)
{
    // The mask runs over the finished line, so an address inside an error text is covered too.
    qInfo().noquote() << maskQueryValues(QStringLiteral("HoverPlayerService: ") + line);
}


// Fire and forget: a volume the dormant player refuses is only logged.
QCoro::Task<void> applyVolume(QPointer<HoverPlayer> player, double volume)
{
    try {
        if (!player)
            co_return;
        auto write = player->setVolume(volume);
        co_await write;
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Failed to set volume on dormant player: ") + errorText(e));
    }
}

// Pauses; a failure is only logged, as `failureText` and the error.
QCoro::Task<void> pauseLogged(QPointer<HoverPlayer> player, QString failureText)
{
    try {
        if (!player)
            co_return;
        auto pause = player->pause();
        co_await pause;
    } catch (const std::exception &e) {
        logLine(failureText + errorText(e));
    }
}

} // namespace

MpvConfiguration HoverPlayerService::startOptions()
{
    // The detail player's cache and protocols; only errors are logged. "vo" is libmpv's render
    // API for every player (fixedOptions): the view draws it.
    MpvConfiguration c = DetailPlayerService::startOptions();
    c.logLevel = "error";
    return c;
}

HoverPlayerService::HoverPlayerService(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_registry(dependencies.registry),
      m_settings(dependencies.settings),
      m_clock(dependencies.clock ? std::move(dependencies.clock) : HoverClock::system()),
      m_makePlayer(std::move(dependencies.makePlayer))
{
    logLine(QStringLiteral("Service instance built."));
    followVolume();
}

HoverPlayerService::~HoverPlayerService()
{
    logLine(QStringLiteral("Provider disposed."));
    // Runs before the QObject base deletes its children, among them a player made with this
    // service as parent, so the player can still be paused and released.
    dispose();
}

std::optional<PreviewSettingsState> HoverPlayerService::settings() const
{
    if (!m_settings)
        return std::nullopt;
    const auto &now = m_settings->peek();
    return now.hasValue() ? std::optional<PreviewSettingsState>(now.value()) : std::nullopt;
}

double HoverPlayerService::globalVolume() const
{
    const auto s = settings();
    return s ? s->globalVolume : 100;
}

bool HoverPlayerService::gpuAccelerationEnabled() const
{
    const auto s = settings();
    return s ? s->gpuAccelerationEnabled : true;
}

void HoverPlayerService::followVolume()
{
    followGlobalVolume(this, m_settings, [this](double volume) {
        // The task is dropped: a QCoro task starts at the call, and applyVolume logs its own
        // failures. With no player there is nothing to do, as init reads the global volume later.
        if (m_player)
            applyVolume(m_player, volume);
    });
}

// Making the player does not apply the properties of init; m_initialized stays false until a play
// has done that.
HoverPlayer *HoverPlayerService::player()
{
    if (m_player)
        return m_player;
    if (m_attachCount < 1)
        logLine(QStringLiteral("Allocating player while no hover session is attached."));
    logLine(QStringLiteral("Allocating the native player for hover playback."));
    m_player = m_makePlayer ? m_makePlayer(this) : new MpvHoverPlayer(startOptions(), this);
    m_player->registerWith(m_registry);
    // Emitted after registerWith, so whoever reacts to the signal gets a player that has been
    // through registration.
    emit playerChanged();
    return m_player;
}

VideoOutput *HoverPlayerService::videoController()
{
    // An output is bound to one player's mpv handle, so a missing player forces a new output even
    // if an old one is left. player() comes first because it supplies that handle.
    if (!m_output || !m_player) {
        HoverPlayer *p = player();
        delete m_output;
        m_output = new VideoOutput(p->mpv(), this);
        emit videoOutputChanged();
    }
    return m_output;
}

void HoverPlayerService::cancelTimers()
{
    // A handle of 0 means no timer. The timer callbacks zero their own handle too, so a timer that
    // has fired is not cancelled later.
    if (m_idlePause)
        m_clock->cancel(std::exchange(m_idlePause, 0));
    if (m_idleRelease)
        m_clock->cancel(std::exchange(m_idleRelease, 0));
}

QPointer<HoverPlayer> HoverPlayerService::forgetPlayer()
{
    // Timers go first, as they were meant for the player now being dropped. Each member is null
    // before its signal is emitted, so a slot reading the property sees the new state. Pausing and
    // releasing the returned player is left to the caller.
    cancelTimers();
    QPointer<HoverPlayer> was = m_player;
    m_player = nullptr;
    m_initialized = false;
    if (m_output) {
        m_output->deleteLater();
        m_output = nullptr;
        emit videoOutputChanged();
    }
    if (was)
        emit playerChanged();
    return was;
}

void HoverPlayerService::attach()
{
    cancelTimers();
    ++m_attachCount;
    logLine(QStringLiteral("Attached (Count: %1)").arg(m_attachCount));
}

QCoro::Task<void> HoverPlayerService::detach()
{
    --m_attachCount;
    logLine(QStringLiteral("Detached (Count: %1)").arg(m_attachCount));
    // With two sessions open, the first detach leaves 1 and ends here; the second reaches 0 and
    // goes on. A detach arriving after stop or pauseForDrag zeroed the count gives -1, which is
    // set back to 0 so that the next attach counts 1.
    if (m_attachCount >= 1)
        co_return;
    m_attachCount = 0;
    if (!m_player)
        co_return;
    // A surplus detach at 0 gets here as well; without this, the new handles would overwrite those
    // of timers still running.
    cancelTimers();
    logLine(QStringLiteral("Idle; pausing soon and scheduling safe release."));
    QPointer<HoverPlayer> remembered = m_player;
    QPointer<HoverPlayerService> self(this);
    // Both delays count from this detach: the pause comes after 150 ms and the release 44850 ms
    // after that. The comparison with m_player keeps a late timer from touching a replacement
    // player.
    m_idlePause = m_clock->schedule(kIdlePauseMs, [self, remembered] {
        if (!self)
            return;
        self->m_idlePause = 0;
        if (self->m_attachCount < 1 && remembered && remembered == self->m_player)
            self->pauseIdlePlayer(remembered);
    });
    scheduleRelease(remembered, QStringLiteral("idle hover timeout"));
}

void HoverPlayerService::scheduleRelease(QPointer<HoverPlayer> player, const QString &reason)
{
    QPointer<HoverPlayerService> self(this);
    // Overwrites m_idleRelease without cancelling it, so callers must clear an earlier release
    // timer first.
    m_idleRelease = m_clock->schedule(kIdleReleaseMs, [self, player, reason] {
        if (!self)
            return;
        self->m_idleRelease = 0;
        if (self->m_attachCount < 1 && player && player == self->m_player)
            self->disposeIdlePlayer(player, reason);
    });
}

QCoro::Task<void> HoverPlayerService::pauseIdlePlayer(QPointer<HoverPlayer> player)
{
    auto pausing = pauseLogged(player, QStringLiteral("Error pausing idle player: "));
    co_await pausing;
}

QCoro::Task<void> HoverPlayerService::disposeIdlePlayer(QPointer<HoverPlayer> player, QString reason)
{
    if (m_attachCount >= 1 || !player || player != m_player)
        co_return;
    logLine(QStringLiteral("Releasing idle player (%1).").arg(reason));
    // Copied because the service may be gone after the wait below; from there on only locals and
    // parameters are used. A session opened during that wait gets a new player, since forgetPlayer
    // has already cleared the member.
    QPointer<PlayerRegistry> registry = m_registry;
    forgetPlayer();
    auto pausing = pauseLogged(player, QStringLiteral("Error pausing before release: "));
    co_await pausing;
    if (player) {
        auto release = player->releaseThrough(registry, reason);
        co_await release;
    }
}

QCoro::Task<void> HoverPlayerService::init()
{
    // The mark is set only after the last write and only if the player is still the current one.
    // Leaving early keeps it false, so the next play runs the whole sequence again. A player lost
    // during the preset throws instead, and the error passes through play to its caller.
    if (m_initialized || m_attachCount <= 0)
        co_return;
    QPointer<HoverPlayerService> self(this);
    QPointer<HoverPlayer> p = player();
    for (const auto &[name, value] : EmbeddedVideoPlaybackOptions::preset(gpuAccelerationEnabled())) {
        if (!p)
            throw MpvError(QStringLiteral("The player was disposed"));
        auto write = p->setProperty(name, value);
        co_await write;
    }
    if (!p)
        throw MpvError(QStringLiteral("The player was disposed"));
    auto framedrop = p->setProperty(QStringLiteral("hr-seek-framedrop"), QStringLiteral("yes"));
    co_await framedrop;
    if (!self || self->m_attachCount <= 0 || !p || p != self->m_player)
        co_return; // the next play applies them again
    auto loopFile = p->setProperty(QStringLiteral("loop-file"), QStringLiteral("yes"));
    co_await loopFile;
    // The next write needs only the player; the service is checked again before globalVolume is
    // read from it.
    if (!p)
        co_return;
    auto loopPlaylist = p->setProperty(QStringLiteral("loop-playlist"), QStringLiteral("no"));
    co_await loopPlaylist;
    if (!self || !p)
        co_return;
    auto volume = p->setVolume(self->globalVolume());
    co_await volume;
    if (self && p && p == self->m_player)
        self->m_initialized = true;
}

QCoro::Task<void> HoverPlayerService::play(QString source, bool autoplay, std::optional<double> volume)
{
    if (m_attachCount <= 0)
        co_return;
    QPointer<HoverPlayerService> self(this);
    if (!m_initialized) {
        auto initialising = init();
        co_await initialising;
        if (!self || self->m_attachCount <= 0)
            co_return;
    }
    QPointer<HoverPlayer> p = player();
    // Set before open, so a new source starts at this volume, and also when the loaded media is
    // reused. A given 30 wins over the global volume.
    auto setVolume = p->setVolume(volume.value_or(globalVolume()));
    co_await setVolume;
    // The conditions a wait can break. self is tested first because the count and m_player are
    // read through it.
    auto current = [&] { return self && self->m_attachCount > 0 && p && p == self->m_player; };
    if (!current())
        co_return;
    const QString uri = mediaSourceUri(source);
    auto reading = p->firstPlaylistEntry();
    const QString first = co_await reading;
    if (!current())
        co_return;
    if (!first.isEmpty() && first == uri) {
        if (autoplay && !p->playing()) {
            auto start = p->play();
            co_await start;
        } else if (!autoplay && p->playing()) {
            auto hold = p->pause();
            co_await hold;
        }
        co_return;
    }
    auto opening = p->open(uri);
    co_await opening;
    if (current()) {
        auto tracks = EmbeddedVideoPlaybackOptions::restoreDefaultTracks(*p);
        co_await tracks;
        if (current()) {
            auto start = autoplay ? p->play() : p->pause();
            co_await start;
            co_return;
        }
    }
    // Overtaken while it opened: it must not play on for nobody.
    try {
        // Reached when the session or player changed during open or during the track restore. p is
        // the local pointer, so this pauses the player that did the opening even if m_player is
        // now null or another one.
        if (p) {
            auto hold = p->pause();
            co_await hold;
        }
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> HoverPlayerService::stop()
{
    if (!m_player)
        co_return;
    logLine(QStringLiteral("Stopping and disposing player (explicit release)..."));
    QPointer<PlayerRegistry> registry = m_registry;
    QPointer<HoverPlayer> p = forgetPlayer();
    // Zeroed before the first wait, so a play suspended elsewhere finds no session when it resumes
    // and gives up.
    m_attachCount = 0;
    auto pausing = pauseLogged(p, QStringLiteral("Error during pause: "));
    co_await pausing;
    if (p) {
        auto release = p->releaseThrough(registry, QStringLiteral("explicit hover release"));
        co_await release;
    }
}

QCoro::Task<void> HoverPlayerService::setOutputSize(int width, int height)
{
    // This makes the player when there is none, so sizing the output before the first play already
    // builds it; that play then configures it.
    videoController()->setOutputSize(QSize(width, height));
    co_return;
}

QCoro::Task<void> HoverPlayerService::pauseForDrag()
{
    cancelTimers();
    m_attachCount = 0;
    if (!m_player)
        co_return;
    logLine(QStringLiteral("Pausing for drag while keeping player alive."));
    QPointer<HoverPlayerService> self(this);
    QPointer<HoverPlayer> p = m_player;
    auto pausing = pauseIdlePlayer(p);
    co_await pausing;
    // A session opened during the pause keeps the player, so no release is scheduled then.
    if (self && p && p == self->m_player && self->m_attachCount < 1) {
        // An attach and detach during the pause leave a release timer of their own; it is
        // replaced, so the delay counts from here.
        if (self->m_idleRelease)
            self->m_clock->cancel(std::exchange(self->m_idleRelease, 0));
        self->scheduleRelease(p, QStringLiteral("post-drag hover timeout"));
    }
}

void HoverPlayerService::dispose()
{
    if (!m_player)
        return;
    logLine(QStringLiteral("Synchronously disposing Player..."));
    QPointer<PlayerRegistry> registry = m_registry;
    QPointer<HoverPlayer> p = forgetPlayer();
    m_attachCount = 0;
    try {
        p->pauseWithoutWaiting();
        // The release is only started, not awaited, because the destructor calls this and cannot
        // co_await.
        p->releaseThrough(registry, QStringLiteral("hover provider dispose"));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("Error during disposal: ") + errorText(e));
    }
}

QCoro::Task<void> waitForHoverVideoFrame(QPointer<HoverPlayer> player, bool autoplay, std::shared_ptr<HoverClock> clock)
{
    if (!player)
        co_return;
    if (autoplay) {
        // A warm player may already stand at 12.5 s, so a position above 0 proves nothing by
        // itself; the move to 12.54 does. The condition also holds once the player is gone.
        const double start = player->position();
        auto moved = waitUntilOr(clock, player.data(), &HoverPlayer::positionChanged,
                                 [player, start] { return !player || (player->position() > 0 && player->position() != start); }, 3000);
        co_await moved;
        auto settle = sleepOn(clock, 32);
        co_await settle;
        co_return;
    }
    // A paused player's position does not move, so a known duration stands in for the frame. If it
    // is known already, only the 120 ms remain.
    if (player->duration() <= 0) {
        auto known = waitUntilOr(clock, player.data(), &HoverPlayer::durationChanged,
                                 [player] { return !player || player->duration() > 0; }, 2000);
        co_await known;
    }
    auto settle = sleepOn(clock, 120);
    co_await settle;
}
