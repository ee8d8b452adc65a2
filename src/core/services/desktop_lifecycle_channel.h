// The typed lifecycle channel between a window process and its runner: the process calls the
// runner's three methods, the runner hands its requests to the process's `DesktopLifecycleRequests`.
// On this platform the runner is the in-process DesktopNativeRunner below; other window processes
// are reached through the engine's window messages (one channel for hand-offs and quits alike).
#pragma once

#include "core/lifecycle/desktop_lifecycle_model.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

// The runner could not carry a call out.
class LifecycleChannelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the runner asks of the window process.
class DesktopLifecycleRequests {
public:
    virtual ~DesktopLifecycleRequests() = default;
    // A shutdown generation (above 0; anything else is ignored) is prepared, then committed.
    virtual QCoro::Task<void> prepareShutdown(qint64 generation, DesktopShutdownReason reason) = 0;
    virtual QCoro::Task<void> commitShutdown(qint64 generation, DesktopShutdownReason reason) = 0;
    // The user asked to quit everything here (tray or menu of the runner).
    virtual QCoro::Task<void> quitEverywhere() = 0;
    // Another window process quit everything; not sent on again.
    virtual QCoro::Task<void> quitFromAnotherWindow(DesktopShutdownReason reason) = 0;
    // The desktop session is ending.
    virtual QCoro::Task<void> endSession() = 0;
    // Bring a window forward (of that library when one is named).
    virtual QCoro::Task<void> activate(std::optional<QString> libraryId) = 0;
    // The list of known libraries may have changed elsewhere.
    virtual void knownLibrariesChanged() = 0;
};

class DesktopLifecycleChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Process → runner. The window is ready to be driven; throws LifecycleChannelError when no
    // runner answers.
    virtual QCoro::Task<void> reportReady() = 0;
    // Tells every other window process of the user to quit; true once sent.
    virtual QCoro::Task<bool> broadcastGlobalQuit(DesktopShutdownReason reason) = 0;
    // Ends the process; throws LifecycleChannelError when the runner cannot.
    virtual QCoro::Task<void> completeProcessTermination() = 0;

    // Runner → process. Until a handler is set, requests go nowhere.
    void setRequestHandler(DesktopLifecycleRequests *handler) { m_requests = handler; }
    DesktopLifecycleRequests *requests() const { return m_requests; }

private:
    DesktopLifecycleRequests *m_requests = nullptr;
};

// The runner of a window process: acknowledges readiness, ends the process on request, hands
// the session's end to the process and relays a global quit to the user's other window processes
// through the engine's window messages.
class DesktopNativeRunner : public DesktopLifecycleChannel {
    Q_OBJECT
public:
    struct Dependencies {
        // Sends the quit to the other window processes; answers how many were told. Empty: the
        // engine's window messages.
        std::function<QCoro::Task<int>(QString reason)> broadcastQuit;
        // Ends the process. Empty: the application's event loop quits.
        std::function<void()> quit;
    };

    explicit DesktopNativeRunner(Dependencies dependencies = {}, QObject *parent = nullptr);

    QCoro::Task<void> reportReady() override;
    QCoro::Task<bool> broadcastGlobalQuit(DesktopShutdownReason reason) override;
    QCoro::Task<void> completeProcessTermination() override;

private:
    Dependencies m_deps;
};
