/*
 * Runs the two shutdown paths, commit and shutdownLocal, and the restoring of a library, by
 * awaiting callbacks in a fixed order. Runs are held as SharedTask values, so a repeated call
 * awaits the first run and also receives its error. Both shutdown paths share the finish step and
 * the window-destroyed flag, so those steps are not repeated when both paths run. The coroutines
 * use members after they resume, so the orchestrator must outlive its pending runs.
 */
#include "core/lifecycle/desktop_lifecycle_orchestrator.h"

#include "core/utils/app_exception.h"

DesktopLifecycleOrchestrator::DesktopLifecycleOrchestrator(Callbacks callbacks)
    : m_callbacks(std::move(callbacks))
{
}

// ---- shutdown

SharedTask<Done> DesktopLifecycleOrchestrator::preparation(qint64 generation)
{
    // Entries are not removed, so a preparation that failed stays failed, and a commit of that
    // generation rethrows its error.
    auto it = m_preparations.constFind(generation);
    if (it != m_preparations.constEnd())
        return *it;
    return *m_preparations.insert(generation, SharedTask<Done>(runPrepare(generation)));
}

QCoro::Task<Done> DesktopLifecycleOrchestrator::runPrepare(qint64 generation)
{
    m_callbacks.beginRuntimeShutdown();
    // The returned bool is not examined; only an exception keeps the commit from going on.
    co_await m_callbacks.acknowledgeShutdownPrepared(generation);
    co_return Done{};
}

QCoro::Task<void> DesktopLifecycleOrchestrator::prepare(qint64 generation)
{
    co_await preparation(generation);
}

SharedTask<Done> DesktopLifecycleOrchestrator::finishStep()
{
    if (!m_finish.isValid()) {
        // The callback travels as a coroutine parameter because parameters live in the coroutine
        // frame. A lambda capture would die with the temporary lambda at the first suspension.
        auto finish = m_callbacks.finishRuntimeShutdown;
        m_finish = SharedTask<Done>([](auto finish) -> QCoro::Task<Done> {
            co_await finish();
            co_return Done{};
        }(std::move(finish)));
    }
    return m_finish;
}

QCoro::Task<Done> DesktopLifecycleOrchestrator::destroyOnce(Step destroy)
{
    if (!m_windowDestroyed) {
        // Set before awaiting, so a caller arriving while destroy is still running does not start
        // it again. That caller returns at once without waiting for it.
        m_windowDestroyed = true;
        co_await destroy();
    }
    co_return Done{};
}

// The window goes last, after the runtime has finished and completion was reported. An exception
// in an earlier step skips the later ones, the destroying included.
QCoro::Task<Done> DesktopLifecycleOrchestrator::runCommit(qint64 generation, Step destroy, Step cleanUp)
{
    co_await preparation(generation);
    if (cleanUp)
        co_await cleanUp();
    co_await finishStep();
    co_await m_callbacks.completeLocalShutdown(generation);
    co_await destroyOnce(std::move(destroy));
    co_return Done{};
}

QCoro::Task<void> DesktopLifecycleOrchestrator::commit(qint64 generation, Step destroy, Step cleanUp)
{
    auto it = m_commits.constFind(generation);
    if (it == m_commits.constEnd())
        it = m_commits.insert(generation, SharedTask<Done>(runCommit(generation, std::move(destroy), std::move(cleanUp))));
    // Copied out of the hash, since a commit of another generation may insert and invalidate the
    // iterator while this one waits.
    const SharedTask<Done> run = *it;
    co_await run;
}

// The path without a generation: nothing is acknowledged or reported as complete.
QCoro::Task<Done> DesktopLifecycleOrchestrator::runShutdownLocal(Step destroy, Step beforeCleanup)
{
    m_callbacks.beginRuntimeShutdown();
    if (beforeCleanup)
        co_await beforeCleanup();
    co_await finishStep();
    co_await destroyOnce(std::move(destroy));
    co_return Done{};
}

QCoro::Task<void> DesktopLifecycleOrchestrator::shutdownLocal(Step destroy, Step beforeCleanup)
{
    if (!m_localShutdown.isValid())
        m_localShutdown = SharedTask<Done>(runShutdownLocal(std::move(destroy), std::move(beforeCleanup)));
    const SharedTask<Done> run = m_localShutdown;
    co_await run;
}

// ---- library restore

QCoro::Task<DesktopLibraryRestoreOutcome> DesktopLifecycleOrchestrator::runRestore(QString libraryId)
{
    if (co_await m_callbacks.activateLibraryWindow(libraryId))
        co_return DesktopLibraryRestoreOutcome::activated;
    bool noOwner = false;
    try {
        noOwner = co_await m_callbacks.handoffLibraryOwner(libraryId);
    } catch (const std::exception &e) {
        // Only the busy code becomes an outcome; other errors reach everyone awaiting this run.
        if (engineErrorCode(e) == EngineErrorCode::handoffBusy)
            co_return DesktopLibraryRestoreOutcome::busy;
        throw;
    }
    // Tried again whatever the handoff answered, as a window may have become available meanwhile.
    // Launching is left for when there is still none and the handoff returned true.
    if (co_await m_callbacks.activateLibraryWindow(libraryId))
        co_return DesktopLibraryRestoreOutcome::activated;
    if (!noOwner)
        co_return DesktopLibraryRestoreOutcome::unavailable;
    co_return co_await m_callbacks.launchLibraryWindow(libraryId) ? DesktopLibraryRestoreOutcome::launched
                                                                  : DesktopLibraryRestoreOutcome::unavailable;
}

QCoro::Task<DesktopLibraryRestoreOutcome> DesktopLifecycleOrchestrator::restoreLibrary(QString libraryId)
{
    auto it = m_restores.constFind(libraryId);
    SharedTask<DesktopLibraryRestoreOutcome> run;
    if (it != m_restores.constEnd()) {
        run = *it;
    } else {
        run = SharedTask<DesktopLibraryRestoreOutcome>(runRestore(libraryId));
        // A run that finished at once is not kept: the next restore runs afresh.
        if (!run.isDone())
            m_restores.insert(libraryId, run);
    }
    // Runs on return and on exception alike. The first caller to resume removes the entry; the
    // isSameRun test keeps a later one from dropping a newer run stored for the same library.
    struct Forget {
        DesktopLifecycleOrchestrator *self;
        QString id;
        SharedTask<DesktopLibraryRestoreOutcome> run;
        ~Forget()
        {
            auto stored = self->m_restores.constFind(id);
            if (stored != self->m_restores.constEnd() && stored->isSameRun(run))
                self->m_restores.remove(id);
        }
    } forget{this, libraryId, run};
    co_return co_await run;
}
