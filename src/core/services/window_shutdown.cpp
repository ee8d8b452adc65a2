/*
 * Ends the window and its process, by several routes that share one last step, destroyWindow.
 * Closing, hand-off and process shutdown go through runTeardown, which awaits the orchestrator and
 * calls destroyWindow itself if that fails. The quit routes first ask the authority and go on only
 * when it grants the request. The runner's prepare and commit drive the orchestrator directly, so
 * their failures reach the caller.
 */
#include "core/services/window_shutdown.h"

#include "api/api_server.h"
#include "core/services/desktop_lifecycle_channel.h"
#include "core/utils/app_exception.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWindow>

Q_LOGGING_CATEGORY(lcWindowShutdown, "quonta.lifecycle.window")

namespace {
// Fills the empty entries of `deps` in place and copies them into the callbacks. The constructor
// passes m_deps, which therefore has to be declared before m_orchestrator.
DesktopLifecycleOrchestrator::Callbacks shutdownCallbacks(WindowShutdown::Dependencies &deps)
{
    if (!deps.beginRuntimeShutdown)
        deps.beginRuntimeShutdown = [] { api::beginProcessRuntimeShutdown(); };
    if (!deps.finishRuntimeShutdown)
        deps.finishRuntimeShutdown = []() -> QCoro::Task<void> {
            qCInfo(lcWindowShutdown) << "Shutting the engine down";
            co_await api::finishProcessRuntimeShutdown();
        };
    DesktopLifecycleOrchestrator::Callbacks callbacks;
    callbacks.beginRuntimeShutdown = deps.beginRuntimeShutdown;
    callbacks.finishRuntimeShutdown = deps.finishRuntimeShutdown;
    // This platform's runner lives in the process: nothing outside waits for these steps.
    callbacks.acknowledgeShutdownPrepared = [](qint64) -> QCoro::Task<bool> { co_return false; };
    callbacks.completeLocalShutdown = [](qint64) -> QCoro::Task<bool> { co_return false; };
    return callbacks;
}
} // namespace

WindowShutdown::WindowShutdown(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_orchestrator(shutdownCallbacks(m_deps))
{
    Q_ASSERT(m_deps.authority && m_deps.channel);
}

bool WindowShutdown::beginClosing()
{
    // The first caller gets true and later ones false, until cancelClosing resets the flag.
    if (m_closing)
        return false;
    m_closing = true;
    return true;
}

QCoro::Task<void> WindowShutdown::closeWindow()
{
    // Hiding is handed over as a step for the orchestrator to run, not done here; closeForHandoff
    // leaves it out.
    co_await runTeardown(destroyLocalWindow([this] { return hideWindow(); }));
}

QCoro::Task<void> WindowShutdown::closeForHandoff()
{
    co_await runTeardown(destroyLocalWindow());
}

QCoro::Task<void> WindowShutdown::shutDownProcess()
{
    co_await runTeardown(finishLocalWindowTeardown());
}

QCoro::Task<void> WindowShutdown::hideWindow()
{
    if (m_window)
        m_window->hide();
    co_return;
}

QCoro::Task<void> WindowShutdown::destroyLocalWindow(DesktopLifecycleOrchestrator::Step beforeCleanup)
{
    co_await m_orchestrator.shutdownLocal([this] { return destroyWindow(); }, std::move(beforeCleanup));
}

QCoro::Task<void> WindowShutdown::finishLocalWindowTeardown()
{
    // With no primary window registered, the orchestrator gets an empty window step, so
    // destroyWindow is not part of this path unless the teardown fails.
    if (!m_deps.authority->primaryWindow())
        co_await m_orchestrator.shutdownLocal([]() -> QCoro::Task<void> { co_return; });
    else
        co_await destroyLocalWindow();
}

QCoro::Task<void> WindowShutdown::destroyWindow()
{
    qCInfo(lcWindowShutdown) << "Ending the window's process";
    // Set before the await, so windowDestroyed() is already true while the channel ends the
    // process, and runTeardown does not start this a second time after a later failure.
    m_destroyed = true;
    m_deps.authority->unregisterDestroyedWindow();
    try {
        co_await m_deps.channel->completeProcessTermination();
    } catch (const std::exception &e) {
        qCWarning(lcWindowShutdown).noquote() << "Native process termination bridge unavailable:" << errorText(e);
        // Reached only when the channel throws. A supplied fallback replaces the destroy and quit
        // below; it has to end the process by itself.
        if (m_deps.destroyWindowFallback) {
            m_deps.destroyWindowFallback();
        } else {
            if (m_window)
                m_window->destroy();
            QCoreApplication::quit();
        }
    }
}

QCoro::Task<void> WindowShutdown::runTeardown(QCoro::Task<void> teardown)
{
    QPointer<WindowShutdown> self(this);
    // C++ does not allow co_await inside a catch block, so the failure is remembered and handled
    // after it.
    bool failed = false;
    try {
        // QCoro tasks start when they are called, so the teardown is already under way on entry;
        // its exception surfaces at this await.
        co_await std::move(teardown);
    } catch (const std::exception &e) {
        qCWarning(lcWindowShutdown).noquote() << "Shutdown did not finish cleanly:" << errorText(e);
        failed = true;
    }
    // `self` is tested before m_destroyed because the object may have gone during the await.
    if (failed && self && !m_destroyed)
        co_await destroyWindow();
}

// ---- quitting every window

QCoro::Task<void> WindowShutdown::quitAll(DesktopShutdownReason requested)
{
    // An empty result ends the call here, with no broadcast and no teardown. Otherwise the reason
    // the authority returned is sent, not the one requested.
    const auto reason = m_deps.authority->requestGlobalShutdown(requested);
    if (!reason)
        co_return;
    try {
        co_await m_deps.channel->broadcastGlobalQuit(*reason);
    } catch (const std::exception &e) {
        // A failed broadcast is only logged; this process still shuts down.
        qCWarning(lcWindowShutdown).noquote() << "Native global Quit broadcast unavailable:" << errorText(e);
    }
    co_await shutDownProcess();
}

QCoro::Task<void> WindowShutdown::requestGlobalQuit()
{
    co_await quitAll(DesktopShutdownReason::explicitQuit);
}

QCoro::Task<void> WindowShutdown::endSession()
{
    co_await quitAll(DesktopShutdownReason::osSessionEnd);
}

QCoro::Task<void> WindowShutdown::quitFromAnotherWindow(DesktopShutdownReason reason)
{
    // No broadcast here: the window that started the quit has told the others, and repeating it
    // would send the message round again.
    if (!m_deps.authority->requestGlobalShutdown(reason))
        co_return;
    co_await shutDownProcess();
}

QCoro::Task<void> WindowShutdown::prepare(qint64 generation, DesktopShutdownReason reason)
{
    if (generation <= 0)
        co_return;
    // The answer is ignored, unlike in quitAll: the runner's step goes on even if a quit was
    // already under way.
    m_deps.authority->requestGlobalShutdown(reason);
    co_await m_orchestrator.prepare(generation);
}

QCoro::Task<void> WindowShutdown::commit(qint64 generation, DesktopShutdownReason reason)
{
    if (generation <= 0)
        co_return;
    m_deps.authority->requestGlobalShutdown(reason);
    // The same destroy and hide steps that closeWindow hands to the orchestrator.
    co_await m_orchestrator.commit(generation, [this] { return destroyWindow(); }, [this] { return hideWindow(); });
}
