// Which library this window shows, and the window's part in a library changing hands: it
// closes when another window process takes its library over, comes forward when its library is
// asked for, and brings a library's window forward from wherever it is (asking the engine to
// hand the library over, or starting a window for it).
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"
#include "core/lifecycle/desktop_lifecycle_orchestrator.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class WindowActivation;
class WindowPresenter;
class WindowShutdown;

class LibraryWindowOwnership : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        DesktopLifecycleAuthority *authority = nullptr; // required
        WindowPresenter *presenter = nullptr;           // required
        WindowShutdown *shutdown = nullptr;             // required
        WindowActivation *activation = nullptr;         // required
        // Asks the engine to hand `libraryId` to a window: true when no process owns it.
        // Empty: the engine's.
        std::function<QCoro::Task<bool>(QString)> handoffLibraryOwner;
        // Empty: the known-library signal of the process.
        std::function<void()> knownLibrariesChanged;
    };

    explicit LibraryWindowOwnership(Dependencies dependencies, QObject *parent = nullptr);

    // Which library this window shows; an id that normalises to none clears it.
    void assignPrimaryWindowLibrary(const std::optional<QString> &libraryId);
    // Another window process took `libraryId` over: this window closes if it showed it.
    QCoro::Task<void> closeForLibraryHandoff(QString libraryId);
    // This window's library was asked for: it comes forward. False when it shows another.
    QCoro::Task<bool> restoreOwnedLibraryWindow(QString libraryId);
    // Brings the library's window forward wherever it is, or starts one.
    QCoro::Task<DesktopLibraryRestoreOutcome> restoreLibraryWindow(QString libraryId);
    // Waits (bounded) until some window owns the library.
    QCoro::Task<bool> waitForLibraryWindow(QString libraryId);
    // Whether this window shows the library.
    QCoro::Task<bool> hasOpenLibraryWindow(QString libraryId);
    void notifyKnownLibrariesChanged() { m_deps.knownLibrariesChanged(); }

private:
    Dependencies m_deps;
    DesktopLifecycleOrchestrator m_restores;
};
