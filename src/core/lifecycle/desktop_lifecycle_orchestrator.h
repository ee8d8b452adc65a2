// Sequences shutting the process down and bringing a library's window forward. Every step is
// a callback, so this holds no window or engine state; it makes each operation idempotent: a
// shutdown generation is prepared and committed once, the local shutdown and the engine's
// finish step run once, and concurrent restores of one library share one run.
#pragma once

#include "core/lifecycle/desktop_lifecycle_model.h"
#include "core/lifecycle/shared_task.h"

#include <QCoroTask>
#include <QHash>
#include <functional>

class DesktopLifecycleOrchestrator {
public:
    using Step = std::function<QCoro::Task<void>()>;

    struct Callbacks {
        std::function<void()> beginRuntimeShutdown;
        std::function<QCoro::Task<void>()> finishRuntimeShutdown;
        std::function<QCoro::Task<bool>(qint64)> acknowledgeShutdownPrepared;
        std::function<QCoro::Task<bool>(qint64)> completeLocalShutdown;
        std::function<QCoro::Task<bool>(QString)> activateLibraryWindow;
        std::function<QCoro::Task<bool>(QString)> handoffLibraryOwner;
        std::function<QCoro::Task<bool>(QString)> launchLibraryWindow;
    };

    explicit DesktopLifecycleOrchestrator(Callbacks callbacks);

    QCoro::Task<void> prepare(qint64 generation);
    QCoro::Task<void> commit(qint64 generation, Step destroy, Step cleanUp);
    // A later call gets the first run; its own steps are not used.
    QCoro::Task<void> shutdownLocal(Step destroy, Step beforeCleanup = {});
    // `libraryId` is already normalised.
    QCoro::Task<DesktopLibraryRestoreOutcome> restoreLibrary(QString libraryId);

private:
    SharedTask<Done> preparation(qint64 generation);
    SharedTask<Done> finishStep();
    QCoro::Task<Done> runPrepare(qint64 generation);
    QCoro::Task<Done> runCommit(qint64 generation, Step destroy, Step cleanUp);
    QCoro::Task<Done> runShutdownLocal(Step destroy, Step beforeCleanup);
    QCoro::Task<Done> destroyOnce(Step destroy);
    QCoro::Task<DesktopLibraryRestoreOutcome> runRestore(QString libraryId);

    Callbacks m_callbacks;
    QHash<qint64, SharedTask<Done>> m_preparations;
    QHash<qint64, SharedTask<Done>> m_commits;
    QHash<QString, SharedTask<DesktopLibraryRestoreOutcome>> m_restores;
    SharedTask<Done> m_finish;
    SharedTask<Done> m_localShutdown;
    bool m_windowDestroyed = false;
};
