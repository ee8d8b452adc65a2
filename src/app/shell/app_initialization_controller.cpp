/*
 * Decides what a window shows from start-up to the routed application. start() subscribes to the
 * first-launch answer, and recompute() turns that answer and the onboarding flag into one gate,
 * announced only when it changes. completeOnboarding() records the launch, sets the flag and runs
 * recompute() again, so the gate opens without a new answer. The language and the window title
 * follow signals of the scope on paths of their own. Work that needs the router's overlay waits
 * for a frame, with this object as its guard.
 */
#include "app/shell/app_initialization_controller.h"

#include "api/settings.h"
#include "app/shell/first_launch.h"
#include "core/library/library_utils.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/services/window_service.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "routing/app_router.h"
#include "widgets/quonta_snack_bar.h"
#include "core/runtime/runtime_scope.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoot, "quonta.shell.root")

namespace {
const QString kLocaleSetting = QStringLiteral("app.locale");
}

AppInitializationController::AppInitializationController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // Filled in once here, so the other methods call the scheduler without a test. Without a
    // window service it gets no window, and its work then runs from the event loop.
    if (!m_deps.afterNextFrame)
        m_deps.afterNextFrame = primaryWindowFrameScheduler(m_deps.windowService ? m_deps.windowService->window() : nullptr);
    if (!m_deps.readSetting)
        m_deps.readSetting = [](QString key) { return api::getSetting(std::move(key)); };
}

QString AppInitializationController::windowTitleFor(const QString &libraryPath)
{
    if (libraryPath.isEmpty())
        return QStringLiteral("Quonta");
    return LibraryUtils::beautifyName(libraryPath) + QStringLiteral(" — Quonta");
}

void AppInitializationController::start()
{
    AsyncProviderBase *firstLaunch = m_deps.firstLaunch->firstLaunchProvider();
    connect(firstLaunch, &AsyncProviderBase::stateChanged, this, &AppInitializationController::recompute);

    // The language: the system's until a library is open, then the library's own choice.
    if (m_deps.localization)
        m_deps.localization->apply(std::nullopt);
    if (m_deps.scope) {
        // start() does not read the library's language itself: the first read comes with one of
        // these two signals, and until then the system's language applied above stays.
        connect(RuntimeScope::of(*m_deps.scope).bridgeInitializationProvider(), &BridgeInitialization::stateChanged, this,
                &AppInitializationController::refreshLocale);
        connect(m_deps.scope, &AppScope::librarySwitched, this, &AppInitializationController::refreshLocale);
        connect(RuntimeScope::of(*m_deps.scope).libraryPathProvider(), &AsyncProviderBase::stateChanged, this,
                &AppInitializationController::libraryPathChanged);
        // A path that was known before the connection was made sends no signal for it, so the
        // title is set from the current state once.
        libraryPathChanged();
    }
    // The same holds for the first-launch answer: one that has already settled is picked up here.
    recompute();
}

// Runs on each change of the answer, so it works the gate out afresh and guards its one-time work
// with flags. With an answer of true and the flag unset the gate is Onboarding; once the flag is
// set, the same answer gives Routed.
void AppInitializationController::recompute()
{
    const AsyncValue<bool> &answer = m_deps.firstLaunch->firstLaunchProvider()->state();
    Gate next = Gate::Loading;
    // Tested before the value, so a state that carries both an error and a value gives Failed.
    if (answer.hasError()) {
        reportStandaloneStartupReady();
        next = Gate::Failed;
    } else if (answer.hasValue()) {
        if (answer.value() && !m_onboardingCompleted) {
            reportStandaloneStartupReady();
            next = Gate::Onboarding;
        } else {
            if (!m_deps.packPath.isEmpty() && !m_commandLinePackScheduled) {
                // Set before the work is queued: a later run, for example after retry(), reaches
                // this branch again and would import the pack twice.
                m_commandLinePackScheduled = true;
                AppRouter *router = m_deps.router;
                const QString packPath = m_deps.packPath;
                // The gate change is emitted only further down, so the routed view may not exist
                // yet. If there is still no overlay after the frame, the import is dropped, as the
                // flag stays set.
                m_deps.afterNextFrame(this, [router, packPath, import = m_deps.importQuontaPackFromPath] {
                    QQuickItem *overlay = router ? router->rootOverlay() : nullptr;
                    if (!overlay)
                        return;
                    if (import)
                        import(overlay, packPath);
                    else
                        qCWarning(lcRoot) << "No pack import is available for" << packPath;
                });
            }
            next = Gate::Routed;
        }
    }
    if (next != m_gate) {
        m_gate = next;
        emit gateChanged();
    }
}

void AppInitializationController::reportStandaloneStartupReady()
{
    if (m_startupReadyReported)
        return;
    m_startupReadyReported = true;
    // The service may be destroyed before the frame comes, so the queued work holds a guarded
    // pointer.
    QPointer<WindowService> windowService = m_deps.windowService;
    m_deps.afterNextFrame(this, [windowService] {
        if (windowService)
            windowService->presenter().markPrimaryWindowReady();
    });
}

void AppInitializationController::retry()
{
    // The gate is not touched here: it follows when the provider reports its new state to
    // recompute().
    m_deps.firstLaunch->firstLaunchProvider()->invalidate();
}

void AppInitializationController::setSuggestedLibraryName(const QString &name)
{
    // Empty text is stored as no value, so clearing a name that is not set compares equal and
    // signals nothing.
    const auto next = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    if (next == m_suggestedLibraryName)
        return;
    m_suggestedLibraryName = next;
    emit onboardingStateChanged();
}

void AppInitializationController::setPendingManifestPath(const QString &path)
{
    // Storing empty text as no value also means that completeOnboarding() opens a review only for
    // a path that is not empty.
    const auto next = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    if (next == m_pendingManifestPath)
        return;
    m_pendingManifestPath = next;
    emit onboardingStateChanged();
}

QCoro::Task<void> AppInitializationController::completeOnboarding()
{
    QPointer<AppInitializationController> self(this);
    co_await m_deps.firstLaunch->markLaunchComplete();
    // The controller may be destroyed during the wait, so no member is touched before this test.
    if (!self)
        co_return;
    // Taken and cleared together, so a manifest is reviewed once whichever route finished.
    const std::optional<QString> manifest = m_pendingManifestPath;
    m_pendingManifestPath.reset();
    m_suggestedLibraryName.reset();
    emit onboardingStateChanged();

    // Must precede recompute(): the provider's answer can still be true, and the gate would then
    // stay at Onboarding.
    m_onboardingCompleted = true;
    recompute();
    if (m_deps.router)
        m_deps.router->go(AppRouter::kHome);

    if (manifest) {
        AppRouter *router = m_deps.router;
        m_deps.afterNextFrame(this, [router, path = *manifest, review = m_deps.openManifestReview,
                                     snackBar = QPointer(m_deps.snackBar), localization = QPointer(m_deps.localization)] {
            QQuickItem *overlay = router ? router->rootOverlay() : nullptr;
            if (!overlay)
                return;
            if (review) {
                review(overlay, path);
            } else {
                // The library was made, but nothing will be imported into it: the user is told,
                // not only the log.
                qCWarning(lcRoot) << "No manifest review is available for" << path;
                if (snackBar && localization)
                    snackBar->showMessage(localization->current().migrateNothingImported());
            }
        });
    }
}

QCoro::QmlTask AppInitializationController::finishOnboarding()
{
    return completeOnboarding();
}

void AppInitializationController::libraryPathChanged()
{
    // Needs a scope: start() connects and calls this only when there is one.
    AsyncProvider<QString> *provider = RuntimeScope::of(*m_deps.scope).libraryPathProvider();
    const AsyncValue<QString> &path = provider->state();
    // While the path is loading or has failed, the window keeps the title it has.
    if (!path.hasValue())
        return;
    if (m_deps.windowService) {
        try {
            m_deps.windowService->presenter().setTitle(windowTitleFor(path.value()));
        } catch (const std::exception &e) {
            qCWarning(lcRoot).noquote() << "Could not update window title:" << errorText(e);
        }
    }
}

void AppInitializationController::refreshLocale()
{
    // Before the bridge is initialised there is nothing to read; its state change calls this
    // method again.
    if (m_deps.scope && !RuntimeScope::of(*m_deps.scope).bridgeInitializationProvider()->state())
        return;
    readLocale();
}

QCoro::Task<void> AppInitializationController::readLocale()
{
    QPointer<AppInitializationController> self(this);
    // Numbers this read so that a slower, older one cannot overwrite a newer one. If read 1
    // finishes after read 2 has started, 1 differs from the current 2 and its result is dropped.
    const quint64 generation = ++m_localeGeneration;
    std::optional<QString> setting;
    try {
        setting = co_await m_deps.readSetting(kLocaleSetting);
    } catch (const std::exception &e) {
        // The setting stays empty after a failure, so the language falls back to the system's, as
        // in start().
        qCDebug(lcRoot) << "Language setting unavailable:" << e.what();
    }
    // The pointer is tested first because the generation is a member of the object it guards.
    if (!self || generation != m_localeGeneration)
        co_return;
    if (m_deps.localization)
        m_deps.localization->apply(setting);
}
