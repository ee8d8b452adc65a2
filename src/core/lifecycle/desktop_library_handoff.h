// Bringing a library's window forward across processes, and starting new window processes.
// A library is shown by at most one window and every window is its own process: the engine
// knows which process owns a library; a new window is the same executable started detached.
#pragma once

#include "core/lifecycle/desktop_lifecycle_model.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class DesktopLifecycleCoordinatorClient {
public:
    // Asks the engine to hand `libraryId` to a window: true when no process owns it.
    using Handoff = std::function<QCoro::Task<bool>(QString libraryId)>;

    // `restored`: the owning process was told to come forward; `launchRequired`: no window
    // owns the library; `unavailable`: no valid id, or the engine failed. `handoff` empty: the
    // engine's.
    static QCoro::Task<DesktopCoordinatorRestoreOutcome> restoreLibrary(QString libraryId, Handoff handoff = {});
    // Polls until a window owns the library: true then, false once `timeout` has passed.
    static QCoro::Task<bool> waitForLibraryOwner(QString libraryId,
                                                 std::chrono::milliseconds interval = std::chrono::milliseconds(150),
                                                 std::chrono::milliseconds timeout = std::chrono::seconds(30), Handoff handoff = {});
};

class DesktopChildProcessLauncher {
public:
    inline static const QString kNewWindowSwitch = QStringLiteral("--quonta-new-window");
    inline static const QString kLibraryIdHexPrefix = QStringLiteral("--quonta-library-id-hex=");
    inline static const QString kLibraryPathHexPrefix = QStringLiteral("--quonta-library-path-hex=");

    // Starts `program` with `arguments` and extra `environment`, detached; false when the
    // operating system refuses.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments,
                                       const QMap<QString, QString> &environment)>;

    // `start` empty: the detached start of this executable.
    static QCoro::Task<bool> launchLibrary(QString libraryId, Starter start = {});
    static QCoro::Task<bool> launchStartupWindow(Starter start = {});
    // What an empty `Starter` does: starts `program` detached with `environment` added.
    static bool startDetached(const QString &program, const QStringList &arguments, const QMap<QString, QString> &environment);

    // The command line of a child window: the new-window switch and, for a library, its id
    // and (when known) its folder, each as lower-case hexadecimal UTF-8 bytes.
    static QStringList childArguments(const std::optional<QString> &libraryId, const std::optional<QString> &libraryPath = std::nullopt);
    // The library id a child was started for, read back from its arguments.
    static std::optional<QString> libraryIdFromArguments(const QStringList &arguments);
    // The library folder a child was handed, read back from its arguments.
    static std::optional<QString> libraryPathFromArguments(const QStringList &arguments);
    // The folder of a library id, handed to the next child started for that id: a library
    // just picked with "Open Existing..." is not in the known list, where a child looks its
    // id up, so the child opens it by its folder (which also adds it to the list).
    static void setLibraryPathHint(const QString &libraryId, const QString &libraryPath);
    // The UI runtime's numbered engine switches, renumbered without the ones a child must not
    // inherit (start paused, a fixed service port).
    static QMap<QString, QString> sanitizedChildEnvironment(const QMap<QString, QString> &environment);

private:
    static bool launch(const QStringList &arguments, const Starter &start);
};
