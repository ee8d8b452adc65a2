// The one object in a process that drives its window and speaks with the process's native
// runner over the lifecycle channel: sets the window up hidden, keeps its geometry in the open
// library's settings, shows it after start-up, decides what closing it does, carries out a
// global quit and answers activation requests. The lifecycle authority decides; the
// orchestrator sequences shutdown and library restore.
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"
#include "core/lifecycle/desktop_lifecycle_orchestrator.h"
#include "core/services/desktop_lifecycle_channel.h"
#include "core/services/window_placement.h"
#include "core/utils/preferences_store.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QWindow>
#include <functional>
#include <memory>

class QTimer;

// The per-library settings the window geometry lives in.
class WindowSettingsStore {
public:
    virtual ~WindowSettingsStore() = default;
    virtual QCoro::Task<std::optional<QString>> getSetting(QString key) = 0;
    virtual QCoro::Task<void> setSetting(QString key, QString value) = 0;
};

// The settings of the library the engine has open.
std::shared_ptr<WindowSettingsStore> librarySettingsWindowStore();

// Whether another process runs this same executable (Linux: its /proc entry points at our
// executable). File-system failures answer false.
bool hasOtherLinuxApplicationProcess();

class WindowService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool startHidden READ startHidden NOTIFY presentationChanged)

public:
    // Everything left empty takes the process's real one.
    struct Dependencies {
        DesktopLifecycleAuthority *authority = nullptr;
        DesktopLifecycleChannel *channel = nullptr; // required
        std::shared_ptr<WindowSettingsStore> settings;
        std::shared_ptr<PreferencesStore> preferences;
        std::function<bool()> hasOtherApplicationProcess;
        std::function<QList<QRect>()> availableScreens;
        std::function<void()> beginRuntimeShutdown;
        std::function<QCoro::Task<void>()> finishRuntimeShutdown;
        std::function<QCoro::Task<bool>(QString)> handoffLibraryOwner;
        // Ends the process when the runner could not: closes the window and quits.
        std::function<void()> destroyWindowFallback;
        // Whether a tray can bring a hidden process back. Empty: none (this platform has no
        // tray), so closing the last window quits.
        std::function<bool()> trayAvailable;
        // Whether a library is open to keep the geometry in. Empty: asks the engine.
        std::function<bool()> hasLibrary;
    };

    static constexpr int kSaveDebounceMs = 500;
    static constexpr QRgb kBackgroundColor = 0xFF111318;

    explicit WindowService(Dependencies dependencies, QObject *parent = nullptr);
    ~WindowService() override;

    // The service of this process, once start-up made it.
    static WindowService *instance();
    static void setInstance(WindowService *service);

    // The primary window; set before the first `initialize`.
    void setWindow(QWindow *window);
    QWindow *window() const { return m_window; }

    // Sets the window up once, hidden; with `restoreGeometry` re-applies the stored geometry
    // of the open library. Set-up failures reach the caller.
    QCoro::Task<void> initialize(bool restoreGeometry, bool startHidden = false);
    // Reports readiness to the runner, then shows the window unless the process started hidden.
    QCoro::Task<void> presentAfterFirstFrame();
    // Start-up has finished: shows the window, or records it as not visible when hidden.
    QCoro::Task<void> markPrimaryWindowReady();
    // Which library this window shows; an id that normalises to none clears it.
    void assignPrimaryWindowLibrary(const std::optional<QString> &libraryId);
    QCoro::Task<void> closeForLibraryHandoff(QString libraryId);
    QCoro::Task<bool> restoreOwnedLibraryWindow(QString libraryId);
    QCoro::Task<DesktopLibraryRestoreOutcome> restoreLibraryWindow(QString libraryId);
    QCoro::Task<bool> waitForLibraryWindow(QString libraryId);
    QCoro::Task<bool> openNewWindow(std::optional<QString> libraryId);
    QCoro::Task<bool> requestActivation(DesktopActivationRequest request);
    QCoro::Task<bool> hasOpenLibraryWindow(QString libraryId);
    void notifyKnownLibrariesChanged();
    QCoro::Task<void> synchronizeClosePolicy(DesktopClosePolicy policy);
    // There is no tray on this platform; the hook is here for the language sync.
    void synchronizeTrayLocalization() {}
    // Likewise for the tray's list of known libraries.
    void synchronizeTrayLibraries(const QStringList &libraries) { Q_UNUSED(libraries); }
    QCoro::Task<void> requestGlobalQuit();

    // The window title, through the window manager.
    void setTitle(const QString &title);

    bool startHidden() const { return m_startHidden; }
    bool isInitialized() const { return m_initialized; }
    bool nativeLifecycleReady() const { return m_nativeLifecycleReady; }
    bool isClosing() const { return m_isClosing; }
    DesktopLifecycleAuthority &authority() const { return *m_authority; }
    // The geometry the last `initialize` applied.
    const StoredWindowGeometry &appliedGeometry() const { return m_applied; }
    // Writes the pending geometry save now (what the debounce timer does when it fires).
    QCoro::Task<void> flushPendingSave();
    bool hasPendingSave() const;

signals:
    void presentationChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DesktopLifecycleOrchestrator &orchestrator();
    QCoro::Task<QVariant> handleNativeCall(QString method, QVariant arguments);
    QCoro::Task<bool> invokeLifecycleBool(QString method, QVariantMap payload);
    QCoro::Task<StoredWindowGeometry> readStoredGeometry();
    void applyWindowOptions(const StoredWindowGeometry &geometry, bool firstSetup);
    QList<QRect> screens() const;

    QCoro::Task<void> reportNativeLifecycleReady();
    void showAndFocusPrimaryWindow();
    void scheduleSave();
    QCoro::Task<void> saveState();

    void onWindowClose();
    void onWindowFocus();
    QCoro::Task<void> handleClose();
    QCoro::Task<bool> hasOtherViableApplicationWindow();
    QCoro::Task<void> prepareWindowClose();
    QCoro::Task<void> destroyLocalWindow(DesktopLifecycleOrchestrator::Step beforeCleanup = {});
    QCoro::Task<void> finishLocalWindowTeardown();
    QCoro::Task<void> destroyWindow();
    // A teardown that failed still ends the process: a quit must not leave it running unseen.
    QCoro::Task<void> runTeardown(QCoro::Task<void> teardown);
    QCoro::Task<void> handleUnixSessionShutdown();
    QCoro::Task<void> handleRemoteGlobalQuit(DesktopShutdownReason reason);
    QCoro::Task<bool> broadcastNativeGlobalQuit(DesktopShutdownReason reason);

    Dependencies m_deps;
    DesktopLifecycleAuthority *m_authority;
    std::unique_ptr<DesktopLifecycleOrchestrator> m_orchestrator;
    QPointer<QWindow> m_window;
    QTimer *m_saveTimer = nullptr;
    StoredWindowGeometry m_applied;
    bool m_isClosing = false;
    bool m_restoreMaximizedOnShow = false;
    bool m_initialized = false;
    bool m_startHidden = false;
    bool m_nativeLifecycleReady = false;
    bool m_preventClose = false;
    bool m_destroyed = false;
};
