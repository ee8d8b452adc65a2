// Providers over the settings store: the known libraries and the close policy.
#pragma once

#include "core/providers/provider.h"
#include "core/app_settings/settings_repository.h"

#include <QObject>

// Tells the known-libraries list to read again (the set changed, a window gained focus, …).
class KnownLibrariesRefreshSignal : public QObject {
    Q_OBJECT

public:
    static KnownLibrariesRefreshSignal &instance();
    Q_INVOKABLE void notify() { emit changed(); }

signals:
    void changed();

private:
    using QObject::QObject;
};

// Hands a close policy to the window service; the shell installs it, none is needed in tests.
using ClosePolicySynchronizer = std::function<QCoro::Task<void>(DesktopClosePolicy)>;

class DesktopClosePolicyController : public AsyncProvider<DesktopClosePolicy> {
public:
    DesktopClosePolicyController(GlobalSettingsRepository repository, std::function<ClosePolicySynchronizer()> synchronizer,
                                 QObject *parent = nullptr);

    // Stores the policy first; only a stored policy is published and handed on. A failed
    // write reaches the caller and leaves the previous policy in place.
    QCoro::Task<void> setPolicy(DesktopClosePolicy policy);

private:
    QCoro::Task<void> handOn(DesktopClosePolicy policy);

    GlobalSettingsRepository m_repository;
    std::function<ClosePolicySynchronizer()> m_synchronizer;
};
