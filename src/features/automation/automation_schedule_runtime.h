// Drives the engine's interval schedules while the window runs: once it is ready, every 30 s and
// whenever the application comes back to the front, it reconciles the schedules and runs what
// came due; never two ticks at once.
#pragma once

#include "engine_types_automations.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class AutomationScheduleRuntime : public QObject {
    Q_OBJECT

public:
    static constexpr int kTickMs = 30000;

    struct Dependencies {
        AppScope *scope = nullptr;
        // Whether the engine and the first launch are through (ticks wait until then).
        std::function<bool()> ready;
        // The engine's calls; empty: the engine's own.
        std::function<QCoro::Task<AutomationScheduleReconcileReport>()> reconcile;
        std::function<QCoro::Task<AutomationScheduledWorkerReport>()> process;
    };

    explicit AutomationScheduleRuntime(Dependencies deps, QObject *parent = nullptr);

    // One reconcile and one run of due work; a tick asked while one runs is dropped.
    QCoro::Task<void> tick();
    bool ticking() const { return m_ticking; }

signals:
    // A tick changed schedules or ran work (the health revision moved).
    void ticked(bool changed);

private:
    Dependencies m_deps;
    QTimer m_timer;
    bool m_ticking = false;
};
