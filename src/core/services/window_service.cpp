#include "core/services/window_service.h"

#include "api/api_server.h"
#include "api/init.h"
#include "api/settings.h"
#include "core/lifecycle/desktop_library_handoff.h"
#include "core/app_settings/settings_providers.h"
#include "core/app_settings/settings_repository.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_lib.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWindow, "quonta.lifecycle.window")

namespace {
class LibraryWindowSettings : public WindowSettingsStore {
public:
    QCoro::Task<std::optional<QString>> getSetting(QString key) override { return ::getSetting(std::move(key)); }
    QCoro::Task<void> setSetting(QString key, QString value) override { return ::setSetting(std::move(key), std::move(value)); }
};

QPointer<WindowService> &sharedService()
{
    static QPointer<WindowService> service;
    return service;
}
} // namespace

std::shared_ptr<WindowSettingsStore> librarySettingsWindowStore()
{
    return std::make_shared<LibraryWindowSettings>();
}

bool hasOtherLinuxApplicationProcess()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return false;
    const std::string ownPid = std::to_string(::getpid());
    fs::directory_iterator it("/proc", fs::directory_options::none, ec);
    if (ec)
        return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        const std::string name = it->path().filename().string();
        if (name.empty() || name == ownPid || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::error_code entryError;
        const fs::path target = fs::read_symlink(fs::path("/proc") / name / "exe", entryError);
        if (!entryError && target == self)
            return true;
    }
    return false;
}

// ---- set-up

WindowService::WindowService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_authority(m_deps.authority ? m_deps.authority : &DesktopLifecycleAuthority::instance())
    , m_saveTimer(new QTimer(this))
{
    Q_ASSERT(m_deps.channel);
    if (!m_deps.settings)
        m_deps.settings = librarySettingsWindowStore();
    if (!m_deps.hasOtherApplicationProcess)
        m_deps.hasOtherApplicationProcess = hasOtherLinuxApplicationProcess;
    if (!m_deps.beginRuntimeShutdown)
        m_deps.beginRuntimeShutdown = [] { ::beginProcessRuntimeShutdown(); };
    if (!m_deps.finishRuntimeShutdown)
        m_deps.finishRuntimeShutdown = [] { return ::finishProcessRuntimeShutdown(); };
    if (!m_deps.handoffLibraryOwner)
        m_deps.handoffLibraryOwner = [](QString id) { return ::handoffLibraryOwnerToUi(std::move(id)); };
    if (!m_deps.hasLibrary)
        m_deps.hasLibrary = [] {
            try {
                return !::getCurrentLibraryId().isEmpty();
            } catch (const std::exception &) {
                return false; // "NoLibraryConfigured"
            }
        };
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDebounceMs);
    connect(m_saveTimer, &QTimer::timeout, this, [this] { saveState(); });
}

WindowService::~WindowService()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

WindowService *WindowService::instance()
{
    return sharedService();
}

void WindowService::setInstance(WindowService *service)
{
    sharedService() = service;
}

void WindowService::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::activeChanged, this, [this] {
            if (m_window && m_window->isActive())
                onWindowFocus();
        });
    }
}

QList<QRect> WindowService::screens() const
{
    if (m_deps.availableScreens)
        return m_deps.availableScreens();
    QList<QRect> out;
    for (QScreen *screen : QGuiApplication::screens())
        out.append(screen->availableGeometry());
    return out;
}

DesktopLifecycleOrchestrator &WindowService::orchestrator()
{
    if (!m_orchestrator) {
        DesktopLifecycleOrchestrator::Callbacks callbacks;
        callbacks.beginRuntimeShutdown = m_deps.beginRuntimeShutdown;
        callbacks.finishRuntimeShutdown = m_deps.finishRuntimeShutdown;
        callbacks.acknowledgeShutdownPrepared = [this](qint64 generation) {
            return invokeLifecycleBool(QStringLiteral("acknowledgeShutdownPrepared"), DesktopLifecycleContract::shutdownPayload(generation));
        };
        callbacks.completeLocalShutdown = [this](qint64 generation) {
            return invokeLifecycleBool(QStringLiteral("completeLocalShutdown"), DesktopLifecycleContract::shutdownPayload(generation));
        };
        callbacks.activateLibraryWindow = [this](QString id) {
            return invokeLifecycleBool(QStringLiteral("activateLibraryWindow"), DesktopLifecycleContract::libraryPayload(id));
        };
        callbacks.launchLibraryWindow = [this](QString id) {
            return invokeLifecycleBool(QStringLiteral("launchLibraryWindow"), DesktopLifecycleContract::libraryPayload(id));
        };
        callbacks.handoffLibraryOwner = m_deps.handoffLibraryOwner;
        m_orchestrator = std::make_unique<DesktopLifecycleOrchestrator>(std::move(callbacks));
    }
    return *m_orchestrator;
}

// Answered inside the process on this platform; nothing goes to the runner.
QCoro::Task<bool> WindowService::invokeLifecycleBool(QString method, QVariantMap payload)
{
    const auto id = DesktopLifecycleContract::readCanonicalLibraryId(payload);
    if (method == QLatin1String("activateLibraryWindow") && id)
        co_return co_await DesktopLifecycleCoordinatorClient::restoreLibrary(*id) == DesktopCoordinatorRestoreOutcome::restored;
    if (method == QLatin1String("launchLibraryWindow") && id)
        co_return co_await DesktopChildProcessLauncher::launchLibrary(*id);
    co_return false;
}

QCoro::Task<StoredWindowGeometry> WindowService::readStoredGeometry()
{
    using namespace WindowSettingKeys;
    StoredWindowGeometry g;
    auto settings = m_deps.settings;
    try {
        g.width = readWindowDimension(co_await settings->getSetting(QString::fromLatin1(width)), StoredWindowGeometry::kDefaultWidth,
                                      StoredWindowGeometry::kMinimumWidth);
        g.height = readWindowDimension(co_await settings->getSetting(QString::fromLatin1(height)), StoredWindowGeometry::kDefaultHeight,
                                       StoredWindowGeometry::kMinimumHeight);
        g.x = readWindowCoordinate(co_await settings->getSetting(QString::fromLatin1(x)));
        g.y = readWindowCoordinate(co_await settings->getSetting(QString::fromLatin1(y)));
        g.maximized = co_await settings->getSetting(QString::fromLatin1(maximized)) == QStringLiteral("true");
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Failed to load window settings from DB:" << errorText(e);
    }
    co_return g;
}

void WindowService::applyWindowOptions(const StoredWindowGeometry &geometry, bool firstSetup)
{
    QWindow *w = m_window;
    const QSizeF size(geometry.width, geometry.height);
    if (firstSetup) {
        w->setFlags(w->flags() | Qt::Window | Qt::FramelessWindowHint);
        w->setWindowState(Qt::WindowNoState);
        w->setProperty("color", QColor::fromRgba(kBackgroundColor));
    }
    w->setMinimumSize(QSize(int(StoredWindowGeometry::kMinimumWidth), int(StoredWindowGeometry::kMinimumHeight)));
    w->resize(size.toSize());
    // A stored position from another arrangement of displays may lie off every display, and
    // without a system title bar there would be nothing to drag the window back with.
    std::optional<QPoint> position;
    if (auto stored = geometry.position())
        position = placeOnScreens(*stored, size, screens());
    if (!position) {
        const QList<QRect> available = screens();
        QRect screen = w->screen() ? w->screen()->availableGeometry() : QRect();
        if (!available.isEmpty() && !available.contains(screen))
            screen = available.first();
        if (!screen.isEmpty())
            position = centredOn(screen, size);
    }
    if (position)
        w->setPosition(*position);
    m_restoreMaximizedOnShow = geometry.maximized;
    if (firstSetup)
        w->hide();
}

QCoro::Task<void> WindowService::initialize(bool restoreGeometry, bool startHidden)
{
    const bool wasHidden = m_startHidden;
    m_startHidden = m_startHidden || startHidden;
    if (m_startHidden != wasHidden)
        emit presentationChanged();
    if (!m_window)
        throw AppException(QStringLiteral("There is no window to set up"));

    QPointer<WindowService> self(this);
    const GlobalSettingsRepository globalSettings(m_deps.preferences);
    const DesktopClosePolicy policy = co_await globalSettings.getDesktopClosePolicy();
    if (!self)
        co_return;
    co_await synchronizeClosePolicy(policy);

    StoredWindowGeometry geometry;
    if (restoreGeometry)
        geometry = co_await readStoredGeometry();
    if (!self || !m_window)
        co_return;

    if (!m_initialized) {
        applyWindowOptions(geometry, true);
        DesktopWindowRegistration registration;
        registration.visible = false;
        m_authority->registerWindow(registration);
    } else if (restoreGeometry) {
        applyWindowOptions(geometry, false);
    }
    m_applied = geometry;

    if (!m_initialized) {
        m_deps.channel->setMethodCallHandler([this](QString method, QVariant arguments) {
            return handleNativeCall(std::move(method), std::move(arguments));
        });
        m_preventClose = true;
        m_initialized = true;
    }
}

// ---- presentation

QCoro::Task<void> WindowService::reportNativeLifecycleReady()
{
    if (m_nativeLifecycleReady)
        co_return;
    try {
        co_await m_deps.channel->invokeMethod(QStringLiteral("lifecycleHandlerReady"));
        m_nativeLifecycleReady = true;
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Native lifecycle readiness bridge unavailable:" << errorText(e);
    }
}

QCoro::Task<void> WindowService::presentAfterFirstFrame()
{
    QPointer<WindowService> self(this);
    co_await reportNativeLifecycleReady();
    if (self && !m_startHidden)
        showAndFocusPrimaryWindow();
}

QCoro::Task<void> WindowService::markPrimaryWindowReady()
{
    if (m_startHidden)
        m_authority->updateWindow({.visible = false});
    else
        showAndFocusPrimaryWindow();
    co_return;
}

void WindowService::showAndFocusPrimaryWindow()
{
    if (!m_window)
        return;
    if (m_startHidden) {
        m_startHidden = false;
        emit presentationChanged();
    }
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    // QWindow::show() shows a window in its normal state, so the stored maximised state is
    // applied after it.
    m_window->show();
    if (m_restoreMaximizedOnShow) {
        m_restoreMaximizedOnShow = false;
        m_window->showMaximized();
    }
    m_window->requestActivate();
    m_authority->updateWindow({.visible = true, .markActive = true});
    KnownLibrariesRefreshSignal::instance().notify();
}

void WindowService::setTitle(const QString &title)
{
    if (m_window)
        m_window->setTitle(title);
}

// ---- library windows

void WindowService::assignPrimaryWindowLibrary(const std::optional<QString> &libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    if (id)
        m_authority->updateWindow({.canonicalLibraryId = id});
    else
        m_authority->updateWindow({.clearLibraryId = true});
}

QCoro::Task<void> WindowService::closeForLibraryHandoff(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    const auto window = m_authority->primaryWindow();
    if (!id || !window || window->canonicalLibraryId != id || m_isClosing)
        co_return;
    m_isClosing = true;
    m_authority->updateWindow({.visible = false, .health = DesktopWindowHealth::closing});
    co_await runTeardown(destroyLocalWindow());
}

QCoro::Task<bool> WindowService::restoreOwnedLibraryWindow(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    const auto window = m_authority->primaryWindow();
    if (!id || !window || window->canonicalLibraryId != id || m_isClosing)
        co_return false;
    showAndFocusPrimaryWindow();
    co_return true;
}

QCoro::Task<DesktopLibraryRestoreOutcome> WindowService::restoreLibraryWindow(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    if (!id)
        co_return DesktopLibraryRestoreOutcome::unavailable;
    try {
        co_return co_await orchestrator().restoreLibrary(*id);
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Failed to restore library window:" << errorText(e) << '\n' << EngineNativeBinding::stackTrace();
        co_return DesktopLibraryRestoreOutcome::unavailable;
    }
}

QCoro::Task<bool> WindowService::waitForLibraryWindow(QString libraryId)
{
    return DesktopLifecycleCoordinatorClient::waitForLibraryOwner(std::move(libraryId));
}

QCoro::Task<bool> WindowService::openNewWindow(std::optional<QString> libraryId)
{
    return requestActivation({std::move(libraryId), true});
}

QCoro::Task<bool> WindowService::requestActivation(DesktopActivationRequest request)
{
    const DesktopActivationResolution resolution = m_authority->requestActivation(request);
    if (resolution.action == DesktopActivationAction::restoreExistingWindow && resolution.target
        && resolution.target->windowId == DesktopWindowRegistration::kPrimaryWindowId) {
        showAndFocusPrimaryWindow();
        co_return true;
    }
    if (resolution.action == DesktopActivationAction::rejectedDuringShutdown)
        co_return false;
    const auto id = DesktopLifecycleContract::normalizeLibraryId(request.libraryId);
    if (!id)
        co_return co_await DesktopChildProcessLauncher::launchStartupWindow();
    switch (co_await DesktopLifecycleCoordinatorClient::restoreLibrary(*id)) {
    case DesktopCoordinatorRestoreOutcome::restored:
        co_return true;
    case DesktopCoordinatorRestoreOutcome::launchRequired:
        co_return co_await DesktopChildProcessLauncher::launchLibrary(*id);
    case DesktopCoordinatorRestoreOutcome::unavailable:
        break;
    }
    co_return false;
}

QCoro::Task<bool> WindowService::hasOpenLibraryWindow(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    co_return id && m_authority->resolveRestoreTarget(id).has_value();
}

void WindowService::notifyKnownLibrariesChanged()
{
    KnownLibrariesRefreshSignal::instance().notify();
}

QCoro::Task<void> WindowService::synchronizeClosePolicy(DesktopClosePolicy policy)
{
    m_authority->setClosePolicy(policy);
    co_return;
}

// ---- geometry

bool WindowService::hasPendingSave() const
{
    return m_saveTimer->isActive();
}

void WindowService::scheduleSave()
{
    m_saveTimer->start();
}

QCoro::Task<void> WindowService::flushPendingSave()
{
    m_saveTimer->stop();
    co_await saveState();
}

QCoro::Task<void> WindowService::saveState()
{
    // Before a library exists (onboarding) there is nowhere to keep the geometry.
    if (!m_window || !m_deps.hasLibrary())
        co_return;
    using namespace WindowSettingKeys;
    const bool isMaximized = m_window->windowStates() & Qt::WindowMaximized;
    const QSize size = m_window->size();
    const QPoint position = m_window->position();
    auto settings = m_deps.settings;
    try {
        co_await settings->setSetting(QString::fromLatin1(maximized), isMaximized ? QStringLiteral("true") : QStringLiteral("false"));
        if (!isMaximized) {
            co_await settings->setSetting(QString::fromLatin1(width), writeWindowNumber(size.width()));
            co_await settings->setSetting(QString::fromLatin1(height), writeWindowNumber(size.height()));
            co_await settings->setSetting(QString::fromLatin1(x), writeWindowNumber(position.x()));
            co_await settings->setSetting(QString::fromLatin1(y), writeWindowNumber(position.y()));
        }
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Failed to save window state to DB:" << errorText(e);
    }
}

bool WindowService::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (!m_preventClose)
            return false;
        event->ignore();
        onWindowClose();
        return true;
    case QEvent::Resize:
    case QEvent::Move:
        // Only what the user does to a shown window is worth remembering.
        if (m_initialized && m_window->isVisible())
            scheduleSave();
        return false;
    case QEvent::WindowStateChange:
        if (m_initialized)
            scheduleSave();
        return false;
    default:
        return false;
    }
}

void WindowService::onWindowFocus()
{
    m_authority->updateWindow({.visible = true, .markActive = true});
    KnownLibrariesRefreshSignal::instance().notify();
}

// ---- close

void WindowService::onWindowClose()
{
    if (m_isClosing)
        return;
    m_isClosing = true;
    handleClose();
}

QCoro::Task<bool> WindowService::hasOtherViableApplicationWindow()
{
    co_return m_deps.hasOtherApplicationProcess();
}

QCoro::Task<void> WindowService::handleClose()
{
    QPointer<WindowService> self(this);
    bool otherWindow = false;
    try {
        otherWindow = co_await hasOtherViableApplicationWindow();
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Could not look for other windows:" << errorText(e);
    }
    if (!self)
        co_return;
    if (otherWindow) {
        m_authority->updateWindow({.visible = false, .health = DesktopWindowHealth::closing});
        co_await runTeardown(destroyLocalWindow([this] { return prepareWindowClose(); }));
        co_return;
    }
    const DesktopCloseResolution resolution = m_authority->handleWindowClose(m_deps.trayAvailable && m_deps.trayAvailable());
    switch (resolution.action) {
    case DesktopCloseAction::enterBackground:
        // Without a runner that answered, nothing could bring a hidden window back.
        if (m_nativeLifecycleReady) {
            if (m_window)
                m_window->hide();
            m_authority->updateWindow({.visible = false});
            m_isClosing = false;
        } else {
            co_await runTeardown(finishLocalWindowTeardown());
        }
        break;
    case DesktopCloseAction::beginShutdown:
        co_await runTeardown(finishLocalWindowTeardown());
        break;
    case DesktopCloseAction::closeWindow:
        co_await runTeardown(destroyLocalWindow([this] { return prepareWindowClose(); }));
        break;
    case DesktopCloseAction::ignored:
        m_isClosing = false;
        break;
    }
}

// ---- teardown

QCoro::Task<void> WindowService::prepareWindowClose()
{
    try {
        if (m_window)
            m_window->hide();
    } catch (...) {
    }
    co_return;
}

QCoro::Task<void> WindowService::destroyLocalWindow(DesktopLifecycleOrchestrator::Step beforeCleanup)
{
    co_await orchestrator().shutdownLocal([this] { return destroyWindow(); }, std::move(beforeCleanup));
}

QCoro::Task<void> WindowService::finishLocalWindowTeardown()
{
    if (!m_authority->primaryWindow())
        co_await orchestrator().shutdownLocal([]() -> QCoro::Task<void> { co_return; });
    else
        co_await destroyLocalWindow();
}

QCoro::Task<void> WindowService::destroyWindow()
{
    m_destroyed = true;
    m_preventClose = false;
    m_authority->unregisterDestroyedWindow();
    try {
        co_await m_deps.channel->invokeMethod(QStringLiteral("completeProcessTermination"));
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Native process termination bridge unavailable:" << errorText(e);
        if (m_deps.destroyWindowFallback) {
            m_deps.destroyWindowFallback();
        } else {
            if (m_window)
                m_window->destroy();
            QCoreApplication::quit();
        }
    }
}

QCoro::Task<void> WindowService::runTeardown(QCoro::Task<void> teardown)
{
    QPointer<WindowService> self(this);
    bool failed = false;
    try {
        co_await std::move(teardown);
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Shutdown did not finish cleanly:" << errorText(e);
        failed = true;
    }
    if (failed && self && !m_destroyed)
        co_await destroyWindow();
}

// ---- global quit

QCoro::Task<bool> WindowService::broadcastNativeGlobalQuit(DesktopShutdownReason reason)
{
    try {
        const QVariant answer = co_await m_deps.channel->invokeMethod(QStringLiteral("broadcastGlobalQuit"),
                                                                      DesktopLifecycleContract::shutdownReasonPayload(reason));
        co_return answer.typeId() == QMetaType::Bool && answer.toBool();
    } catch (const std::exception &e) {
        qCWarning(lcWindow).noquote() << "Native global Quit broadcast unavailable:" << errorText(e);
        co_return false;
    }
}

QCoro::Task<void> WindowService::requestGlobalQuit()
{
    const auto reason = m_authority->requestGlobalShutdown(DesktopShutdownReason::explicitQuit);
    if (!reason)
        co_return;
    co_await broadcastNativeGlobalQuit(*reason);
    co_await runTeardown(finishLocalWindowTeardown());
}

QCoro::Task<void> WindowService::handleUnixSessionShutdown()
{
    const auto reason = m_authority->requestGlobalShutdown(DesktopShutdownReason::osSessionEnd);
    if (!reason)
        co_return;
    co_await broadcastNativeGlobalQuit(*reason);
    co_await runTeardown(finishLocalWindowTeardown());
}

QCoro::Task<void> WindowService::handleRemoteGlobalQuit(DesktopShutdownReason reason)
{
    if (!m_authority->requestGlobalShutdown(reason))
        co_return;
    co_await runTeardown(finishLocalWindowTeardown());
}

// ---- calls from the runner

QCoro::Task<QVariant> WindowService::handleNativeCall(QString method, QVariant arguments)
{
    using namespace DesktopLifecycleContract;
    const DesktopShutdownReason reason = readShutdownReason(arguments).value_or(DesktopShutdownReason::explicitQuit);
    if (method == QLatin1String("shutdownPrepareRequested")) {
        if (const auto generation = readShutdownGeneration(arguments)) {
            m_authority->requestGlobalShutdown(reason);
            co_await orchestrator().prepare(*generation);
        }
    } else if (method == QLatin1String("shutdownCommitRequested")) {
        if (const auto generation = readShutdownGeneration(arguments)) {
            m_authority->requestGlobalShutdown(reason);
            co_await orchestrator().commit(*generation, [this] { return destroyWindow(); }, [this] { return prepareWindowClose(); });
        }
    } else if (method == QLatin1String("globalQuitRequested")) {
        co_await requestGlobalQuit();
    } else if (method == QLatin1String("remoteGlobalQuitRequested")) {
        co_await handleRemoteGlobalQuit(reason);
    } else if (method == QLatin1String("systemShutdownRequested")) {
        co_await handleUnixSessionShutdown();
    } else if (method == QLatin1String("activationRequested")) {
        KnownLibrariesRefreshSignal::instance().notify();
        co_await requestActivation({readCanonicalLibraryId(arguments), false});
    } else if (method == QLatin1String("trayOwnershipChanged") || method == QLatin1String("knownLibrariesChanged")) {
        KnownLibrariesRefreshSignal::instance().notify();
    }
    co_return QVariant();
}
