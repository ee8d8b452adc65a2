/*
 * Lets the user choose a frame of a video and has the engine turn it into the asset's thumbnail.
 * load() finds the media and opens it paused; from then on the player's duration and position
 * reports flow through onDuration and onPosition into the members the view reads, each change
 * ending in publish(). A scrub overrides the reported position until endScrub, and saveFrame
 * extracts at whatever position is held. m_open gates nearly everything: once closeFromOutside
 * clears it, late reports and finished waits no longer touch the view.
 */
#include "frame_picker_controller.h"

#include "core/providers/app_scope.h"
#include "features/playback/logic/media_source_uri.h"
#include "playback_scope.h"
#include "player_registry.h"

#include "api/init.h"
#include "api/thumbnail_ops.h"
#include "core/pictures/preview_paths.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/asset_actions.h"
#include "core/services/library_scoped_request.h"
#include "core/utils/app_exception.h"

#include <QCoroFuture>
#include <QDir>
#include <QtDebug>
#include <cmath>

namespace {

// Three cases: an encrypted original gets a loopback URL, an unmanaged asset its own path as
// stored, and a managed one its path joined to the current library's folder. No value means the
// server address, the scope or the sessions are missing.
QCoro::Task<std::optional<QString>> libraryMediaLocation(QPointer<AppScope> scope, Asset asset)
{
    if (isEncryptedOriginal(asset)) {
        // Only the engine reads it: its loopback URL with the library's session in the query.
        if (!scope)
            co_return std::nullopt;
        RuntimeScope &runtime = RuntimeScope::of(*scope);
        QPointer<DesktopSessions> sessions = runtime.desktopSessions();
        const std::optional<QString> base = runtime.localServerStateProvider()->state();
        const QString libraryId = engineCurrentLibraryId();
        if (!base || !sessions)
            co_return std::nullopt;
        // The headers are not used here, but the URL is built from the same sessions only after
        // this call is done. The sessions may go during the wait, hence the second check.
        auto headers = sessions->headersSource()(libraryId);
        co_await headers;
        if (!sessions)
            co_return std::nullopt;
        co_return desktopAssetFileUrl(*sessions, *base, libraryId, asset.id);
    }
    if (!asset.isManaged)
        co_return asset.filePath;
    auto read = api::getCurrentLibrary();
    const QString library = co_await read;
    co_return QDir(library).filePath(asset.filePath);
}

} // namespace

// m_scope is read from m_deps, as the parameter has been moved from by then. Members are
// initialised in declaration order, so m_deps must stay declared before m_scope.
FramePickerController::FramePickerController(Asset asset, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_asset(std::move(asset)), m_deps(std::move(dependencies)), m_scope(m_deps.scope)
{
    // The dialog's own player: the default configuration, no embedded preset.
    m_player = new MpvPlayer({}, this);
    if (m_scope) {
        m_registry = PlaybackScope::of(*m_scope).playerRegistry();
        m_registry->registerPlayer(m_player);
    }
    connect(m_player, &MpvPlayer::durationChanged, this, &FramePickerController::onDuration);
    connect(m_player, &MpvPlayer::positionChanged, this, &FramePickerController::onPosition);
    m_notifier.prime(*this);
}

FramePickerController::~FramePickerController()
{
    releasePlayer();
}

QString FramePickerController::timeLabel(double seconds)
{
    // 125.9 gives "2:05" and 3725 gives "62:05". Negative, infinite and NaN times give "0:00"; the
    // check also keeps them out of the integer cast.
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void FramePickerController::onDuration()
{
    if (!m_open || !m_player)
        return;
    // Cut to whole milliseconds: 12.3456 becomes 12.345, and 0.0004 becomes 0, which counts as not
    // reported. Then the asset's own duration is used, and without one the last value stands, 1.0
    // at the start.
    const double reported = std::floor(m_player->duration() * 1000) / 1000;
    if (reported != 0) {
        m_duration = reported;
    } else if (m_asset.duration && *m_asset.duration > 0) {
        m_duration = *m_asset.duration;
    } else {
        return;
    }
    publish();
}

void FramePickerController::onPosition()
{
    // While the bar is dragged, the player's reports would pull it back to where the player still
    // is.
    if (!m_open || m_dragging || !m_player)
        return;
    m_position = std::floor(m_player->position() * 1000) / 1000;
    publish();
}

QCoro::Task<void> FramePickerController::load()
{
    QPointer<FramePickerController> self(this);
    try {
        auto locate = m_deps.mediaLocation ? m_deps.mediaLocation(m_asset) : libraryMediaLocation(m_scope, m_asset);
        const std::optional<QString> location = co_await locate;
        // The dialog may have closed while the location was being found; its player must not be
        // opened then.
        if (!self || !self->m_player || !self->m_open)
            co_return;
        // Thrown to share the logging below; it does not leave load().
        if (!location)
            throw MpvError(QStringLiteral("no readable location"));
        auto open = self->m_player->open(mediaSourceUri(*location), false);
        co_await open;
        // A zero duration takes the engine's, when it knows one.
        if (self)
            self->onDuration();
    } catch (const std::exception &e) {
        qInfo().noquote() << maskQueryValues(QStringLiteral("FramePicker: cannot open the video: ") + QString::fromUtf8(e.what()));
    }
}

void FramePickerController::scrub(double seconds)
{
    if (m_saving || !m_open)
        return;
    m_position = seconds;
    // Set before the seek, so that position reports caused by the seek are already ignored. The
    // exact value stays in m_position; only the seek is cut to milliseconds.
    m_dragging = true;
    publish();
    if (m_player)
        m_player->seek(std::floor(seconds * 1000) / 1000);
}

void FramePickerController::endScrub()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    publish();
}

void FramePickerController::save()
{
    saveFrame();
}

QCoro::Task<bool> FramePickerController::saveFrame()
{
    if (m_saving || !m_open)
        co_return false;
    m_saving = true;
    publish();
    QPointer<FramePickerController> self(this);
    // What the refresh needs is taken now: it runs even when the dialog is gone by then.
    const QString assetId = m_asset.id;
    // Copied before the first wait: the position can still move, and the controller can be
    // deleted, while the engine works.
    const double seconds = m_position;
    QPointer<AppScope> scope = m_scope;
    auto refresh = m_deps.refresh;
    try {
        auto extract = m_deps.setThumbnail ? m_deps.setThumbnail(assetId, seconds)
                                           : api::setThumbnailFromVideoFrame({.assetId = assetId, .seconds = seconds});
        co_await extract;
    } catch (const std::exception &e) {
        // A failed extraction frees the dialog for another try. After a close there is nobody to
        // tell, and the result is just false.
        if (self && self->m_open) {
            self->m_saving = false;
            self->publish();
            emit self->failed(errorText(e));
        }
        co_return false;
    }
    // The engine changed the pictures: every view reloads them, whether the dialog is still
    // open or not; only the toast needs the dialog.
    if (refresh) {
        auto again = refresh(assetId);
        co_await again;
    } else if (scope) {
        auto again = AssetActions::refreshAsset(*scope, assetId, true);
        co_await again;
    }
    if (self && self->m_open) {
        self->m_saving = false;
        self->publish();
        emit self->saved();
    }
    co_return true;
}

void FramePickerController::close()
{
    if (m_saving)
        return;
    closeFromOutside();
}

void FramePickerController::closeFromOutside()
{
    if (!m_open)
        return;
    // Cleared first: a second call returns early, so closeRequested is emitted once, and reports
    // arriving during the release are ignored.
    m_open = false;
    releasePlayer();
    emit closeRequested();
}

void FramePickerController::releasePlayer()
{
    // Reached from both closing and the destructor; the disposed check makes the second call do
    // nothing.
    if (!m_player || m_player->disposed())
        return;
    // This owner releases its player itself: out of the registry first.
    if (m_registry)
        m_registry->unregisterPlayer(m_player);
    m_player->dispose();
}
