/*
 * Carries engine events from the encoded stream to the features that react to them.
 * EngineEventStream decodes each item, queues it and drains the queue one event at a time, first
 * to the window service and then out through eventReceived. EngineEventDispatcher, connected by
 * subscribe, drops library events that are not about the open library, hands single events
 * straight to its handlers and gathers imports and change sets into bursts closed by a settle
 * timer or a longest delay. applicationHandlers builds the handlers that reach the grid, the tags,
 * the change set applier and the library controller.
 */
#include "core/library/engine_events.h"

#include "api/api_server.h"
#include "api/init.h"
#include "core/library/change_set_applier.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "core/grid/grid_state.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tag_sections.h"
#include "core/services/window_service.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_stream.h"
#include "bridge/wire_codec.h"
#include "core/lifecycle/desktop_lifecycle_model.h"
#include "engine_codec.h"
#include "core/grid/grid_scope.h"
#include "core/tags/tags_scope.h"

#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcEngineEvents, "quonta.engine.events")

EngineEventStream::EngineEventStream(std::function<WindowService *()> windowService, QObject *parent)
    : QObject(parent), m_windowService(std::move(windowService))
{
    if (!m_windowService)
        m_windowService = [] { return static_cast<WindowService *>(nullptr); };
}

EngineEventStream::~EngineEventStream()
{
    if (m_stream)
        m_stream->cancel();
}

void EngineEventStream::start()
{
    // The stream pointer doubles as the "already started" mark.
    if (m_stream)
        return;
    m_stream = api::registerEventStream();
    // The callback holds a weak pointer instead of `this`, since the stream is shared and may
    // outlive this object.
    QPointer<EngineEventStream> self(this);
    m_stream->listenValues([self](const QByteArray &encoded) {
        if (self)
            self->deliverEncoded(encoded);
    });
}

// A bad item costs only itself: the error ends here and the subscription goes on with the next
// item.
void EngineEventStream::deliverEncoded(const QByteArray &encoded)
{
    try {
        deliver(decodeWhole<EngineEvent>(encoded));
    } catch (const std::exception &e) {
        qCWarning(lcEngineEvents).noquote() << "Dropping an engine event that does not decode:" << errorText(e);
    }
}

void EngineEventStream::deliver(const EngineEvent &event)
{
    // Queued before the check, so an event delivered while drain is suspended, or from within a
    // slot of eventReceived, is picked up by the loop already running. Starting a second drain
    // would let events overtake each other.
    m_queue.append(event);
    if (!m_draining)
        drain();
}

QCoro::Task<void> EngineEventStream::drain()
{
    // One event's routing finishes before the next event is handed on.
    QPointer<EngineEventStream> self(this);
    m_draining = true;
    while (!m_queue.isEmpty()) {
        // Taken out as a copy, because the queue may grow while this event is being routed.
        const EngineEvent event = m_queue.takeFirst();
        co_await routeLifecycleEvent(m_windowService(), event);
        // Both the await and the emit below can run code that deletes the stream, so each is
        // followed by this check before a member is used again.
        if (!self)
            co_return;
        emit eventReceived(event);
        if (!self)
            co_return;
    }
    // Nothing suspends between finding the queue empty and clearing the flag, so no event can be
    // queued in between and left waiting.
    m_draining = false;
}

namespace {

// The message a window event carries for this process's window roles; none for library events
// and for a window event without a library.
std::optional<WindowProcessMessage> windowMessageOf(const EngineEvent &event)
{
    using Kind = WindowProcessMessage::Kind;
    auto forLibrary = [](Kind kind, const QString &libraryId) -> std::optional<WindowProcessMessage> {
        // A blank id counts as missing, but an accepted id is passed on as it came, untrimmed.
        if (libraryId.trimmed().isEmpty())
            return std::nullopt;
        WindowProcessMessage message;
        message.kind = kind;
        message.libraryId = libraryId;
        return message;
    };
    return event.visit(
        [&](const EngineEvent_RESTORE_WINDOW &e) { return forLibrary(Kind::restoreWindow, e.library_id); },
        [&](const EngineEvent_HANDOFF_LIBRARY_WINDOW &e) { return forLibrary(Kind::handoffLibraryWindow, e.library_id); },
        [&](const EngineEvent_LIBRARY_ACTIVATED &e) { return forLibrary(Kind::libraryActivated, e.library_id); },
        [](const EngineEvent_GLOBAL_QUIT &e) -> std::optional<WindowProcessMessage> {
            // Quitting concerns the whole process, so this message carries no library id and is
            // built without forLibrary.
            WindowProcessMessage message;
            message.kind = Kind::globalQuit;
            // A reason this version does not know still quits, as an explicit quit.
            message.reason = DesktopLifecycleContract::readShutdownReason(
                                 QVariantMap{{DesktopLifecycleContract::kReasonKey, e.reason}})
                                 .value_or(DesktopShutdownReason::explicitQuit);
            return message;
        },
        [](const auto &) -> std::optional<WindowProcessMessage> { return std::nullopt; });
}

} // namespace

// Takes the event by value: the coroutine may suspend, and a reference to the caller's event could
// dangle by then.
QCoro::Task<void> EngineEventStream::routeLifecycleEvent(WindowService *service, EngineEvent event)
{
    if (!service)
        co_return;
    if (const auto message = windowMessageOf(event))
        co_await service->receive(*message);
}

EngineEventDispatcher::EngineEventDispatcher(Handlers handlers, QObject *parent)
    : QObject(parent), m_handlers(std::move(handlers))
{
    // ofOpenLibrary calls this one unchecked, so it must be set. The other handlers may stay empty
    // and are tested before each call.
    if (!m_handlers.currentLibraryId)
        m_handlers.currentLibraryId = [] { return api::getCurrentLibraryId(); };
    // Single shot, and started anew by each arrival, so the timer fires only after a quiet
    // interval.
    m_importSettle.setSingleShot(true);
    m_importSettle.setInterval(kImportSettleMs);
    connect(&m_importSettle, &QTimer::timeout, this, &EngineEventDispatcher::flushImportedAssets);
    m_changesSettle.setSingleShot(true);
    m_changesSettle.setInterval(kChangesSettleMs);
    connect(&m_changesSettle, &QTimer::timeout, this, &EngineEventDispatcher::flushChanges);
}

void EngineEventDispatcher::collectChanges(const LibraryChanges &changes)
{
    // The age runs from the first set of the burst and is not restarted by later ones; it is what
    // bounds the delay.
    if (!m_changesAge.isValid())
        m_changesAge.start();
    if (m_pendingChanges)
        ChangeSetApplier::merge(*m_pendingChanges, changes);
    else
        m_pendingChanges = changes;
    // With sets arriving every 10 ms the 16 ms timer would keep being pushed back; the set that
    // arrives at 200 ms or later is merged and the whole burst is flushed at once.
    if (m_changesAge.elapsed() >= kChangesMaxDelayMs)
        flushChanges();
    else
        m_changesSettle.start();
}

void EngineEventDispatcher::flushChanges()
{
    // Also reached directly from collectChanges, where the timer may still be running from an
    // earlier set and would otherwise fire again.
    m_changesSettle.stop();
    m_changesAge.invalidate();
    // Emptied before the handler runs, so a set that arrives meanwhile opens a new burst instead
    // of joining this one.
    std::optional<LibraryChanges> changes = std::exchange(m_pendingChanges, std::nullopt);
    if (!changes)
        return;
    // New assets this process's imports announce take the import path (one per burst).
    changes->assets_added.removeIf([&](const QString &id) { return m_importedAssetIds.contains(id); });
    // Ids are dropped above only while their import burst is still pending, which the longer
    // import delay (500 ms against 16 ms) makes the usual case. The handler is called even if that
    // left no added assets, since the other lists still count.
    if (m_handlers.libraryChanges)
        m_handlers.libraryChanges(*changes);
}

void EngineEventDispatcher::collectImportedAsset(const QString &assetId)
{
    // One refresh per burst: each asset restarts the settle timer, within the longest delay.
    if (!m_burstAge.isValid())
        m_burstAge.start();
    // An event without an asset id adds nothing to the list but still opens or prolongs the burst,
    // so the views are refreshed all the same.
    if (!assetId.isEmpty())
        m_importedAssetIds.append(assetId);
    // With an asset every 300 ms the 500 ms timer never runs out; the eighth, at 2100 ms, passes
    // the limit of 2000 ms and flushes all eight.
    if (m_burstAge.elapsed() >= kImportMaxDelayMs)
        flushImportedAssets();
    else
        m_importSettle.start();
}

void EngineEventDispatcher::flushImportedAssets()
{
    m_importSettle.stop();
    // An invalid age means that no burst is open, so there is nothing to announce.
    if (!m_burstAge.isValid())
        return;
    m_burstAge.invalidate();
    const QStringList ids = std::exchange(m_importedAssetIds, {});
    if (m_handlers.assetsImported)
        m_handlers.assetsImported(ids);
}

void EngineEventDispatcher::subscribe(EngineEventStream &stream)
{
    // Call once per stream: a second connection would dispatch each event twice.
    connect(&stream, &EngineEventStream::eventReceived, this, &EngineEventDispatcher::dispatch);
}

bool EngineEventDispatcher::targetsLibrary(const QString &eventLibraryId, const QString &currentLibraryId)
{
    const QString target = eventLibraryId.trimmed().toLower();
    const QString current = currentLibraryId.trimmed().toLower();
    // Two empty ids do not match, so with no library open no library event passes. " AB1 " and
    // "ab1" do match.
    return !target.isEmpty() && !current.isEmpty() && target == current;
}

void EngineEventDispatcher::followLibraryOf(AppScope &scope)
{
    // Either signal clears the kept id, so the next library event asks the engine again instead of
    // being compared with the previous library.
    connect(&scope, &AppScope::libraryScopeReplaced, this, &EngineEventDispatcher::libraryChanged);
    connect(&scope, &AppScope::libraryPathChanged, this, &EngineEventDispatcher::libraryChanged);
}

bool EngineEventDispatcher::ofOpenLibrary(const QString &libraryId)
{
    // A burst of imports must not cost a call to the engine per event: the id is kept until
    // the library changes (an empty answer is not kept, so the first library is seen).
    if (m_openLibraryId.isEmpty())
        m_openLibraryId = m_handlers.currentLibraryId();
    if (targetsLibrary(libraryId, m_openLibraryId))
        return true;
    qCDebug(lcEngineEvents) << "Ignoring an event of another library";
    return false;
}

void EngineEventDispatcher::dispatch(const EngineEvent &event)
{
    // Keeps a handler's exception from reaching drain through the signal, where it would end the
    // loop with its draining mark still set. Failures in coroutines that the handlers start do not
    // arrive here; those need their own catch.
    try {
        handle(event);
    } catch (const std::exception &e) {
        qCWarning(lcEngineEvents).noquote() << "An engine event handler failed:" << errorText(e);
    }
}

void EngineEventDispatcher::handle(const EngineEvent &event)
{
    // Import events and restores are about one library: those of another one are dropped.
    event.visit(
        [&](const EngineEvent_AssetImported &e) {
            if (!ofOpenLibrary(e.library_id))
                return;
            // Told at once for each asset, while the costlier refresh waits for the end of the
            // burst.
            if (m_handlers.assetImported)
                m_handlers.assetImported(e.asset_id);
            collectImportedAsset(e.asset_id);
        },
        [&](const EngineEvent_ImportProgress &e) {
            if (!ofOpenLibrary(e.library_id) || e.state.isEmpty())
                return;
            if (m_handlers.importProgress)
                m_handlers.importProgress(e.state, e.message, e.progress);
        },
        [&](const EngineEvent_DuplicateDetected &e) {
            if (!ofOpenLibrary(e.library_id) || e.new_file_path.isEmpty())
                return;
            if (e.source == QLatin1String("BrowserExtension")) {
                qCDebug(lcEngineEvents) << "Skipping the duplicate dialog: the browser extension resolves it itself";
                return;
            }
            if (m_handlers.duplicateDetected)
                m_handlers.duplicateDetected(DuplicateEvent{e.source, e.existing_asset_id, e.new_file_path, e.file_hash,
                                                            e.duplicate_candidates, e.requested_folder_ids,
                                                            e.requested_tag_names});
        },
        [&](const EngineEvent_SETTING_CHANGED &e) {
            // Settings are not tied to a library here, so no id is compared.
            qCDebug(lcEngineEvents).noquote() << "Setting changed:" << e.key;
            if (m_handlers.settingChanged)
                m_handlers.settingChanged(e.key);
        },
        [&](const EngineEvent_LIBRARY_RESTORED &e) {
            // Every window of the restored library reloads; other libraries are not concerned.
            if (!ofOpenLibrary(e.library_id))
                return;
            qCDebug(lcEngineEvents) << "Library restored from a recovery point: reloading library state";
            if (m_handlers.libraryRestored)
                m_handlers.libraryRestored();
        },
        [&](const EngineEvent_SWITCH_LIBRARY &e) {
            // Names a path rather than the open library, so only an empty path is refused.
            if (e.path.isEmpty())
                return;
            qCDebug(lcEngineEvents) << "The engine asks to switch the library";
            if (m_handlers.switchLibrary)
                m_handlers.switchLibrary(e.path);
        },
        // Window messages went to the window roles on the way in.
        [](const EngineEvent_RESTORE_WINDOW &) {}, [](const EngineEvent_HANDOFF_LIBRARY_WINDOW &) {},
        [](const EngineEvent_LIBRARY_ACTIVATED &) {}, [](const EngineEvent_GLOBAL_QUIT &) {},
        [&](const EngineEvent_LibraryChanged &e) {
            if (ofOpenLibrary(e.library_id))
                collectChanges(e.changes);
        },
        [&](const EngineEvent_Ui_signal &e) {
            if (ofOpenLibrary(e.library_id) && m_handlers.uiSignal)
                m_handlers.uiSignal(e);
        });
}

// Leaves import progress, duplicates and UI signals unset, to be filled through the dispatcher's
// setters. `lifetime` owns the change set applier and guards the import handlers, while the scope
// is held by plain pointer and must outlive the returned handlers.
EngineEventDispatcher::Handlers EngineEventDispatcher::applicationHandlers(AppScope &scope, LibraryController &controller,
                                                                           QObject *lifetime)
{
    Handlers h;
    QPointer<QObject> alive(lifetime);
    AppScope *s = &scope;
    h.assetImported = [alive, s](const QString &) {
        if (!alive)
            return;
        if (AssetGridNotifier *grid = GridScope::of(*s).assetGridProvider())
            grid->noteImportedAsset();
    };
    h.assetsImported = [alive, s](const QStringList &ids) {
        // Once per burst, after the engine settled it: the grid takes the ids (it recounts the
        // sidebar), and the tag lists, whose counts folder tags on import may change, rebuild.
        if (!alive)
            return;
        if (AssetGridNotifier *grid = GridScope::of(*s).assetGridProvider())
            grid->applyImportedAssets(ids);
        TagsScope::of(*s).tagCountsChanged();
        TagsScope::of(*s).tagGroupProvider()->invalidate();
    };
    // Every write's change set: applied in place by the window's one applier.
    auto *applier = new ChangeSetApplier(scope, lifetime);
    QPointer<ChangeSetApplier> changes(applier);
    h.libraryChanges = [changes](const LibraryChanges &c) {
        // The task is not awaited: the applier takes its own copy of the set and carries on after
        // this call returns.
        if (changes)
            changes->apply(c);
    };
    // These two keys hold tag state that this window keeps loaded, so it is read again when they
    // change; other keys are ignored.
    h.settingChanged = [s](const QString &key) {
        if (key == QLatin1String("recent_tags_list"))
            TagsScope::of(*s).recentTagsProvider()->load();
        else if (key == QLatin1String("tag_popup_expansion_states"))
            TagsScope::of(*s).tagExpansionProvider()->load();
    };
    QPointer<LibraryController> ctl(&controller);
    // An engine request takes the same path as the user's choice: the controller's serialised
    // switch, whose load goes through the engine's ownership checks.
    h.switchLibrary = [ctl](const QString &path) {
        if (!ctl)
            return;
        // The lambda captures nothing and takes its values as parameters, which are copied into
        // the coroutine's frame. Captures would die with the temporary lambda at the end of the
        // statement, while the switch may still be suspended.
        [](QPointer<LibraryController> ctl, QString path) -> QCoro::Task<void> {
            // Nobody awaits this task, so an error has to be caught and logged here or it would go
            // unnoticed.
            try {
                co_await ctl->switchLibrary(path);
            } catch (const std::exception &e) {
                qWarning().noquote() << "Failed to switch library via controller:" << errorText(e);
            }
        }(ctl, path);
    };
    h.libraryRestored = [ctl] {
        if (!ctl)
            return;
        // Parameters instead of captures for the same reason as in the switch above.
        [](QPointer<LibraryController> ctl) -> QCoro::Task<void> {
            if (ctl)
                co_await ctl->refreshLibraryState();
        }(ctl);
    };
    return h;
}
