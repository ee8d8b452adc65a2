/*
 * Asks for a scenario flush when the application is hidden or suspended; the flush itself finishes
 * immediately.
 */
#include "app/shell/quonta_perf.h"

#include <QGuiApplication>

QCoro::Task<void> QuontaPerf::finishScenarioAndFlush()
{
    co_return;
}

QuontaPerfLifecycle::QuontaPerfLifecycle(QObject *parent)
    : QObject(parent)
{
    // Without a QGuiApplication the cast gives null and nothing is connected.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
                QuontaPerf::finishScenarioAndFlush();
        });
    }
}
