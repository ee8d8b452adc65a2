// Bringing a window forward or opening a new one: this process's own window when it is the one
// asked for, the window process that owns a library (asked through the engine), or a new window
// process started detached.
#pragma once

#include "core/lifecycle/desktop_library_handoff.h"
#include "core/lifecycle/desktop_lifecycle_authority.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class WindowPresenter;

class WindowActivation : public QObject {
    Q_OBJECT
public:
    // Everything left empty takes the process's real one.
    struct Dependencies {
        DesktopLifecycleAuthority *authority = nullptr; // required
        WindowPresenter *presenter = nullptr;           // required
        // Asks the engine to bring the owner of `libraryId` forward: true when no process owns it.
        std::function<QCoro::Task<bool>(QString)> askOwner;
        // Starts a window process (the same executable, detached).
        DesktopChildProcessLauncher::Starter startProcess;
    };

    explicit WindowActivation(Dependencies dependencies, QObject *parent = nullptr);

    // True when a window came (or is coming) forward.
    QCoro::Task<bool> requestActivation(DesktopActivationRequest request);
    // A window of its own for the library (none: the first-launch window).
    QCoro::Task<bool> openNewWindow(std::optional<QString> libraryId);
    // Tells the process that owns the library to come forward; false when none could.
    QCoro::Task<bool> activateOwner(QString libraryId);
    // Starts a window process for the library.
    QCoro::Task<bool> launchLibraryWindow(QString libraryId);

private:
    Dependencies m_deps;
};
