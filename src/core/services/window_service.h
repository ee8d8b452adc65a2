// The window roles of one window process, made together by the composition root (start-up, or
// a test) and wired to each other: geometry, presentation, the close policy, shutdown and quit,
// activation and new windows, and library ownership. It answers the runner's typed requests and
// the other window processes' messages (heard through the engine) by handing each to its role.
// Callers take the role they need; nothing here is reached through a static.
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"
#include "core/services/desktop_lifecycle_channel.h"
#include "core/services/window_activation.h"
#include "core/services/window_close_policy.h"
#include "core/services/window_geometry.h"
#include "core/services/window_ownership.h"
#include "core/services/window_presenter.h"
#include "core/services/window_shutdown.h"
#include "core/utils/preferences_store.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

// A message from another window process (or the engine about this one); the engine's event
// stream reads its window events into these.
struct WindowProcessMessage {
    enum class Kind {
        restoreWindow,        // bring the window of `libraryId` forward
        handoffLibraryWindow, // another window took `libraryId` over
        libraryActivated,     // this window now shows `libraryId`
        globalQuit,           // another window quit everything, for `reason`
    };
    Kind kind = Kind::restoreWindow;
    QString libraryId;
    DesktopShutdownReason reason = DesktopShutdownReason::explicitQuit;
};

class WindowService : public QObject, public DesktopLifecycleRequests {
    Q_OBJECT

public:
    // Everything left empty takes the process's real one.
    struct Dependencies {
        DesktopLifecycleAuthority *authority = nullptr;
        DesktopLifecycleChannel *channel = nullptr; // required
        std::shared_ptr<WindowSettingsStore> settings;
        // The app-wide store the composition root made; none: the close policy's default.
        std::shared_ptr<PreferencesStore> preferences;
        std::function<bool()> hasOtherApplicationProcess;
        std::function<QList<QRect>()> availableScreens;
        std::function<void()> beginRuntimeShutdown;
        std::function<QCoro::Task<void>()> finishRuntimeShutdown;
        // The engine's owner hand-off in a library restore.
        std::function<QCoro::Task<bool>(QString)> handoffLibraryOwner;
        // Starts a window process (new windows, library windows).
        DesktopChildProcessLauncher::Starter startProcess;
        // Ends the process when the runner could not: closes the window and quits.
        std::function<void()> destroyWindowFallback;
        // Whether a tray can bring a hidden process back. Empty: none (this platform has no
        // tray), so closing the last window quits.
        std::function<bool()> trayAvailable;
        // Whether a library is open to keep the geometry in. Empty: asks the engine.
        std::function<bool()> hasLibrary;
        // Where the window that opened this one stands, when another window did.
        std::optional<QPoint> openerPosition;
    };

    explicit WindowService(Dependencies dependencies, QObject *parent = nullptr);
    ~WindowService() override;

    // The primary window; set before the first `initialize`.
    void setWindow(QWindow *window);
    QWindow *window() const { return m_window; }

    // Sets the window up once, hidden; with `restoreGeometry` re-applies the stored geometry
    // of the open library. Set-up failures reach the caller.
    QCoro::Task<void> initialize(bool restoreGeometry, bool startHidden = false);
    bool isInitialized() const { return m_initialized; }

    // Hands a message of another window process to its role.
    QCoro::Task<void> receive(WindowProcessMessage message);

    DesktopLifecycleAuthority &authority() const { return *m_authority; }
    WindowGeometry &geometry() { return m_geometry; }
    WindowPresenter &presenter() { return m_presenter; }
    WindowShutdown &shutdown() { return m_shutdown; }
    WindowClosePolicy &closePolicy() { return m_closePolicy; }
    WindowActivation &activation() { return m_activation; }
    LibraryWindowOwnership &ownership() { return m_ownership; }

    // DesktopLifecycleRequests: the runner's requests.
    QCoro::Task<void> prepareShutdown(qint64 generation, DesktopShutdownReason reason) override;
    QCoro::Task<void> commitShutdown(qint64 generation, DesktopShutdownReason reason) override;
    QCoro::Task<void> quitEverywhere() override;
    QCoro::Task<void> quitFromAnotherWindow(DesktopShutdownReason reason) override;
    QCoro::Task<void> endSession() override;
    QCoro::Task<void> activate(std::optional<QString> libraryId) override;
    void knownLibrariesChanged() override;

private:
    Dependencies m_deps;
    DesktopLifecycleAuthority *m_authority;
    QPointer<QWindow> m_window;
    WindowGeometry m_geometry;
    WindowPresenter m_presenter;
    WindowShutdown m_shutdown;
    WindowClosePolicy m_closePolicy;
    WindowActivation m_activation;
    LibraryWindowOwnership m_ownership;
    bool m_initialized = false;
};
