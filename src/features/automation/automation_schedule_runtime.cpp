/*
 * Runs a tick, reconcile then process, on a repeating timer and when the application becomes
 * active. Both triggers share tick(), whose m_ticking flag drops a call that overlaps a running
 * one. A tick that changed something refreshes the health revision before ticked() is emitted.
 */
#include "automation_schedule_runtime.h"

#include "api/automations.h"
#include "automation_manager.h"
#include "core/providers/app_scope.h"

#include <QGuiApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAutomation)

AutomationScheduleRuntime::AutomationScheduleRuntime(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    // Empty calls are filled in here, so tick() can invoke both without testing them.
    if (!m_deps.reconcile)
        m_deps.reconcile = [] { return api::reconcileAutomationSchedules(); };
    if (!m_deps.process)
        m_deps.process = [] { return api::processAutomationScheduleWork(); };
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                tick();
        });
}

QCoro::Task<void> AutomationScheduleRuntime::tick()
{
    // An empty ready function counts as ready.
    if (m_ticking || (m_deps.ready && !m_deps.ready()))
        co_return;
    QPointer<AutomationScheduleRuntime> self(this);
    m_ticking = true;
    bool changed = false;
    try {
        auto reconciling = m_deps.reconcile();
        const AutomationScheduleReconcileReport reconciled = co_await reconciling;
        auto processing = m_deps.process();
        const AutomationScheduledWorkerReport worked = co_await processing;
        // One non-zero count is enough: 0, 0 and 2 give true.
        changed = reconciled.changedCountA >= 1 || reconciled.changedCountB > 0 || worked.workCount > 0;
    } catch (const std::exception &e) {
        qCWarning(lcAutomation).noquote() << "Automation schedule tick failed:" << e.what();
    }
    if (!self)
        co_return;
    // The exception was caught above, so a failed tick also gets here; a flag left set would make
    // each later tick return at once.
    self->m_ticking = false;
    if (changed && self->m_deps.scope)
        AutomationHealthRevision::of(*self->m_deps.scope).refresh();
    emit self->ticked(changed);
}
