// Ending the window and its process: closing this window while others run, shutting the
// process down after its last window, a quit of every window (sent to the others once), the
// desktop session's end and the runner's two-step shutdown. The orchestrator makes each step
// run once, however many requests arrive.
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"
#include "core/lifecycle/desktop_lifecycle_orchestrator.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

class DesktopLifecycleChannel;

class WindowShutdown : public QObject {
    Q_OBJECT
public:
    // Everything left empty takes the process's real one.
    struct Dependencies {
        DesktopLifecycleAuthority *authority = nullptr; // required
        DesktopLifecycleChannel *channel = nullptr;     // required
        std::function<void()> beginRuntimeShutdown;
        std::function<QCoro::Task<void>()> finishRuntimeShutdown;
        // Ends the process when the runner could not: closes the window and quits.
        std::function<void()> destroyWindowFallback;
    };

    explicit WindowShutdown(Dependencies dependencies, QObject *parent = nullptr);

    void setWindow(QWindow *window) { m_window = window; }

    // Marks the window as on its way out; false when it already was.
    bool beginClosing();
    // The close was not carried out (the window stays).
    void cancelClosing() { m_closing = false; }
    bool isClosing() const { return m_closing; }
    // The window is gone: nothing may intercept its close any more.
    bool windowDestroyed() const { return m_destroyed; }

    // Closes this window while another window process runs (hidden first).
    QCoro::Task<void> closeWindow();
    // Another process took this window's library over.
    QCoro::Task<void> closeForHandoff();
    // The last window closed: the engine finishes and the process ends.
    QCoro::Task<void> shutDownProcess();

    // Quits every window: the others are told once, then this process shuts down.
    QCoro::Task<void> requestGlobalQuit();
    QCoro::Task<void> endSession();
    QCoro::Task<void> quitFromAnotherWindow(DesktopShutdownReason reason);
    // `generation` above 0; anything else is ignored.
    QCoro::Task<void> prepare(qint64 generation, DesktopShutdownReason reason);
    QCoro::Task<void> commit(qint64 generation, DesktopShutdownReason reason);

private:
    QCoro::Task<void> quitAll(DesktopShutdownReason reason);
    QCoro::Task<void> hideWindow();
    QCoro::Task<void> destroyLocalWindow(DesktopLifecycleOrchestrator::Step beforeCleanup = {});
    QCoro::Task<void> finishLocalWindowTeardown();
    QCoro::Task<void> destroyWindow();
    // A teardown that failed still ends the process: a quit must not leave it running unseen.
    QCoro::Task<void> runTeardown(QCoro::Task<void> teardown);

    Dependencies m_deps;
    DesktopLifecycleOrchestrator m_orchestrator;
    QPointer<QWindow> m_window;
    bool m_closing = false;
    bool m_destroyed = false;
};
