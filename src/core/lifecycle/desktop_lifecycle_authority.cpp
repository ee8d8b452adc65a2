/*
 * Decides what closes, activations and shutdown requests mean, using the window registry, the
 * close policy and the process state. While the process runs, its foreground or background state
 * follows the number of visible windows. Shutdown goes one way: once it has begun, registrations,
 * updates, closes and activations are turned away or answered without a change. The results are
 * only instructions, which the caller has to carry out.
 */
#include "core/lifecycle/desktop_lifecycle_authority.h"

DesktopLifecycleAuthority::DesktopLifecycleAuthority(QObject *parent)
    : QObject(parent)
{
}

DesktopLifecycleAuthority &DesktopLifecycleAuthority::instance()
{
    // Created on first use and never deleted, so it remains usable while other static objects are
    // destroyed at exit.
    static auto *authority = new DesktopLifecycleAuthority();
    return *authority;
}

void DesktopLifecycleAuthority::setClosePolicy(DesktopClosePolicy policy)
{
    if (policy == m_closePolicy)
        return;
    m_closePolicy = policy;
    emit closePolicyChanged();
}

bool DesktopLifecycleAuthority::isShuttingDown() const
{
    return m_state == DesktopProcessLifecycleState::shuttingDown || m_state == DesktopProcessLifecycleState::terminated;
}

void DesktopLifecycleAuthority::refreshRunningState()
{
    // Without this test, a window change during shutdown would put the process back into a running
    // state.
    if (isShuttingDown())
        return;
    m_state = m_registry.visibleApplicationWindowCount() > 0 ? DesktopProcessLifecycleState::foreground
                                                              : DesktopProcessLifecycleState::background;
}

std::optional<DesktopWindowRegistration> DesktopLifecycleAuthority::registerWindow(const DesktopWindowRegistration &registration)
{
    if (isShuttingDown())
        return std::nullopt;
    auto stored = m_registry.registerWindow(registration);
    refreshRunningState();
    return stored;
}

std::optional<DesktopWindowRegistration> DesktopLifecycleAuthority::updateWindow(const DesktopWindowRegistry::Update &update)
{
    // Answers the stored registration, where registerWindow answers none.
    if (isShuttingDown())
        return m_registry.primary();
    auto stored = m_registry.update(update);
    refreshRunningState();
    return stored;
}

bool DesktopLifecycleAuthority::unregisterDestroyedWindow()
{
    const bool removed = m_registry.unregisterDestroyed();
    // Removal is allowed during shutdown too; refreshRunningState then leaves the state alone.
    if (removed)
        refreshRunningState();
    return removed;
}

// The order of the tests sets the priority. Another viable window means that only this one closes,
// whatever the policy. For the last window, the policy and `canRunInBackground` must both agree to
// keep the process; otherwise shutdown begins.
DesktopCloseResolution DesktopLifecycleAuthority::handleWindowClose(bool canRunInBackground)
{
    if (isShuttingDown())
        return {DesktopCloseAction::ignored, std::nullopt};
    const auto window = m_registry.primary();
    if (!window || !window->isViable())
        return {DesktopCloseAction::ignored, std::nullopt};
    if (m_registry.hasOtherViableApplicationWindow()) {
        m_registry.beginClosing();
        refreshRunningState();
        return {DesktopCloseAction::closeWindow, std::nullopt};
    }
    if (m_closePolicy == DesktopClosePolicy::keepRunningInBackground && canRunInBackground) {
        // The window is only marked as not visible and stays registered; it is not marked as
        // closing.
        m_registry.update({.visible = false});
        m_state = DesktopProcessLifecycleState::background;
        return {DesktopCloseAction::enterBackground, std::nullopt};
    }
    m_registry.beginClosing();
    // The result can be ignored: shutdown had not begun at the top of this method, so this reason
    // is the one recorded.
    requestGlobalShutdown(DesktopShutdownReason::finalWindowClose);
    return {DesktopCloseAction::beginShutdown, DesktopShutdownReason::finalWindowClose};
}

DesktopActivationResolution DesktopLifecycleAuthority::requestActivation(const DesktopActivationRequest &request) const
{
    if (isShuttingDown())
        return {DesktopActivationAction::rejectedDuringShutdown, std::nullopt, std::nullopt};
    // An id made only of spaces counts as no id and falls through to the general cases.
    const QString libraryId = request.libraryId ? request.libraryId->trimmed() : QString();
    if (!libraryId.isEmpty()) {
        // `forceNewWindow` is not consulted for a named library: its existing window is preferred,
        // and a launch is the answer only when there is none.
        if (auto target = m_registry.resolveRestoreTarget(libraryId))
            return {DesktopActivationAction::restoreExistingWindow, target, target->canonicalLibraryId};
        return {DesktopActivationAction::launchLibraryWindow, std::nullopt, libraryId};
    }
    if (!request.forceNewWindow) {
        if (auto target = m_registry.resolveRestoreTarget(std::nullopt))
            return {DesktopActivationAction::restoreExistingWindow, target, target->canonicalLibraryId};
    }
    return {DesktopActivationAction::launchStartupFlow, std::nullopt, std::nullopt};
}

std::optional<DesktopWindowRegistration> DesktopLifecycleAuthority::resolveRestoreTarget(const std::optional<QString> &canonicalLibraryId) const
{
    return m_registry.resolveRestoreTarget(canonicalLibraryId);
}

std::optional<DesktopShutdownReason> DesktopLifecycleAuthority::requestGlobalShutdown(DesktopShutdownReason reason)
{
    if (m_state == DesktopProcessLifecycleState::terminated)
        return std::nullopt;
    // The first reason stays in force: an activation or close arriving later cannot replace it,
    // and a second request gets the first reason back.
    if (m_state == DesktopProcessLifecycleState::shuttingDown)
        return m_shutdownReason;
    m_shutdownReason = reason;
    m_state = DesktopProcessLifecycleState::shuttingDown;
    return reason;
}
