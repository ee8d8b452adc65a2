// The performance scenario hook: flushed when the application is put away. Nothing is recorded
// in this build, so flushing completes at once.
#pragma once

#include <QCoroTask>
#include <QObject>

class QuontaPerf {
public:
    static QCoro::Task<void> finishScenarioAndFlush();
};

// Flushes the scenario whenever the application becomes hidden or suspended.
class QuontaPerfLifecycle : public QObject {
    Q_OBJECT
public:
    explicit QuontaPerfLifecycle(QObject *parent = nullptr);
};
