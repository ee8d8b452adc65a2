/*
 * Regenerates thumbnails and colours for a list of assets, one at a time, and turns the run's
 * state into what an import strip displays. start() copies the current state, changes it and hands
 * it to publish(), whose signal the strip source passes on; the strip's retry and close come back
 * as calls on the controller. A run number and a cancel flag, both read between awaits, decide
 * whether a suspended run may go on. install() has to come before the first of() for the window's
 * picture cache to be used, since a controller made by of() has none.
 */
#include "batch_thumbnail_regeneration.h"

#include "api/assets/read.h"
#include "api/colors.h"
#include "api/init.h"
#include "api/thumbnail_ops.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/grid/media_versions.h"
#include "core/providers/app_scope.h"
#include "features/asset_import/import_scope.h"
#include "localization/app_localizations.h"
#include "widgets/thumbnails/decoded_image_cache.h"

#include <QDir>
#include <QFileInfo>

// The controller is looked up among the scope's direct children, so a second call finds the one
// made by the first. The scope is its parent and therefore its owner.
BatchThumbnailRegenerationController &BatchThumbnailRegenerationController::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<BatchThumbnailRegenerationController *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new BatchThumbnailRegenerationController(scope, nullptr, &scope);
}

void BatchThumbnailRegenerationController::install(AppScope &scope, DecodedImageCache *images)
{
    auto *controller = scope.findChild<BatchThumbnailRegenerationController *>(QString(), Qt::FindDirectChildrenOnly);
    if (!controller)
        controller = new BatchThumbnailRegenerationController(scope, images, &scope);
    // The factory is stored in the import scope and may be called after the controller is gone;
    // the QPointer then gives no source instead of a dangling one.
    QPointer<BatchThumbnailRegenerationController> held(controller);
    ImportScope::of(scope).setBatchThumbnailsSource([held](QObject *strip) -> ImportStripSource * {
        return held ? new BatchThumbnailStripSource(held.data(), strip) : nullptr;
    });
}

BatchThumbnailRegenerationController::BatchThumbnailRegenerationController(AppScope &scopeRef, DecodedImageCache *images, QObject *parent)
    : QObject(parent)
{
    // start() copies these functions into its coroutine, where they can outlast the controller, so
    // they capture guarded pointers to the scope and the cache and never this.
    QPointer<AppScope> scope(&scopeRef);
    QPointer<DecodedImageCache> cache(images);
    m_calls.regenerateThumbnail = [](QString id) { return api::regenerateThumbnail(id); };
    m_calls.regenerateColors = [](QString id) -> QCoro::Task<void> {
        auto colors = api::regenerateAssetColors(id);
        co_await colors;
    };
    m_calls.getAssetById = [](QString id) { return api::getAssetById(id); };
    m_calls.currentLibrary = [] { return api::getCurrentLibrary(); };
    m_calls.evict = [cache](QString path) {
        if (cache)
            cache->evictSource(path);
    };
    m_calls.updateAsset = [scope](Asset asset) {
        if (scope)
            GridScope::of(*scope).assetGridProvider()->updateAsset(asset.id, [asset](const Asset &) { return asset; });
    };
    m_calls.bumpVersions = [scope](QString id) {
        if (!scope)
            return;
        GridScope::of(*scope).thumbnailVersionProvider()->trigger(id);
        GridScope::of(*scope).colorVersionProvider()->trigger(id);
    };
    m_autoHide.setSingleShot(true);
    // The state is looked at again when the timer fires: a run that is active or has failures
    // stays on screen.
    connect(&m_autoHide, &QTimer::timeout, this, [this] {
        if (!m_state.isActive && m_state.failed == 0) {
            BatchThumbnailRegenerationState next = m_state;
            next.isVisible = false;
            publish(std::move(next));
        }
    });
    // The run belongs to the library it started in: it ends where it stands, hidden, and the
    // answers still on their way for its current asset are dropped.
    scopeRef.onLibrarySwitch(this, [this] {
        // The new number makes a suspended start() leave without publishing, so the flags that its
        // ending would have cleared are cleared here. With isActive false, a new run can begin
        // before the old coroutine has returned.
        ++m_run;
        m_autoHide.stop();
        m_cancelRequested = true;
        BatchThumbnailRegenerationState next = m_state;
        next.isVisible = false;
        next.isActive = false;
        next.currentFile.reset();
        publish(std::move(next));
    });
}

// Replaces the whole set, the hide delay included. A run under way keeps the copy it took at its
// start.
void BatchThumbnailRegenerationController::setCalls(Calls calls)
{
    m_calls = std::move(calls);
}

// An equal state sends no signal. The new state is stored before the signal, so a slot that calls
// state() reads the new values.
void BatchThumbnailRegenerationController::publish(BatchThumbnailRegenerationState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit stateChanged();
}

// Works through the assets in order and counts a failure instead of stopping at it. With three
// assets of which the second fails, the run ends at completed 2, failed 1, with that asset in
// failedAssets, and stays visible because only a run without failures starts the hide timer.
QCoro::Task<void> BatchThumbnailRegenerationController::start(QList<Asset> assets)
{
    // isActive is published before the first co_await, so a second call made while this one waits
    // returns here.
    if (m_state.isActive || assets.isEmpty())
        co_return;
    const Calls calls = m_calls;
    m_autoHide.stop();
    m_cancelRequested = false;
    const quint64 run = ++m_run;
    BatchThumbnailRegenerationState running;
    running.isVisible = true;
    running.isActive = true;
    running.total = int(assets.size());
    publish(running);

    // The controller can be destroyed during an await. From here on members are reached through
    // self, after a check that it still exists.
    QPointer<BatchThumbnailRegenerationController> self(this);
    std::optional<QString> library;
    // The library path serves only to locate the old picture for eviction. If it can't be read,
    // the run goes on and skips that step.
    try {
        auto read = calls.currentLibrary();
        library = co_await read;
    } catch (const std::exception &) {
        library.reset();
    }
    int completed = 0;
    QList<Asset> failedAssets;
    for (const Asset &asset : std::as_const(assets)) {
        // dismiss() and cancelAndDismiss() take effect here, between two assets. They leave the
        // run number alone, so the code after the loop still runs and clears isActive.
        if (!self || self->m_cancelRequested || self->m_run != run)
            break;
        // Each update starts from the present state, not from a copy kept across the awaits, so an
        // isVisible set to false by dismiss() in the meantime survives.
        BatchThumbnailRegenerationState current = self->m_state;
        current.currentFile = QFileInfo(asset.filePath).fileName();
        self->publish(std::move(current));
        bool ok = true;
        // A thumbnail failure skips the colours as well, and either one counts the asset as failed
        // once.
        try {
            auto thumbnail = calls.regenerateThumbnail(asset.id);
            co_await thumbnail;
            auto colors = calls.regenerateColors(asset.id);
            co_await colors;
        } catch (const std::exception &) {
            ok = false;
        }
        if (ok) {
            // Failing to read the record again doesn't fail the asset. The record passed in then
            // supplies the thumbnail path, the grid's copy is left as it is, and the versions are
            // still bumped.
            std::optional<Asset> fresh;
            try {
                auto read = calls.getAssetById(asset.id);
                fresh = co_await read;
            } catch (const std::exception &) {
                fresh.reset();
            }
            // A switch while this asset ran: its answers belong to the old library.
            if (!self || self->m_run != run)
                break;
            const Asset refreshed = fresh.value_or(asset);
            // The eviction comes before the update and the version bump, because views that read
            // again on those would otherwise find the old decoded picture.
            if (library && refreshed.thumbnailPath && !refreshed.thumbnailPath->isEmpty())
                calls.evict(QDir(*library).filePath(*refreshed.thumbnailPath));
            try {
                if (fresh)
                    calls.updateAsset(*fresh);
                calls.bumpVersions(asset.id);
            } catch (const std::exception &) {
                ok = false;
            }
        }
        // A failed asset skipped the check above, so the run is tested once more before its counts
        // are written.
        if (!self || self->m_run != run)
            break;
        if (ok)
            ++completed;
        else
            failedAssets.append(asset);
        BatchThumbnailRegenerationState progress = self->m_state;
        progress.completed = completed;
        progress.failed = int(failedAssets.size());
        progress.failedAssets = failedAssets;
        self->publish(std::move(progress));
    }
    // After a library switch the handler has already closed the state, and a newer run may own it
    // by now.
    if (!self || self->m_run != run)
        co_return;
    // total is not lowered on a cancel: stopped after 2 of 5 assets, the state ends with completed
    // and failed adding up to 2 and total still 5.
    BatchThumbnailRegenerationState ended = self->m_state;
    ended.isActive = false;
    ended.currentFile.reset();
    self->publish(ended);
    if (!self->m_cancelRequested && ended.failed == 0 && ended.isVisible)
        self->m_autoHide.start(calls.autoHideMs);
}

// The new run counts only the failed assets: after 2 failures in 10, its total is 2. start() takes
// the list by value, so clearing the state at its beginning doesn't empty the list being worked
// on.
QCoro::Task<void> BatchThumbnailRegenerationController::retryFailed()
{
    if (m_state.isActive || m_state.failedAssets.isEmpty())
        co_return;
    auto again = start(m_state.failedAssets);
    co_await again;
}

// The asset in progress is still finished and counted, and isActive stays true until then, so
// start() is ignored for that time. failedAssets is kept, which lets retryFailed() work on a
// hidden run.
void BatchThumbnailRegenerationController::dismiss()
{
    m_autoHide.stop();
    if (m_state.isActive)
        m_cancelRequested = true;
    BatchThumbnailRegenerationState next = m_state;
    next.isVisible = false;
    publish(std::move(next));
}

void BatchThumbnailRegenerationController::cancelAndDismiss()
{
    m_autoHide.stop();
    m_cancelRequested = true;
    BatchThumbnailRegenerationState next = m_state;
    next.isVisible = false;
    publish(std::move(next));
}

// ---- the strip

BatchThumbnailStripSource::BatchThumbnailStripSource(BatchThumbnailRegenerationController *controller, QObject *parent)
    : ImportStripSource(parent), m_controller(controller)
{
    if (controller)
        connect(controller, &BatchThumbnailRegenerationController::stateChanged, this, &ImportStripSource::changed);
}

// Needs no controller, only a state and the texts. A hidden state gives no strip at all.
std::optional<ImportStripState> BatchThumbnailStripSource::stateOf(const BatchThumbnailRegenerationState &state,
                                                                  const AppLocalizations &texts)
{
    if (!state.isVisible)
        return std::nullopt;
    ImportStripState s;
    s.visible = true;
    s.title = state.isActive      ? texts.batchRegeneratingThumbnails()
              : state.failed > 0 ? texts.batchThumbnailsPartial()
                                 : texts.batchThumbnailsComplete();
    // Failed assets count as done here: 6 completed and 1 failed of 10 give done 7 and total 10.
    // The failure count and the current file follow, each only when there is one.
    QString detail = fillMessage(texts.batchThumbnailProgress(), {{QStringLiteral("done"), QString::number(state.completed + state.failed)},
                                                                   {QStringLiteral("total"), QString::number(state.total)}});
    if (state.failed > 0)
        detail += QStringLiteral(" · ") + texts.batchThumbnailFailures(state.failed);
    if (state.isActive && state.currentFile && !state.currentFile->isEmpty())
        detail += QStringLiteral(" · ") + *state.currentFile;
    s.detail = detail;
    s.progress = state.progress();
    s.failed = !state.isActive && state.failed > 0;
    s.done = !state.isActive && state.failed == 0;
    s.hasRetry = !state.isActive && !state.failedAssets.isEmpty();
    s.retryTooltip = texts.batchRetryFailedThumbnails();
    s.hasClose = true;
    s.closeIcon = QStringLiteral("close");
    s.closeTooltip = texts.importStripCancel();
    return s;
}

std::optional<ImportStripState> BatchThumbnailStripSource::state(const AppLocalizations &texts) const
{
    return m_controller ? stateOf(m_controller->state(), texts) : std::nullopt;
}

void BatchThumbnailStripSource::retry()
{
    // The returned task is not awaited; the run goes on by itself and reports through
    // stateChanged.
    if (m_controller)
        m_controller->retryFailed();
}

void BatchThumbnailStripSource::close()
{
    if (!m_controller)
        return;
    if (m_controller->state().isActive)
        m_controller->cancelAndDismiss();
    else
        m_controller->dismiss();
}
