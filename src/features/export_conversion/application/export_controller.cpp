/*
 * Drives one export through the repository, from preparing it to polling its job until it
 * finishes. Each request goes through perform, which stores the answer or the error and numbers
 * the steps so that only the latest one counts. After a start, a cancel or a save retry,
 * scheduleRead arms a one-shot timer, and the read it triggers arms the next.
 */
#include "export_controller.h"

#include "core/utils/app_exception.h"

#include <QPointer>

namespace ExportConversion {

void TimerPollClock::arm(int milliseconds, std::function<void()> expired)
{
    // Replacing the timer destroys the previous one together with its connection, so at most one
    // expiry is pending.
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), std::move(expired));
    m_timer->start(milliseconds);
}

void TimerPollClock::stop()
{
    m_timer.reset();
}

ExportController::ExportController(ExportRepository &repository, std::unique_ptr<PollClock> clock, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_clock(std::move(clock))
{
    m_notifier.prime(*this);
}

ExportController::~ExportController()
{
    m_clock->stop();
}

void ExportController::notify()
{
    m_notifier.publish(*this);
    emit changed();
}

// step is taken by value: its closure and captured arguments then live in this coroutine's frame
// until the answer arrives. A silent step, as polls are, does not raise the busy flag or notify
// before it runs.
QCoro::Task<void> ExportController::perform(std::function<QCoro::Task<ExportSnapshot>()> step, bool preparing, bool silent)
{
    if (m_disposed)
        co_return;
    const quint64 generation = ++m_generation;
    if (!silent) {
        m_busy = true;
        m_preparing = preparing;
        notify();
    }
    QPointer<ExportController> self(this);
    std::optional<ExportSnapshot> answer;
    std::optional<QString> failure;
    try {
        auto running = step();
        answer = co_await running;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // self is tested first, because the object may have been deleted during the wait. A poll
    // numbered 5 that a cancel numbered 6 has overtaken is dropped here and changes nothing.
    if (!self || m_disposed || generation != m_generation)
        co_return;
    if (answer) {
        m_snapshot = std::move(answer);
        m_error.reset();
    } else {
        // The last snapshot stays beside the error, so a later retry still has its job id.
        m_error = failure;
    }
    m_busy = false;
    m_preparing = false;
    notify();
}

void ExportController::scheduleRead()
{
    m_clock->stop();
    // An error halts polling until it is cleared.
    if (m_disposed || m_error || !m_snapshot || !m_snapshot->isJob || m_snapshot->finished)
        return;
    QPointer<ExportController> self(this);
    m_clock->arm(kPollMs, [self] {
        if (self)
            self->read();
    });
}

QCoro::Task<void> ExportController::read()
{
    if (m_disposed || !m_snapshot || !m_snapshot->isJob || m_snapshot->finished)
        co_return;
    QPointer<ExportController> self(this);
    const QString id = m_snapshot->id;
    auto reading = perform([this, id] { return m_repository.read(id); }, false, true);
    co_await reading;
    if (self)
        scheduleRead();
}

QCoro::Task<void> ExportController::prepare(QStringList assetIds, QString destination, ExportRecipe recipe)
{
    auto preparing = perform([this, assetIds, destination, recipe] { return m_repository.prepare(assetIds, destination, recipe); }, true);
    co_await preparing;
}

QCoro::Task<void> ExportController::start()
{
    // With 2 exclusions nothing is sent until review(true) has set m_allowExcluded.
    if (m_busy || !m_snapshot || !m_snapshot->canStart() || (m_snapshot->exclusions() > 0 && !m_allowExcluded))
        co_return;
    QPointer<ExportController> self(this);
    const QString id = m_snapshot->id;
    const bool allow = m_allowExcluded;
    auto starting = perform([this, id, allow] { return m_repository.start(id, allow); });
    co_await starting;
    if (self)
        scheduleRead();
}

QCoro::Task<void> ExportController::cancel()
{
    if (m_busy || !m_snapshot || !m_snapshot->isJob || m_snapshot->finished || m_snapshot->cancelRequested)
        co_return;
    // A poll in flight is overtaken by this step's generation.
    m_clock->stop();
    QPointer<ExportController> self(this);
    const QString id = m_snapshot->id;
    auto cancelling = perform([this, id] { return m_repository.cancel(id); });
    co_await cancelling;
    if (self)
        scheduleRead();
}

QCoro::Task<void> ExportController::retrySaves()
{
    if (m_busy || !m_snapshot || !m_snapshot->finished)
        co_return;
    const ExportEntry *retryable = nullptr;
    // The first entry in list order with a failed or duplicate save is the one sent; the flag
    // below tells the repository which of the two it was.
    for (const ExportEntry &e : m_snapshot->items)
        if (e.assetId && (e.saveState == QLatin1String("failed") || e.saveState == QLatin1String("duplicate"))) {
            retryable = &e;
            break;
        }
    if (!retryable)
        co_return;
    QPointer<ExportController> self(this);
    // Copied now, since retryable points into the snapshot that the answer replaces.
    const QString id = m_snapshot->id;
    const QString assetId = *retryable->assetId;
    const bool duplicate = retryable->saveState == QLatin1String("duplicate");
    auto retrying = perform([this, id, assetId, duplicate] { return m_repository.retrySave(id, assetId, duplicate); });
    co_await retrying;
    if (self)
        scheduleRead();
}

// Reads at once instead of waiting for the timer, and a successful answer for an unfinished job
// sets polling going again.
QCoro::Task<void> ExportController::retryRead()
{
    m_error.reset();
    auto reading = read();
    co_await reading;
}

void ExportController::review(bool allow)
{
    m_allowExcluded = allow;
    notify();
}

void ExportController::dispose()
{
    // Final: a step already running is not aborted, but perform drops its answer, and new steps
    // return at once.
    m_disposed = true;
    m_clock->stop();
}

} // namespace ExportConversion
