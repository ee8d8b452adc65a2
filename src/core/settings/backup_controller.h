// The state of the backup page: the automatic interval, the recovery points, and the commands
// that change them.
#pragma once

#include "core/providers/provider.h"
#include "engine_types_transfer.h"


class BackupAutoInterval : public AsyncProvider<QString> {
public:
    explicit BackupAutoInterval(QObject *parent = nullptr);
};

class RecoveryPoints : public AsyncProvider<QList<RecoveryPoint>> {
public:
    explicit RecoveryPoints(QObject *parent = nullptr);
};

// The controller's value carries nothing; only its status does.
struct BackupCommandsIdle {
    bool operator==(const BackupCommandsIdle &) const = default;
};

// Its value means nothing; loading while a command runs, then done or the command's error.
// Every command also throws its failure to the caller, so a page that awaits it can tell.
class BackupController : public AsyncProvider<BackupCommandsIdle> {
public:
    // Refresh the interval and the list after the commands that change them.
    BackupController(std::function<void()> refreshInterval, std::function<void()> refreshPoints, QObject *parent = nullptr);

    QCoro::Task<void> setAutoInterval(QString interval);
    // Always labelled "Manual Backup", with no description.
    QCoro::Task<void> createBackup();
    QCoro::Task<void> deleteBackup(QString recoveryPointId);
    // The assets the engine found without their files afterwards (empty when none).
    QCoro::Task<QList<QString>> restoreBackup(QString recoveryPointId);

private:
    template<class Call>
    QCoro::Task<void> run(Call call, bool refreshInterval);

    std::function<void()> m_refreshInterval;
    std::function<void()> m_refreshPoints;
};
