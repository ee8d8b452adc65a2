/*
 * Runs the backup commands against the engine and shows their progress as the controller's state.
 * Each command sets loading, awaits the engine, asks the page's providers to reload through the
 * two callbacks, and ends as idle or as an error that is also thrown to the caller. Three commands
 * share run; restoreBackup follows the same pattern by hand because it returns a list.
 */
#include "core/settings/backup_controller.h"

#include "api/backup.h"
#include "core/utils/app_exception.h"

BackupAutoInterval::BackupAutoInterval(QObject *parent)
    : AsyncProvider<QString>(QStringLiteral("backupAutoIntervalProvider"), []() { return api::getBackupAutoInterval(); }, parent)
{
}

RecoveryPoints::RecoveryPoints(QObject *parent)
    : AsyncProvider<QList<RecoveryPoint>>(QStringLiteral("recoveryPointsProvider"), []() { return api::listRecoveryPoints(); },
                                          parent)
{
}

BackupController::BackupController(std::function<void()> refreshInterval, std::function<void()> refreshPoints, QObject *parent)
    : AsyncProvider<BackupCommandsIdle>(
          QStringLiteral("backupControllerProvider"), []() -> QCoro::Task<BackupCommandsIdle> { co_return BackupCommandsIdle{}; },
          parent)
    , m_refreshInterval(std::move(refreshInterval))
    , m_refreshPoints(std::move(refreshPoints))
{
}

template<class Call>
QCoro::Task<void> BackupController::run(Call call, bool refreshInterval)
{
    // The controller may be destroyed while the engine works. The command still finishes and its
    // failure still reaches the caller; only the state and the refresh are skipped.
    QPointer<BackupController> self(this);
    setState(AsyncValue<BackupCommandsIdle>::loading());
    // Kept beyond the catch block because both the state and the rethrow below need it.
    std::exception_ptr failure;
    QString message;
    try {
        co_await call();
        if (self) {
            // One of the two, never both: setAutoInterval passes true and reloads the interval,
            // while creating and deleting pass false and reload the recovery points. An exception
            // from the refresh counts as the command's failure.
            const auto &refresh = refreshInterval ? self->m_refreshInterval : self->m_refreshPoints;
            if (refresh)
                refresh();
        }
    } catch (const std::exception &e) {
        failure = std::current_exception();
        message = errorText(e);
    }
    if (self)
        self->setState(failure ? AsyncValue<BackupCommandsIdle>::error(message, failure) : AsyncValue<BackupCommandsIdle>::data({}));
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BackupController::setAutoInterval(QString interval)
{
    // The interval is captured by value because the call runs inside run's coroutine, which can
    // outlive this function.
    return run([interval]() { return api::setBackupAutoInterval(interval); }, true);
}

QCoro::Task<void> BackupController::createBackup()
{
    return run([]() -> QCoro::Task<void> { co_await api::createBackup(); }, false);
}

QCoro::Task<void> BackupController::deleteBackup(QString recoveryPointId)
{
    return run([recoveryPointId]() { return api::deleteBackup(recoveryPointId); }, false);
}

QCoro::Task<QList<QString>> BackupController::restoreBackup(QString recoveryPointId)
{
    QPointer<BackupController> self(this);
    setState(AsyncValue<BackupCommandsIdle>::loading());
    QList<QString> orphans;
    try {
        orphans = co_await api::restoreBackup(recoveryPointId);
    } catch (const std::exception &e) {
        if (self)
            self->setState(AsyncValue<BackupCommandsIdle>::error(errorText(e), std::current_exception()));
        // Rethrows the same exception whether or not the controller still exists.
        throw;
    }
    // The rest of the library state reloads on the engine's restore event.
    if (self) {
        // Idle is set before the refresh here, the reverse of run, so an exception from the
        // refresh reaches the caller without turning the state into an error.
        self->setState(AsyncValue<BackupCommandsIdle>::data({}));
        if (self->m_refreshPoints)
            self->m_refreshPoints();
    }
    // The list lives in the coroutine, so the caller receives it even when the controller is gone.
    co_return orphans;
}
