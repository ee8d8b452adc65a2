/*
 * Builds the window roles, sets them up in order and passes requests on to them. The constructor
 * wires the roles with pointers to one another, setWindow must follow, and initialize then reads
 * the close policy and the geometry before it registers the window and starts listening on the
 * channel. From then on the runner's requests arrive through the overrides and other processes'
 * messages through receive, and both end in the same role methods.
 */
#include "core/services/window_service.h"

#include "core/app_settings/settings_providers.h"
#include "core/app_settings/settings_repository.h"
#include "core/utils/app_exception.h"

#include <QWindow>

// ---- set-up

WindowService::WindowService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_authority(m_deps.authority ? m_deps.authority : &DesktopLifecycleAuthority::instance())
    , m_geometry({.settings = m_deps.settings, .availableScreens = m_deps.availableScreens, .hasLibrary = m_deps.hasLibrary, .openerPosition = m_deps.openerPosition})
    , m_presenter({.authority = m_authority, .channel = m_deps.channel, .geometry = &m_geometry, .knownLibrariesChanged = {}})
    , m_shutdown({.authority = m_authority,
                  .channel = m_deps.channel,
                  .beginRuntimeShutdown = m_deps.beginRuntimeShutdown,
                  .finishRuntimeShutdown = m_deps.finishRuntimeShutdown,
                  .destroyWindowFallback = m_deps.destroyWindowFallback})
    , m_closePolicy({.authority = m_authority,
                     .presenter = &m_presenter,
                     .shutdown = &m_shutdown,
                     .hasOtherApplicationProcess = m_deps.hasOtherApplicationProcess,
                     .trayAvailable = m_deps.trayAvailable})
    , m_activation({.authority = m_authority, .presenter = &m_presenter, .askOwner = {}, .startProcess = m_deps.startProcess})
    , m_ownership({.authority = m_authority,
                   .presenter = &m_presenter,
                   .shutdown = &m_shutdown,
                   .activation = &m_activation,
                   .handoffLibraryOwner = m_deps.handoffLibraryOwner,
                   .knownLibrariesChanged = {}})
{
    // Roles take the addresses of roles declared before them, so the member order in the header
    // matters: geometry, then presenter, shutdown, close policy, activation, ownership. m_deps
    // stays first because the initialisers read from it.
    Q_ASSERT(m_deps.channel);
}

WindowService::~WindowService()
{
    // Clears the handler only while it is still this object, so a service that registered later on
    // the same channel keeps its place.
    if (m_deps.channel && m_deps.channel->requests() == this)
        m_deps.channel->setRequestHandler(nullptr);
}

void WindowService::setWindow(QWindow *window)
{
    m_window = window;
    m_geometry.setWindow(window);
    m_presenter.setWindow(window);
    m_shutdown.setWindow(window);
    m_closePolicy.setWindow(window);
}

QCoro::Task<void> WindowService::initialize(bool restoreGeometry, bool startHidden)
{
    // Set before the first await, so a presenter call that runs while this one is suspended
    // already finds the window kept hidden.
    if (startHidden)
        m_presenter.keepHidden();
    if (!m_window)
        throw AppException(QStringLiteral("There is no window to set up"));

    // The service can be destroyed during either await below; the call then ends quietly without
    // touching a member. An exception from a read goes to the caller and leaves m_initialized
    // false, so initialize can be called again.
    QPointer<WindowService> self(this);
    const GlobalSettingsRepository globalSettings(m_deps.preferences);
    const DesktopClosePolicy policy = co_await globalSettings.getDesktopClosePolicy();
    if (!self)
        co_return;
    // Runs on each call, so a repeated initialize also picks up a changed policy.
    m_closePolicy.synchronize(policy);

    // Without restoreGeometry the first set-up applies these defaults: 1400 by 900, no position,
    // not maximised.
    StoredWindowGeometry geometry;
    if (restoreGeometry)
        geometry = co_await m_geometry.readStored();
    if (!self || !m_window)
        co_return;

    // Tested after the awaits, with no await inside the block: of two overlapping calls, the one
    // that resumes first does the set-up and the other takes the branch below.
    if (!m_initialized) {
        m_geometry.apply(geometry, true);
        DesktopWindowRegistration registration;
        // Registered as not visible; the presenter reports it visible when it shows the window.
        registration.visible = false;
        m_authority->registerWindow(registration);
        // Requests are accepted only from here on, once the geometry is applied and the window is
        // registered.
        m_deps.channel->setRequestHandler(this);
        m_closePolicy.interceptCloses();
        m_geometry.startTracking();
        // Set last, so a step that throws leaves the whole block to be done again by the next
        // call.
        m_initialized = true;
    } else if (restoreGeometry) {
        m_geometry.apply(geometry, false);
    }
}

// ---- messages and requests

QCoro::Task<void> WindowService::receive(WindowProcessMessage message)
{
    // The message is taken by value, so its libraryId and reason outlive the awaits. Only
    // globalQuit reads the reason; the other kinds read libraryId.
    switch (message.kind) {
    case WindowProcessMessage::Kind::restoreWindow:
        co_await m_ownership.restoreOwnedLibraryWindow(message.libraryId);
        break;
    case WindowProcessMessage::Kind::handoffLibraryWindow:
        co_await m_ownership.closeForLibraryHandoff(message.libraryId);
        break;
    case WindowProcessMessage::Kind::libraryActivated:
        m_ownership.assignPrimaryWindowLibrary(message.libraryId);
        break;
    case WindowProcessMessage::Kind::globalQuit:
        co_await m_shutdown.quitFromAnotherWindow(message.reason);
        break;
    }
}

QCoro::Task<void> WindowService::prepareShutdown(qint64 generation, DesktopShutdownReason reason)
{
    co_await m_shutdown.prepare(generation, reason);
}

QCoro::Task<void> WindowService::commitShutdown(qint64 generation, DesktopShutdownReason reason)
{
    co_await m_shutdown.commit(generation, reason);
}

QCoro::Task<void> WindowService::quitEverywhere()
{
    co_await m_shutdown.requestGlobalQuit();
}

QCoro::Task<void> WindowService::quitFromAnotherWindow(DesktopShutdownReason reason)
{
    // Also where a globalQuit message ends; this path does not broadcast again.
    co_await m_shutdown.quitFromAnotherWindow(reason);
}

QCoro::Task<void> WindowService::endSession()
{
    co_await m_shutdown.endSession();
}

QCoro::Task<void> WindowService::activate(std::optional<QString> libraryId)
{
    // Sent before the activation is requested, so the listeners hear of it even when the
    // activation fails.
    m_ownership.notifyKnownLibrariesChanged();
    auto activation = m_activation.requestActivation({DesktopLifecycleContract::normalizeLibraryId(libraryId), false});
    co_await activation;
}

void WindowService::knownLibrariesChanged()
{
    m_ownership.notifyKnownLibrariesChanged();
}
