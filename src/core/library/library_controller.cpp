/*
 * Switches the window's library in one coroutine: wait for a running switch, load through the
 * engine, reset the shared state, start the reloads, then publish the outcome. The engine, the
 * window roles and the index rebuild are reached through replaceable functions, so the sequence
 * also runs without them. The status, error text and pending path tell observers how far a switch
 * has come, while one flag marks whose turn it is. A plain refresh runs the same reset without
 * loading anything.
 */
#include "core/library/library_controller.h"

#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "core/utils/signal_wait.h"

#include "api/assets/write.h"
#include "api/init.h"
#include "core/providers/app_scope.h"
#include "core/grid/grid_state.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/services/window_service.h"
#include "core/utils/app_exception.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/grid/grid_scope.h"
#include "core/smart_folders/smart_folders_scope.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QLoggingCategory>
#include <QElapsedTimer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLibrarySwitch, "quonta.core.library.switch")

namespace {
// The timer lives in the coroutine's frame, so it stays alive while the coroutine is suspended. It
// fires only with a running event loop.
QCoro::Task<void> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
} // namespace

LibraryController::LibraryController(AppScope &scope, QObject *parent)
    : LibraryController(scope, Dependencies(), parent)
{
}

// Each dependency is filled in on its own, so a caller may replace only `load` and keep the other
// defaults. Afterwards none of the functions is empty, which is why the methods below call them
// without a check.
LibraryController::LibraryController(AppScope &scope, Dependencies deps, QObject *parent)
    : QObject(parent), m_scope(scope), m_deps(std::move(deps))
{
    if (!m_deps.load)
        m_deps.load = [](QString path) -> QCoro::Task<void> { co_await api::loadLibrary(path); };
    if (!m_deps.currentLibraryId)
        m_deps.currentLibraryId = [] { return api::getCurrentLibraryId(); };
    // The default answers null, so each user of the service tests the pointer first.
    if (!m_deps.windowService)
        m_deps.windowService = [] { return static_cast<WindowService *>(nullptr); };
    if (!m_deps.rebuildSearchIndex)
        m_deps.rebuildSearchIndex = [] { return api::rebuildSearchIndex(); };
    m_currentLibrary = new AsyncProvider<QString>(
        QStringLiteral("currentLibraryProvider"), []() { return api::getCurrentLibrary(); }, this);
}

void LibraryController::setStatus(Status status, const QString &error)
{
    // Both values are compared: a second error with a different text still reaches observers,
    // while an exact repeat stays silent.
    if (m_status == status && m_error == error)
        return;
    // Both fields are written before the signal, because both properties notify through it and a
    // handler must read a matching pair.
    m_status = status;
    m_error = error;
    emit stateChanged();
}

void LibraryController::setPending(std::optional<QString> path)
{
    // No path and an empty path differ here, although pendingSwitchPath() returns an empty string
    // for both.
    if (m_pendingPath == path)
        return;
    m_pendingPath = std::move(path);
    emit pendingSwitchPathChanged();
}

QCoro::Task<void> LibraryController::switchLibrary(QString path)
{
    // The controller may be destroyed while this coroutine is suspended. The pointer then turns
    // null, so it has to be tested after each wait before a member is touched.
    QPointer<LibraryController> self(this);
    // A second request waits for the running one; each finished switch wakes the waiters
    // and the first to resume takes the turn.
    while (m_switching) {
        co_await quonta::nextSignal(this, &LibraryController::switchFinished);
        if (!self)
            co_return;
    }
    // Nothing suspends between the loop's last test and this line, so two waiters cannot both take
    // the turn. If B and C wait for A and B resumes first, C finds the flag set again and goes
    // back to waiting.
    m_switching = true;
    setStatus(Status::Loading);
    setPending(path);
    qCInfo(lcLibrarySwitch).noquote() << "[LibrarySwitch] START switchLibrary:" << path;
    QElapsedTimer clock;
    clock.start();

    // The error is kept instead of leaving the function at once, so that success and failure share
    // the cleanup below.
    std::exception_ptr failure;
    QString failureText;
    try {
        qCInfo(lcLibrarySwitch).noquote() << "[LibrarySwitch] engine load starting";
        co_await m_deps.load(path);
        if (!self)
            co_return;
        qCInfo(lcLibrarySwitch).noquote() << "[LibrarySwitch] engine load done (+" << clock.elapsed() << "ms)";
        // Reached only after the load succeeded; when it throws, the state of the library shown so
        // far is not reset.
        performFullInvalidation(true);
        // The window now shows the new library; lifecycle decisions (restore, hand-off) go by it.
        if (WindowService *service = m_deps.windowService())
            service->ownership().assignPrimaryWindowLibrary(m_deps.currentLibraryId());
        qCInfo(lcLibrarySwitch).noquote() << "[LibrarySwitch] DONE total:" << clock.elapsed() << "ms";
        // Not awaited: the switch finishes without waiting for the index.
        startSearchIndexRebuild();
    } catch (const std::exception &e) {
        failure = std::current_exception();
        failureText = errorText(e);
    }
    // Needed for the failure path, where the load may throw after the controller is gone.
    if (!self)
        co_return;

    setStatus(failure ? Status::Error : Status::Idle, failureText.isEmpty() || !failure ? QString() : failureText);
    setPending(std::nullopt);
    // The flag is cleared before the signal. In the other order, a waiter resumed directly by the
    // signal would still see a running switch and wait for another one to finish.
    m_switching = false;
    emit switchFinished();
    // Thrown last, so the caller gets the error when the status is set and the turn is already
    // free.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> LibraryController::removeLibrary(QString path)
{
    // The removal comes first: if it throws, no change is announced. Afterwards exactly one of the
    // two routes below sends the notice.
    co_await AppSettingsScope::of(m_scope).globalSettingsRepositoryProvider().removeLibrary(path);
    if (WindowService *service = m_deps.windowService())
        service->ownership().notifyKnownLibrariesChanged();
    else
        KnownLibrariesRefreshSignal::instance().notify();
}

// Nothing here suspends, and a standard exception ends up in the status instead of reaching the
// caller.
QCoro::Task<void> LibraryController::refreshLibraryState()
{
    setStatus(Status::Loading);
    try {
        performFullInvalidation(false);
        setStatus(Status::Idle);
    } catch (const std::exception &e) {
        setStatus(Status::Error, errorText(e));
    }
    co_return;
}

void LibraryController::performFullInvalidation(bool timed)
{
    QElapsedTimer clock;
    clock.start();
    const auto step = [&](const char *label) {
        if (timed)
            qCInfo(lcLibrarySwitch).noquote() << "[LibrarySwitch]" << label << "(+" << clock.elapsed() << "ms)";
    };
    // The scope drops the previous library's path, lists, tags, filters, selection and history,
    // then runs the resets the features registered.
    m_scope.resetForLibrarySwitch();
    step("shared state reset");
    SmartFoldersScope::of(m_scope).activeSmartFolderProvider()->setState(std::nullopt);
    SmartFoldersScope::of(m_scope).smartFolderRefreshTriggerProvider()->reset();
    step("smart folder providers invalidated");
    if (AssetGridNotifier *grid = GridScope::of(m_scope).assetGridProvider()) {
        // Cleared before the refresh, so the new load starts from an empty grid.
        grid->clearGrid();
        grid->refreshAssets();
    }
    // The new library's files are checked once; the grid's loads only read what it found.
    AssetsScope::of(m_scope).missingAssetsProvider()->read();
    step("data providers invalidated");
    AppSettingsScope::of(m_scope).knownLibrariesProvider()->invalidate();
    m_currentLibrary->invalidate();
    step("library list invalidated");
}

void LibraryController::startSearchIndexRebuild()
{
    auto rebuild = m_deps.rebuildSearchIndex;
    const int delay = m_deps.searchIndexDelayMs;
    // The lambda captures nothing and takes copies as parameters, which the coroutine's frame
    // keeps. Captures would vanish with the temporary lambda at the first suspension. No member is
    // used after the delay, so the controller may be destroyed meanwhile.
    [](auto rebuild, int delay) -> QCoro::Task<void> {
        co_await sleepMs(delay);
        // Nobody awaits this task, so a failure has to be reported here.
        try {
            co_await rebuild();
        } catch (const std::exception &e) {
            qCWarning(lcLibrarySwitch).noquote() << "[LibraryController] Warning: Failed to rebuild search index:" << errorText(e);
        }
    }(std::move(rebuild), delay);
}
