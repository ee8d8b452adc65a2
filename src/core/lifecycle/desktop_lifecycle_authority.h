// The per-process state machine of the one-process-per-window design: what a close, an
// activation or a shutdown request means for this process. It decides; the window service
// carries the decisions out.
#pragma once

#include "core/lifecycle/desktop_lifecycle_model.h"
#include "core/app_settings/settings_repository.h"

#include <QObject>

class DesktopLifecycleAuthority : public QObject {
    Q_OBJECT

public:
    explicit DesktopLifecycleAuthority(QObject *parent = nullptr);
    // The one authority of this process.
    static DesktopLifecycleAuthority &instance();

    DesktopClosePolicy closePolicy() const { return m_closePolicy; }
    void setClosePolicy(DesktopClosePolicy policy);

    DesktopProcessLifecycleState state() const { return m_state; }
    std::optional<DesktopShutdownReason> shutdownReason() const { return m_shutdownReason; }
    const DesktopWindowRegistry &registry() const { return m_registry; }
    std::optional<DesktopWindowRegistration> primaryWindow() const { return m_registry.primary(); }

    // None, and nothing changes, once shutdown has begun.
    std::optional<DesktopWindowRegistration> registerWindow(const DesktopWindowRegistration &registration);
    // Once shutdown has begun the stored registration is answered unchanged.
    std::optional<DesktopWindowRegistration> updateWindow(const DesktopWindowRegistry::Update &update);
    bool unregisterDestroyedWindow();

    // `canRunInBackground`: something (a tray) can bring a hidden process back. Without it the
    // keep-running policy would leave an unreachable process holding its library, so closing
    // the last window shuts down whatever the policy.
    DesktopCloseResolution handleWindowClose(bool canRunInBackground = true);
    DesktopActivationResolution requestActivation(const DesktopActivationRequest &request) const;
    std::optional<DesktopWindowRegistration> resolveRestoreTarget(const std::optional<QString> &canonicalLibraryId = std::nullopt) const;
    // The reason in force: the given one when shutdown begins now, the first one when it had
    // begun already, none after termination.
    std::optional<DesktopShutdownReason> requestGlobalShutdown(DesktopShutdownReason reason);

signals:
    void closePolicyChanged();

private:
    bool isShuttingDown() const;
    void refreshRunningState();

    DesktopWindowRegistry m_registry;
    DesktopProcessLifecycleState m_state = DesktopProcessLifecycleState::starting;
    DesktopClosePolicy m_closePolicy = DesktopClosePolicy::keepRunningInBackground;
    std::optional<DesktopShutdownReason> m_shutdownReason;
};
