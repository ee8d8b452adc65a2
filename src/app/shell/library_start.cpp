/*
 * Opens the engine's library once for the process and decides what the window shows next. A frame
 * or a retry enters initializeApp, which opens the library, starts the API server, waits for
 * window geometry and library path, then publishes completion and emits ready. A failure is sorted
 * by its error code into a navigation or an error page. m_running, m_startCompleted and
 * m_startError together keep a second start from running. Work the first page can do without is
 * held back until the grid has settled or a time limit has passed.
 */
#include "app/shell/library_start.h"

#include "api/api_server.h"
#include "api/assets/write.h"
#include "api/init.h"
#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/services/window_service.h"
#include "core/utils/app_exception.h"
#include "routing/app_router.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/runtime/runtime_scope.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcStart, "quonta.shell.start")

StartFailure classifyStartError(EngineErrorCode code, const QString &text)
{
    switch (code) {
    case EngineErrorCode::libraryNotFound: {
        // The engine names the library's folder after its marker: "LibraryNotFound: <path>".
        static const QString marker = QStringLiteral("LibraryNotFound: ");
        QString path = AppRouter::kUnknownPath;
        // Takes the text between the first marker and the next one, if there is one:
        // "LibraryNotFound: /a LibraryNotFound: /b" gives "/a". Without a marker the path stays
        // kUnknownPath.
        const qsizetype at = text.indexOf(marker);
        if (at >= 0) {
            QString rest = text.mid(at + marker.size());
            const qsizetype next = rest.indexOf(marker);
            if (next >= 0)
                rest.truncate(next);
            path = rest.trimmed();
        }
        return {StartFailure::Kind::libraryMissing, path, QString()};
    }
    case EngineErrorCode::libraryFolderMissing:
        return {StartFailure::Kind::libraryMissing, AppRouter::kUnknownPath, QString()};
    case EngineErrorCode::noLibraryConfigured:
        return {StartFailure::Kind::noLibraryConfigured, QString(), QString()};
    default:
        return {StartFailure::Kind::error, QString(), QStringLiteral("Initialization failed: ") + text};
    }
}

LibraryStart::LibraryStart(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.afterNextFrame)
        m_deps.afterNextFrame = primaryWindowFrameScheduler(m_deps.windowService ? m_deps.windowService->window() : nullptr);
    // Each step is filled in on its own, so a caller can replace one, for instance in a test, and
    // keep the engine's others.
    auto &engine = m_deps.engine;
    if (!engine.initApp)
        engine.initApp = [] { return api::initApp(); };
    if (!engine.currentLibraryId)
        engine.currentLibraryId = [] { return api::getCurrentLibraryId(); };
    if (!engine.ensureSearchIndex)
        engine.ensureSearchIndex = [] { return api::ensureSearchIndex(); };
    if (!engine.startApiServer)
        engine.startApiServer = [] { return api::startApiServer(); };
    m_notifier.prime(*this);
}

void LibraryStart::frameCreated(QObject *frame)
{
    // After an error only retry() starts again; a frame made anew leaves the error standing. A
    // QCoro task runs at once up to its first suspension, so m_running is already set when
    // initializeApp returns.
    if (!m_startCompleted && !m_startError && !m_running)
        initializeApp(frame);
}

void LibraryStart::retry(QObject *frame)
{
    m_startError.reset();
    publish();
    // A retry during a run clears the error but does not start a second run beside it.
    if (!m_running)
        initializeApp(frame);
}

void LibraryStart::reportReadyAfterNextFrame(const QPointer<QObject> &frame)
{
    WindowService *windowService = m_deps.windowService;
    m_deps.afterNextFrame(frame, [windowService] {
        if (windowService)
            windowService->presenter().markPrimaryWindowReady();
    });
}

QCoro::Task<void> LibraryStart::initializeApp(QPointer<QObject> frame)
{
    // This object can be destroyed during any co_await below, so self is checked before members
    // are used again.
    QPointer<LibraryStart> self(this);
    m_running = true;
    AppScope *scope = m_deps.scope;
    // C++ does not allow co_await inside a catch handler, and the error branch below needs it. The
    // handler therefore only records the failure, which is dealt with after the try block.
    std::optional<QString> failure;
    EngineErrorCode failedWith = EngineErrorCode::unspecified;
    try {
        qCDebug(lcStart) << "Starting the engine's library";
        co_await m_deps.engine.initApp();
        if (!self)
            co_return;
        qCDebug(lcStart) << "The engine's library is open";
        // The id is read only after initApp has succeeded, so the window is assigned the library
        // that is now open.
        if (m_deps.windowService)
            m_deps.windowService->ownership().assignPrimaryWindowLibrary(m_deps.engine.currentLibraryId());
        RuntimeScope::of(*scope).bridgeInitializationProvider()->markInitialized();
        RuntimeScope::of(*scope).libraryPathProvider()->invalidate();
        // The grid's first page asks for its previews through the loopback API: it starts now,
        // beside the settlements below, so it is up before that page arrives.
        startApiServer();

        // Independent settlements, side by side; none of them stops the start.
        auto guarded = [](QCoro::Task<void> task, const char *failureText) -> QCoro::Task<void> {
            // The failure is logged and the task still completes normally, so awaiting it does not
            // throw a std::exception into the start's own handler.
            try {
                co_await std::move(task);
            } catch (const std::exception &e) {
                qCWarning(lcStart).noquote() << failureText << errorTextForm(e);
            }
        };
        // Both tasks begin when they are created and are awaited only afterwards, so they overlap:
        // 80 ms and 50 ms of waiting cost about 80 ms, not 130.
        WindowService *windowService = m_deps.windowService;
        auto geometry = guarded(windowService ? windowService->initialize(true) : []() -> QCoro::Task<void> { co_return; }(),
                                "Failed to load window settings from DB:");
        // The provider is passed as an argument, not captured: the temporary lambda is gone after
        // this statement, while arguments are copied into the coroutine and last as long as it
        // does.
        auto libraryPath = guarded([](AsyncProvider<QString> *path) -> QCoro::Task<void> { co_await path->future(); }(
                                       RuntimeScope::of(*scope).libraryPathProvider()),
                                   "Failed to read library path:");
        co_await std::move(geometry);
        co_await std::move(libraryPath);
        if (!self)
            co_return;

        // The search-index check can take seconds on a large library; the first page needs none
        // of it, so it runs on its own once the window is on its way.
        guarded(m_deps.engine.ensureSearchIndex(), "Failed to ensure search index:");
        // The flags are set before publish() and ready(), so whoever reacts to either sees a
        // completed start that is no longer running.
        m_startCompleted = true;
        m_running = false;
        publish();
        emit ready();
        reportReadyAfterNextFrame(frame);
        startAfterFirstGridFrame(frame);
        co_return;
    } catch (const std::exception &e) {
        failure = errorTextForm(e);
        failedWith = failureCode(e);
    }
    if (!self)
        co_return;
    // Cleared for every outcome. The two navigating branches also leave m_startError and
    // m_startCompleted unset, so the frame made after recovery or onboarding starts the library
    // again.
    m_running = false;
    const StartFailure classified = classifyStartError(failedWith, *failure);
    AppRouter *router = m_deps.router;
    switch (classified.kind) {
    case StartFailure::Kind::libraryMissing:
        qCWarning(lcStart).noquote() << "Library missing at:" << classified.libraryPath + QStringLiteral(". Redirecting to recovery UI.");
        // The navigation is scheduled only while the frame that began the start still exists.
        if (frame)
            m_deps.afterNextFrame(frame, [router, path = classified.libraryPath] { router->go(AppRouter::kLibraryMissing, path); });
        break;
    case StartFailure::Kind::noLibraryConfigured:
        qCInfo(lcStart) << "No configured library found. Redirecting to onboarding.";
        if (frame)
            m_deps.afterNextFrame(frame, [router] { router->go(AppRouter::kWelcome); });
        break;
    case StartFailure::Kind::error:
        m_startError = classified.message;
        m_startCompleted = false;
        publish();
        reportReadyAfterNextFrame(frame);
        if (m_deps.windowService) {
            // The start error is already published, so a failure to set up the window here is
            // dropped and does not replace it.
            try {
                co_await m_deps.windowService->initialize(false);
            } catch (...) {
            }
        }
        break;
    }
}

void LibraryStart::startAfterFirstGridFrame(const QPointer<QObject> &frame)
{
    // What the first frame does not show waits for the frame that shows the grid's first
    // result: the missing-file check (a stat of every file, and a set of every missing id on
    // this thread), the sidebar's counts and its folder tree would otherwise share the engine,
    // the processor and this thread with the first page. A grid that never settles holds them
    // up for kDeferredStartLimitMs at most.
    AppScope *scope = m_deps.scope;
    QPointer<QObject> scopeGuard(scope);
    // The timer and the grid's frame share this flag, and whichever comes first does the work. A
    // grid settled at 1200 ms starts it at the next frame and the timer at 3000 ms does nothing;
    // one still loading at 3000 ms is overtaken by the timer.
    auto started = std::make_shared<bool>(false);
    auto start = [scopeGuard, scope, started] {
        if (*started || !scopeGuard)
            return;
        *started = true;
        AssetsScope::of(*scope).missingAssetsProvider()->read();
        FilterListsScope::of(*scope).mainFiltersProvider()->read();
        FoldersScope::of(*scope).foldersWithCountsProvider()->read();
    };
    QTimer::singleShot(kDeferredStartLimitMs, scope, start);
    AssetGridNotifier *grid = GridScope::of(*scope).assetGridProvider();
    FrameScheduler afterNextFrame = m_deps.afterNextFrame;
    // A grid that is not loading may send no further stateChanged, so waiting for the signal could
    // leave everything to the timer.
    if (!grid || !grid->state().isLoading) {
        afterNextFrame(frame, start);
        return;
    }
    // The handler has to disconnect itself, but the connection exists only once connect() returns;
    // the shared pointer lets the handler read it later.
    auto settled = std::make_shared<QMetaObject::Connection>();
    *settled = connect(grid, &AssetGridNotifier::stateChanged, scope, [grid, settled, afterNextFrame, frame, start] {
        if (grid->state().isLoading)
            return;
        disconnect(*settled);
        afterNextFrame(frame, start);
    });
}

QCoro::Task<void> LibraryStart::startApiServer()
{
    QPointer<LibraryStart> self(this);
    AppScope *scope = m_deps.scope;
    QPointer<QObject> scopeGuard(scope);
    try {
        const quint16 port = co_await m_deps.engine.startApiServer();
        // The port comes from the engine's answer, and it is stored only if the scope outlived the
        // wait. A failure is logged and leaves the library start untouched.
        if (scopeGuard)
            RuntimeScope::of(*scope).localServerStateProvider()->setPort(port);
        qCInfo(lcStart).noquote() << "🚀 Local API Server running on port" << port;
    } catch (const std::exception &e) {
        qCWarning(lcStart).noquote() << "❌ Failed to start Local API Server:" << errorTextForm(e);
    }
}
