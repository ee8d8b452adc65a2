/*
 * Supplies the refresh signal and the controller that reads, stores and spreads the close policy.
 * Loading and setPolicy() both end in handOn(), so the lifecycle authority and the window hook
 * learn of a policy whichever way it arrives.
 */
#include "core/app_settings/settings_providers.h"

#include "core/services/desktop_lifecycle_authority.h"

KnownLibrariesRefreshSignal &KnownLibrariesRefreshSignal::instance()
{
    // Never deleted, so it stays valid while other statics are destroyed at exit.
    static auto *signal = new KnownLibrariesRefreshSignal();
    return *signal;
}

DesktopClosePolicyController::DesktopClosePolicyController(GlobalSettingsRepository repository,
                                                           std::function<ClosePolicySynchronizer()> synchronizer,
                                                           QObject *parent)
    : AsyncProvider<DesktopClosePolicy>(
          QStringLiteral("desktopClosePolicyProvider"),
          [this]() -> QCoro::Task<DesktopClosePolicy> {
              QPointer<QObject> guard(this);
              const auto policy = co_await m_repository.getDesktopClosePolicy();
              // If the controller was destroyed during the read, the policy is still returned but
              // handed to no one.
              if (guard)
                  co_await handOn(policy);
              co_return policy;
          },
          parent)
    , m_repository(std::move(repository))
    , m_synchronizer(std::move(synchronizer))
{
}

QCoro::Task<void> DesktopClosePolicyController::handOn(DesktopClosePolicy policy)
{
    // Set before the hook is awaited, so the authority has the policy even when the hook is empty
    // or throws.
    DesktopLifecycleAuthority::instance().setClosePolicy(policy);
    if (auto sync = m_synchronizer())
        co_await sync(policy);
}

QCoro::Task<void> DesktopClosePolicyController::setPolicy(DesktopClosePolicy policy)
{
    QPointer<QObject> guard(this);
    co_await m_repository.setDesktopClosePolicy(policy);
    if (!guard)
        co_return;
    setState(AsyncValue<DesktopClosePolicy>::data(policy));
    co_await handOn(policy);
}
