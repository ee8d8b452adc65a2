/*
 * Turns calls on the player into asynchronous libmpv requests and libmpv's events back into
 * futures, fields and signals. A request goes through enqueue() or open() into one queue,
 * sendNext() issues its front entry, and the matching reply event reaches finishInFlight(), which
 * settles the promise and sends the next. An open needs a second step: its promise is settled only
 * by the file's own loaded or ended event, matched by playlist entry id. Views influence the flow
 * twice, by holding an open back until a render context exists and by having the video track
 * reselected once one does.
 */
#include "mpv_player.h"

#include "features/playback/logic/media_source_uri.h"
#include "mpv_library.h"

#include <QMetaObject>
#include <QTimer>

namespace {

// Each value is registered as the observer's userdata and comes back as reply_userdata on a
// property change. Request numbers also start at 1 and can equal one of these, which does no harm
// because replies arrive as other event kinds than property changes.
enum Observed : quint64 {
    ObservePause = 1,
    ObserveTimePos,
    ObserveDuration,
    ObserveVolume,
    ObserveSpeed,
    ObserveLoopFile,
    ObserveEofReached,
    ObserveIdle,
    ObserveWidth,
    ObserveHeight,
    ObserveAid,
    ObserveVid,
    ObserveTrackList,
};

// What every player follows, in the format its handler reads.
struct ObservedProperty {
    Observed id;
    const char *name;
    mpv_format format;
};
// An entry's format must match the reader its case uses in handleEvent(): a property observed as a
// flag but read with doubleOf() would look permanently unavailable.
constexpr ObservedProperty kObserved[] = {
    {ObservePause, "pause", MPV_FORMAT_FLAG},
    {ObserveTimePos, "time-pos", MPV_FORMAT_DOUBLE},
    {ObserveDuration, "duration", MPV_FORMAT_DOUBLE},
    {ObserveVolume, "volume", MPV_FORMAT_DOUBLE},
    {ObserveSpeed, "speed", MPV_FORMAT_DOUBLE},
    {ObserveLoopFile, "loop-file", MPV_FORMAT_STRING},
    {ObserveEofReached, "eof-reached", MPV_FORMAT_FLAG},
    {ObserveIdle, "idle-active", MPV_FORMAT_FLAG},
    {ObserveWidth, "dwidth", MPV_FORMAT_INT64},
    {ObserveHeight, "dheight", MPV_FORMAT_INT64},
    {ObserveAid, "aid", MPV_FORMAT_STRING},
    {ObserveVid, "vid", MPV_FORMAT_STRING},
    {ObserveTrackList, "track-list", MPV_FORMAT_NODE},
};

// The connection is queued because libmpv forbids calling its API from inside this callback. The
// slot is looked up by name, so drainEvents() has to stay invokable under exactly that name.
// Several wake-ups may queue several drains; the later ones simply find no event.
void wakeUp(void *player)
{
    // Called on a libmpv thread under its wake-up lock, which dispose() takes to unset us.
    QMetaObject::invokeMethod(static_cast<MpvPlayer *>(player), "drainEvents", Qt::QueuedConnection);
}

QString errorText(int error)
{
    return QString::fromUtf8(MpvLibrary::get().errorString(error));
}

// For string properties libmpv passes a pointer to the char pointer, hence the double indirection.
// An unavailable property arrives with no format and gives an empty string.
QString textOf(const mpv_event_property &p)
{
    if (p.format == MPV_FORMAT_STRING && p.data)
        return QString::fromUtf8(*static_cast<char **>(p.data));
    return {};
}

// Empty when libmpv reports the property without a value, so that each caller can choose between a
// default and keeping its last value.
std::optional<double> doubleOf(const mpv_event_property &p)
{
    if (p.format == MPV_FORMAT_DOUBLE && p.data)
        return *static_cast<double *>(p.data);
    return std::nullopt;
}

std::optional<bool> flagOf(const mpv_event_property &p)
{
    if (p.format == MPV_FORMAT_FLAG && p.data)
        return *static_cast<int *>(p.data) != 0;
    return std::nullopt;
}

// Unlike the readers above, this folds "no value" into 0, so a file without video ends up with a 0
// by 0 size.
qint64 intOf(const mpv_event_property &p)
{
    if (p.format == MPV_FORMAT_INT64 && p.data)
        return *static_cast<int64_t *>(p.data);
    return 0;
}

// A node map's value by key; null when absent.
const mpv_node *member(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list)
        return nullptr;
    // Keys and values are parallel arrays, so index i names the value at index i. The returned
    // pointer points into the event's own data and must not be kept past the handling of that
    // event.
    for (int i = 0; i < map.u.list->num; ++i)
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    return nullptr;
}

} // namespace

MpvHandle::~MpvHandle()
{
    MpvLibrary::get().terminateDestroy(handle);
}

// The constructor applies these after the caller's options, so they win: a caller passing "vo" as
// "gpu" still ends up with "libmpv".
MpvPlayer::Options MpvPlayer::fixedOptions()
{
    return {{"vo", "libmpv"}, {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"osc", "no"}};
}

MpvPlayer::MpvPlayer(Configuration configuration, QObject *parent) : QObject(parent)
{
    const MpvLibrary &mpv = MpvLibrary::get();
    mpv_handle *raw = mpv.create();
    if (!raw)
        throw MpvError(QStringLiteral("libmpv could not be created (is LC_NUMERIC \"C\"?)"));
    // Owned from here on, so a throw further down destroys the handle through MpvHandle's
    // destructor although the player's own destructor will not run.
    auto shared = std::make_shared<MpvHandle>(raw);
    Options options = configuration.options;
    options.append(fixedOptions());
    for (const auto &[name, value] : std::as_const(options))
        if (const int error = mpv.setOptionString(raw, name.constData(), value.constData()); error < 0)
            throw MpvError(QStringLiteral("libmpv refused the option %1: %2").arg(QString::fromUtf8(name), errorText(error)));
    // The options have to be set before this call, since libmpv reads several of them, such as
    // "config", only while initialising.
    if (const int error = mpv.initialize(raw); error < 0)
        throw MpvError(QStringLiteral("libmpv could not start: ") + errorText(error));
    for (const auto &[id, name, format] : kObserved)
        mpv.observeProperty(raw, id, name, format);
    mpv.requestLogMessages(raw, configuration.logLevel.constData());
    m_handle = std::move(shared);
    // Registered last: had one of the checks above thrown after this, libmpv would hold a pointer
    // to a player that was never built.
    mpv.setWakeupCallback(raw, wakeUp, this);
}

MpvPlayer::~MpvPlayer()
{
    dispose();
}

// The order matters: silence the callback, stop playback, drop the handle, then fail what was
// pending. A second call finds no handle and returns, which is how the destructor can follow an
// explicit dispose().
void MpvPlayer::dispose()
{
    if (!m_handle)
        return;
    mpv_handle *raw = m_handle->handle;
    // After this returns libmpv calls us no more.
    MpvLibrary::get().setWakeupCallback(raw, nullptr, nullptr);
    // Stops the sound at once even while a video item still holds the handle for its render
    // thread (the handle is destroyed once that item freed its render context).
    const char *stop[] = {"stop", nullptr};
    // Sent past the queue with reply number 0, which no queued request uses, as nothing will wait
    // for the answer.
    MpvLibrary::get().commandAsync(raw, 0, stop);
    // Dropped before failAll(), because settling a promise can run a caller's continuation at
    // once. A request made from there then sees no handle and fails immediately instead of being
    // added to the queue while failAll() walks it.
    m_handle.reset();
    failAll(QStringLiteral("The player was disposed"));
    // No event is drained any more, so the change from playing to stopped has to be announced
    // here.
    if (m_playing) {
        m_playing = false;
        emit playingChanged();
    }
    emit disposedChanged();
}

// Settles every promise still open, wherever it stands: the request in flight, those queued, and
// the opens whose command was answered but whose file has not loaded. Null promises are passed
// over, since only an open carries a load promise.
void MpvPlayer::failAll(const QString &reason)
{
    auto fail = [&](const auto &promise) {
        if (!promise)
            return;
        promise->setException(std::make_exception_ptr(MpvError(reason)));
        promise->finish();
    };
    if (m_inFlight) {
        fail(m_inFlight->promise);
        fail(m_inFlight->load);
    }
    m_inFlight.reset();
    for (const Request &r : m_queue) {
        fail(r.promise);
        fail(r.load);
    }
    m_queue.clear();
    for (auto &[id, promise] : m_loads)
        fail(promise);
    m_loads.clear();
    m_entryOutcomes.clear();
}

// Returns a future in every case. Without a handle it is already failed, so callers need no check
// of their own. Otherwise the request may go out before this returns, if nothing is in flight or
// held.
QFuture<QString> MpvPlayer::enqueue(Kind kind, QStringList arguments)
{
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    if (!m_handle) {
        promise->setException(std::make_exception_ptr(MpvError(QStringLiteral("The player was disposed"))));
        promise->finish();
        return future;
    }
    m_queue.push_back(Request{kind, std::move(arguments), std::move(promise)});
    sendNext();
    return future;
}

void MpvPlayer::attachView()
{
    ++m_views;
}

// The count stops at 0, so an extra detach cannot turn it negative. With the last view gone a held
// open has nothing left to wait for, hence the sendNext().
void MpvPlayer::detachView()
{
    m_views = std::max(0, m_views - 1);
    sendNext();
}

// Expects renderContextTaken to be set already; otherwise restoreVideo() returns early and a held
// open stays held.
void MpvPlayer::renderTargetReady()
{
    // Whatever is open now was opened before this context existed.
    m_videoToRestore = true;
    restoreVideo();
    sendNext();
}

void MpvPlayer::restoreVideo()
{
    // libmpv drops the video of a file that started while no render context existed, and of the
    // one open when a view's context goes (as the next view takes the player over), and never
    // makes it again by itself, though the track stays selected: the track is let go and taken
    // again, once the file is loaded, once per context.
    if (!m_videoToRestore || !m_handle || m_views == 0 || !m_handle->renderContextTaken)
        return;
    // Waits until the current entry is the loaded one and has a real video track. The flag stays
    // set on these early returns, so the later calls, made on file loaded, idle change and track
    // list change, try again.
    if (m_idle || m_loadedEntry != m_currentEntry || m_videoTrack.isEmpty())
        return;
    m_videoToRestore = false;
    // Keeps the selected track when it is a number: "2" is taken again as "2". With "no" or "auto"
    // toInt() gives 0 and the file's first video track is used.
    const QString track = m_vid.toInt() > 0 ? m_vid : m_videoTrack;
    // Two requests are needed, as setting "vid" to the value it already has would not rebuild the
    // video. The queue keeps them in this order.
    setProperty(QStringLiteral("vid"), QStringLiteral("no"));
    setProperty(QStringLiteral("vid"), track);
}

// Tells whether the open at the front must wait, and starts the timeout the first time it does. It
// reads m_handle unchecked, so the caller must have made sure there is one.
bool MpvPlayer::holdsOpenForView()
{
    if (m_views == 0 || m_viewWaitOver || m_handle->renderContextTaken)
        return false;
    if (!m_viewWaitStarted) {
        // A view that never draws (a hidden window) must not keep the media closed for ever.
        m_viewWaitStarted = true;
        // The round ties the timer to one open. If an open held in round 0 goes out after one
        // second, the round becomes 1, and the timer firing at three seconds is ignored instead of
        // cutting short the wait of the next open.
        QTimer::singleShot(3000, this, [this, round = m_viewWaitRound] {
            if (round != m_viewWaitRound)
                return;
            m_viewWaitOver = true;
            sendNext();
        });
    }
    return true;
}

// Keeps at most one request in flight. It is called wherever something may have become sendable: a
// new request, a finished one, a view change or an expired wait.
void MpvPlayer::sendNext()
{
    while (m_handle && !m_inFlight && !m_queue.empty()) {
        // Only the front entry is looked at, so a held open also holds everything queued behind
        // it. A seek asked for after an open thus cannot overtake it and hit the old file.
        if (m_queue.front().load && holdsOpenForView())
            return;
        Request request = std::move(m_queue.front());
        m_queue.pop_front();
        if (request.load) {
            // Each open waits for a view's context on its own: a wait that ran out once (a view
            // slow to draw its first frame) does not let every later open go out without one.
            m_viewWaitStarted = m_viewWaitOver = false;
            ++m_viewWaitRound;
            // Opened with a context in place: its video is made in it.
            if (m_handle->renderContextTaken)
                m_videoToRestore = false;
        }
        // Numbers start at 1, which leaves 0 to mean that nothing is in flight.
        const quint64 reply = m_nextReply++;
        QList<QByteArray> utf8;
        for (const QString &a : std::as_const(request.arguments))
            utf8.append(a.toUtf8());
        int error = 0;
        switch (request.kind) {
        case Kind::SetProperty: {
            // The pointer outlives the temporary returned by value(), because that copy shares its
            // bytes with the entry in utf8.
            const char *value = utf8.value(1).constData();
            error = MpvLibrary::get().setPropertyAsync(m_handle->handle, reply, utf8.value(0).constData(), MPV_FORMAT_STRING, &value);
            break;
        }
        case Kind::ReadProperty:
            error = MpvLibrary::get().getPropertyAsync(m_handle->handle, reply, utf8.value(0).constData(), MPV_FORMAT_STRING);
            break;
        case Kind::Command: {
            std::vector<const char *> args;
            for (const QByteArray &a : std::as_const(utf8))
                args.push_back(a.constData());
            // libmpv finds the end of the argument list by this null pointer.
            args.push_back(nullptr);
            error = MpvLibrary::get().commandAsync(m_handle->handle, reply, args.data());
            break;
        }
        }
        // Recorded after the call, yet no reply can be missed: replies are read only by
        // drainEvents(), which runs on this same thread. It is recorded for a refused request too,
        // since finishInFlight() settles whatever is in flight.
        m_inFlight = std::move(request);
        m_inFlightReply = reply;
        if (error < 0)
            finishInFlight(error); // refused before it was sent; the next one goes out
    }
}

// Settles the request in flight, then sends the next. The slot is emptied first, so that a
// continuation run by one of the promises can already issue a request.
void MpvPlayer::finishInFlight(int error, const QString &value, qint64 entryId)
{
    if (!m_inFlight)
        return;
    Request request = std::move(*m_inFlight);
    m_inFlight.reset();
    m_inFlightReply = 0;
    // Reading a property that is unavailable counts as success with an empty text; any other error
    // fails the request, and the load with it.
    if (error < 0 && !(request.kind == Kind::ReadProperty && error == MPV_ERROR_PROPERTY_UNAVAILABLE)) {
        const QString failure = request.arguments.value(0) + QStringLiteral(": ") + errorText(error);
        request.promise->setException(std::make_exception_ptr(MpvError(failure)));
        if (request.load) {
            request.load->setException(std::make_exception_ptr(MpvError(failure)));
            request.load->finish();
        }
    } else {
        request.promise->addResult(value);
        // The command's reply and the file's events may come in either order. If the reply naming
        // entry 7 comes first, the promise is parked in m_loads under 7. If entry 7 loaded or
        // failed first, its outcome already lies in m_entryOutcomes and is used up here.
        if (auto load = std::move(request.load)) {
            if (entryId < 0) {
                // No entry id to follow: the load counts as started.
                load->finish();
            } else if (auto outcome = m_entryOutcomes.find(entryId); outcome != m_entryOutcomes.end()) {
                if (!outcome->second.isEmpty())
                    load->setException(std::make_exception_ptr(MpvError(outcome->second)));
                load->finish();
                m_entryOutcomes.erase(outcome);
            } else {
                m_loads.emplace(entryId, std::move(load));
            }
        }
    }
    request.promise->finish();
    sendNext();
}

// The counterpart of the lookup in finishInFlight(); an empty failure means the media loaded.
void MpvPlayer::settleLoad(qint64 entryId, const QString &failure)
{
    // Taken out of the map before it is finished, so a continuation that opens another file does
    // not meet the old entry.
    if (auto it = m_loads.find(entryId); it != m_loads.end()) {
        auto promise = std::move(it->second);
        m_loads.erase(it);
        if (!failure.isEmpty())
            promise->setException(std::make_exception_ptr(MpvError(failure)));
        promise->finish();
        return;
    }
    // The load's own reply has not come yet; kept for it (a few at most).
    if (m_entryOutcomes.size() > 32)
        m_entryOutcomes.clear();
    // emplace keeps an outcome already stored for the entry, so the first one counts. Outcomes of
    // files loaded through command() are claimed by no open, which is why the map is bounded
    // above.
    m_entryOutcomes.emplace(entryId, failure);
}

QFuture<void> MpvPlayer::setProperty(const QString &name, const QString &value)
{
    return QFuture<void>(enqueue(Kind::SetProperty, {name, value}));
}

QFuture<void> MpvPlayer::command(const QStringList &arguments)
{
    return QFuture<void>(enqueue(Kind::Command, arguments));
}

QFuture<QString> MpvPlayer::readProperty(const QString &name)
{
    return enqueue(Kind::ReadProperty, {name});
}

// Pause is queued ahead of the load, so the file starts in the wanted state. The returned future
// follows the media itself: it finishes when the file has loaded, not when libmpv accepts the
// command.
QFuture<void> MpvPlayer::open(const QString &uri, bool play)
{
    setProperty(QStringLiteral("pause"), play ? QStringLiteral("no") : QStringLiteral("yes"));
    auto load = std::make_shared<QPromise<void>>();
    load->start();
    QFuture<void> loaded = load->future();
    if (!m_handle) {
        load->setException(std::make_exception_ptr(MpvError(QStringLiteral("The player was disposed"))));
        load->finish();
        return loaded;
    }
    // This promise only satisfies the queue, which settles one for every request; nobody holds its
    // future.
    auto reply = std::make_shared<QPromise<QString>>();
    reply->start();
    m_queue.push_back(Request{Kind::Command, {QStringLiteral("loadfile"), uri, QStringLiteral("replace")}, std::move(reply), std::move(load)});
    sendNext();
    return loaded;
}

// QString::number ignores the locale and writes a point, as libmpv expects: 12.34567 is sent as
// "12.346".
QFuture<void> MpvPlayer::seek(double seconds)
{
    return command({QStringLiteral("seek"), QString::number(seconds, 'f', 3), QStringLiteral("absolute+exact")});
}

QFuture<void> MpvPlayer::setVolume(double volume)
{
    return setProperty(QStringLiteral("volume"), QString::number(volume, 'f', 2));
}

QFuture<void> MpvPlayer::setSpeed(double speed)
{
    return setProperty(QStringLiteral("speed"), QString::number(speed, 'f', 3));
}

QFuture<void> MpvPlayer::setMuted(bool muted)
{
    return setProperty(QStringLiteral("mute"), muted ? QStringLiteral("yes") : QStringLiteral("no"));
}

QFuture<void> MpvPlayer::setLooping(bool looping)
{
    return setProperty(QStringLiteral("loop-file"), looping ? QStringLiteral("inf") : QStringLiteral("no"));
}

// Reads without blocking until libmpv has no more events. The handle is checked again each round,
// because a slot reached from handleEvent() may dispose the player, and a drain still queued after
// that ends at once.
void MpvPlayer::drainEvents()
{
    while (m_handle) {
        mpv_event *event = MpvLibrary::get().waitEvent(m_handle->handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            return;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_SET_PROPERTY_REPLY:
        // The second test rejects the number 0, so the reply to an unnumbered request cannot
        // settle anything.
        if (event.reply_userdata == m_inFlightReply && m_inFlightReply)
            finishInFlight(event.error);
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY:
        if (event.reply_userdata == m_inFlightReply && m_inFlightReply)
            finishInFlight(event.error, event.data ? textOf(*static_cast<mpv_event_property *>(event.data)) : QString());
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == m_inFlightReply && m_inFlightReply) {
            // Stays -1 when the result carries no entry id, as for commands other than a load;
            // finishInFlight() then has nothing to follow.
            qint64 entry = -1;
            if (event.error >= 0 && event.data)
                if (const mpv_node *id = member(static_cast<mpv_event_command *>(event.data)->result, "playlist_entry_id"))
                    if (id->format == MPV_FORMAT_INT64)
                        entry = id->u.int64;
            finishInFlight(event.error, {}, entry);
        }
        break;
    case MPV_EVENT_START_FILE:
        if (event.data)
            m_currentEntry = static_cast<mpv_event_start_file *>(event.data)->playlist_entry_id;
        if (m_completed) {
            m_completed = false;
            emit completedChanged();
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        // Set before restoreVideo(), which acts only when the loaded entry equals the current one.
        m_loadedEntry = m_currentEntry;
        settleLoad(m_currentEntry, {});
        emit fileLoaded();
        restoreVideo();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<mpv_event_end_file *>(event.data);
        if (!end)
            break;
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            const QString failure = errorText(end->error);
            settleLoad(end->playlist_entry_id, failure);
            emit errorOccurred(failure);
        } else {
            // Replaced or stopped before it loaded (a loaded entry was settled already).
            if (end->playlist_entry_id != m_loadedEntry)
                settleLoad(end->playlist_entry_id, QStringLiteral("The media was replaced before it loaded"));
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *m = static_cast<mpv_event_log_message *>(event.data);
        emit logMessage(QString::fromUtf8(m->level), QString::fromUtf8(m->prefix), QString::fromUtf8(m->text));
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto &p = *static_cast<mpv_event_property *>(event.data);
        auto updatePlaying = [this] {
            // Both inputs arrive as separate events, so the result is worked out again after each,
            // and the signal is sent only on a real change.
            const bool playing = !m_paused && !m_idle;
            if (playing != m_playing) {
                m_playing = playing;
                emit playingChanged();
            }
        };
        switch (event.reply_userdata) {
        case ObservePause:
            m_paused = flagOf(p).value_or(true);
            updatePlaying();
            break;
        case ObserveIdle:
            m_idle = flagOf(p).value_or(true);
            updatePlaying();
            restoreVideo();
            break;
        case ObserveTimePos:
            // Without a value the position falls back to 0, as does the duration below, so neither
            // keeps the last file's figure. Volume and speed keep their last value instead.
            if (const double v = doubleOf(p).value_or(0); v != m_position) {
                m_position = v;
                emit positionChanged();
            }
            break;
        case ObserveDuration:
            if (const double v = doubleOf(p).value_or(0); v != m_duration) {
                m_duration = v;
                emit durationChanged();
            }
            break;
        case ObserveVolume:
            if (const auto v = doubleOf(p); v && *v != m_volume) {
                m_volume = *v;
                emit volumeChanged();
            }
            break;
        case ObserveSpeed:
            if (const auto v = doubleOf(p); v && *v != m_speed) {
                m_speed = *v;
                emit speedChanged();
            }
            break;
        case ObserveLoopFile:
            // The value is text because it can be "inf" or a count as well as "no"; anything but
            // "no" or empty counts as looping.
            if (const bool v = !textOf(p).isEmpty() && textOf(p) != QLatin1String("no"); v != m_looping) {
                m_looping = v;
                emit loopingChanged();
            }
            break;
        case ObserveEofReached:
            if (const bool v = flagOf(p).value_or(false); v != m_completed) {
                m_completed = v;
                emit completedChanged();
            }
            break;
        case ObserveWidth:
        case ObserveHeight: {
            // Width and height come as separate events. Going from 640x360 to 1920x1080 with the
            // width first, listeners see 1920x360 in between.
            QSize size = m_videoSize;
            if (event.reply_userdata == ObserveWidth)
                size.setWidth(int(intOf(p)));
            else
                size.setHeight(int(intOf(p)));
            if (size != m_videoSize) {
                m_videoSize = size;
                emit videoSizeChanged();
            }
            break;
        }
        case ObserveAid:
            m_aid = textOf(p);
            emit tracksChanged();
            break;
        case ObserveVid:
            m_vid = textOf(p);
            emit tracksChanged();
            break;
        case ObserveTrackList: {
            // Counted afresh from the whole list on each change, so a missing or empty list resets
            // the counts and the remembered track.
            int audio = 0;
            int video = 0;
            QString videoTrack;
            if (p.format == MPV_FORMAT_NODE && p.data) {
                const auto &list = *static_cast<mpv_node *>(p.data);
                if (list.format == MPV_FORMAT_NODE_ARRAY && list.u.list)
                    for (int i = 0; i < list.u.list->num; ++i) {
                        const mpv_node &track = list.u.list->values[i];
                        const mpv_node *type = member(track, "type");
                        if (!type || type->format != MPV_FORMAT_STRING)
                            continue;
                        audio += qstrcmp(type->u.string, "audio") == 0;
                        if (qstrcmp(type->u.string, "video") != 0)
                            continue;
                        ++video;
                        // A sound's cover picture is no video to bring back.
                        const mpv_node *id = member(track, "id");
                        const mpv_node *cover = member(track, "albumart");
                        // The first track that qualifies is kept. With a cover as track 1 and a
                        // film as track 2 the result is "2", while both count as video tracks.
                        if (videoTrack.isEmpty() && id && id->format == MPV_FORMAT_INT64 && !(cover && cover->format == MPV_FORMAT_FLAG && cover->u.flag))
                            videoTrack = QString::number(id->u.int64);
                    }
            }
            m_audioTracks = audio;
            m_videoTracks = video;
            m_videoTrack = videoTrack;
            emit tracksChanged();
            restoreVideo();
            break;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}
