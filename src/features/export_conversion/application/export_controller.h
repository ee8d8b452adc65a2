// One export to disk, from its plan to its finished job: each step is one engine call, and only
// the newest step may store its answer (a generation count), so a poll that is overtaken by a
// cancel changes nothing. A running job is read again 500 ms after each answer until it is
// finished, a read fails (until `retryRead`) or the controller is disposed.
#pragma once

#include "core/utils/property_notifier.h"
#include "data/export_repository.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace ExportConversion {

// The poll's one-shot timer; tests give a clock they advance themselves.
class PollClock {
public:
    virtual ~PollClock() = default;
    virtual void arm(int milliseconds, std::function<void()> expired) = 0;
    virtual void stop() = 0;
};

class TimerPollClock final : public PollClock {
public:
    void arm(int milliseconds, std::function<void()> expired) override;
    void stop() override;

private:
    std::unique_ptr<QTimer> m_timer;
};

class ExportController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool preparing READ preparing NOTIFY preparingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool allowExcluded READ allowExcluded NOTIFY allowExcludedChanged)
    Q_PROPERTY(bool isJob READ isJob NOTIFY isJobChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
public:
    static constexpr int kPollMs = 500;

    explicit ExportController(ExportRepository &repository = EngineExportRepository::shared(),
                              std::unique_ptr<PollClock> clock = std::make_unique<TimerPollClock>(), QObject *parent = nullptr);
    ~ExportController() override;

    const std::optional<ExportSnapshot> &snapshot() const { return m_snapshot; }
    bool busy() const { return m_busy; }
    bool preparing() const { return m_preparing; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool allowExcluded() const { return m_allowExcluded; }
    bool isJob() const { return m_snapshot && m_snapshot->isJob; }
    bool finished() const { return m_snapshot && m_snapshot->finished; }
    double progress() const { return m_snapshot ? m_snapshot->progress() : 0; }
    bool disposed() const { return m_disposed; }

    QCoro::Task<void> prepare(QStringList assetIds, QString destination, ExportRecipe recipe);
    QCoro::Task<void> start();
    QCoro::Task<void> cancel();
    // Retries the library save of the first item whose save failed or met a duplicate.
    QCoro::Task<void> retrySaves();
    QCoro::Task<void> retryRead();
    void review(bool allow);
    void dispose();

signals:
    // After every step that changed something a listener shows.
    void changed();
    void busyChanged();
    void preparingChanged();
    void errorChanged();
    void allowExcludedChanged();
    void isJobChanged();
    void finishedChanged();
    void progressChanged();

private:
    QCoro::Task<void> perform(std::function<QCoro::Task<ExportSnapshot>()> step, bool preparing = false, bool silent = false);
    void scheduleRead();
    QCoro::Task<void> read();
    void notify();

    ExportRepository &m_repository;
    std::unique_ptr<PollClock> m_clock;
    std::optional<ExportSnapshot> m_snapshot;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_preparing = false;
    bool m_allowExcluded = false;
    bool m_disposed = false;
    quint64 m_generation = 0;
    PropertyNotifier m_notifier;
};

} // namespace ExportConversion
