/*
 * Ties this window to a library through the authority's record and answers requests by comparing
 * ids with it. Ids are normalised before they are compared or stored, so different spellings of
 * one id that normalise alike are treated as equal. closeForLibraryHandoff and
 * restoreOwnedLibraryWindow act only when the recorded library matches, whereas
 * restoreLibraryWindow hands the search to the orchestrator, which comes back through the
 * callbacks set up at construction.
 */
#include "core/services/window_ownership.h"

#include "api/api_server.h"
#include "bridge/engine_lib.h"
#include "core/app_settings/settings_providers.h"
#include "core/lifecycle/desktop_library_handoff.h"
#include "core/services/window_activation.h"
#include "core/services/window_presenter.h"
#include "core/services/window_shutdown.h"
#include "core/utils/app_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWindowOwnership, "quonta.lifecycle.window")

namespace {
// Takes the dependencies by mutable reference because it also fills the empty ones in place,
// including knownLibrariesChanged, which the orchestrator does not receive.
DesktopLifecycleOrchestrator::Callbacks restoreCallbacks(LibraryWindowOwnership::Dependencies &deps)
{
    if (!deps.handoffLibraryOwner)
        deps.handoffLibraryOwner = [](QString id) { return api::handoffLibraryOwnerToUi(std::move(id)); };
    if (!deps.knownLibrariesChanged)
        deps.knownLibrariesChanged = [] { KnownLibrariesRefreshSignal::instance().notify(); };
    // The callbacks copy this pointer rather than refer to deps, so the activation service must
    // live as long as the orchestrator can call them.
    WindowActivation *activation = deps.activation;
    DesktopLifecycleOrchestrator::Callbacks callbacks;
    callbacks.activateLibraryWindow = [activation](QString id) { return activation->activateOwner(std::move(id)); };
    callbacks.launchLibraryWindow = [activation](QString id) { return activation->launchLibraryWindow(std::move(id)); };
    callbacks.handoffLibraryOwner = deps.handoffLibraryOwner;
    return callbacks;
}
} // namespace

// m_restores is built from m_deps, so m_deps must stay declared before it in the class: members
// are initialised in declaration order, and restoreCallbacks would otherwise work on an
// unconstructed struct.
LibraryWindowOwnership::LibraryWindowOwnership(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_restores(restoreCallbacks(m_deps))
{
    Q_ASSERT(m_deps.authority && m_deps.presenter && m_deps.shutdown && m_deps.activation);
}

void LibraryWindowOwnership::assignPrimaryWindowLibrary(const std::optional<QString> &libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    // Updates that change only visibility also leave canonicalLibraryId unset, so clearing the
    // library needs a flag of its own.
    if (id)
        m_deps.authority->updateWindow({.canonicalLibraryId = id});
    else
        m_deps.authority->updateWindow({.clearLibraryId = true});
}

QCoro::Task<void> LibraryWindowOwnership::closeForLibraryHandoff(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    const auto window = m_deps.authority->primaryWindow();
    // beginClosing stands last because it changes state: it must not be reached for a library this
    // window does not show. A window without a library never matches, as id holds a value by then.
    if (!id || !window || window->canonicalLibraryId != id || !m_deps.shutdown->beginClosing())
        co_return;
    m_deps.authority->updateWindow({.visible = false, .health = DesktopWindowHealth::closing});
    co_await m_deps.shutdown->closeForHandoff();
}

QCoro::Task<bool> LibraryWindowOwnership::restoreOwnedLibraryWindow(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    const auto window = m_deps.authority->primaryWindow();
    // isClosing only asks, without claiming the close. A window on its way out is not brought
    // back, and the caller gets false.
    if (!id || !window || window->canonicalLibraryId != id || m_deps.shutdown->isClosing())
        co_return false;
    m_deps.presenter->showAndFocus();
    co_return true;
}

QCoro::Task<DesktopLibraryRestoreOutcome> LibraryWindowOwnership::restoreLibraryWindow(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    if (!id)
        co_return DesktopLibraryRestoreOutcome::unavailable;
    try {
        // Awaiting inside the try is what lets the handler catch a failure of the restore;
        // returning the task unawaited would pass the exception on to the caller.
        co_return co_await m_restores.restoreLibrary(*id);
    } catch (const std::exception &e) {
        qCWarning(lcWindowOwnership).noquote() << "Failed to restore library window:" << errorText(e) << '\n'
                                               << EngineNativeBinding::stackTrace();
        co_return DesktopLibraryRestoreOutcome::unavailable;
    }
}

QCoro::Task<bool> LibraryWindowOwnership::waitForLibraryWindow(QString libraryId)
{
    // The id goes on as given, without normalising here, and an exception from the wait reaches
    // whoever awaits the returned task.
    return DesktopLifecycleCoordinatorClient::waitForLibraryOwner(std::move(libraryId));
}

QCoro::Task<bool> LibraryWindowOwnership::hasOpenLibraryWindow(QString libraryId)
{
    const auto id = DesktopLifecycleContract::normalizeLibraryId(libraryId);
    // The authority is asked only once the id is known to be valid; an invalid one answers false.
    co_return id && m_deps.authority->resolveRestoreTarget(id).has_value();
}
