// The Backup page's state: the automatic interval, the recovery points the search keeps, the
// controller's busy flag, and the page's commands (the restore behind its confirmation). Every
// failure is told by a toast, so nothing that failed looks done.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "engine_types_transfer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "settings_context.h"

class BackupAutoInterval;
class BackupController;
class RecoveryPoints;

class RecoveryPointListModel : public ListModel<RecoveryPoint> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the backup page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RecoveryPointListModel(QObject *parent = nullptr);
};

class BackupPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsContext *context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool intervalLoading READ intervalLoading NOTIFY intervalLoadingChanged)
    Q_PROPERTY(bool intervalFailed READ intervalFailed NOTIFY intervalFailedChanged)
    // The drop-down's entry (in the order of backupIntervalOptions); -1 for a stored interval
    // outside the four.
    Q_PROPERTY(int intervalIndex READ intervalIndex NOTIFY intervalIndexChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool pointsLoading READ pointsLoading NOTIFY pointsLoadingChanged)
    Q_PROPERTY(QString pointsError READ pointsError NOTIFY pointsErrorChanged)
    // No point at all and no search: the empty-state text shows.
    Q_PROPERTY(bool pointsEmpty READ pointsEmpty NOTIFY pointsEmptyChanged)
    Q_PROPERTY(RecoveryPointListModel *points READ points CONSTANT)

public:
    explicit BackupPageState(QObject *parent = nullptr);
    ~BackupPageState() override;

    SettingsContext *context() const { return m_context; }
    void setContext(SettingsContext *context);
    QString searchQuery() const { return m_query; }
    void setSearchQuery(const QString &query);
    bool intervalLoading() const;
    bool intervalFailed() const;
    int intervalIndex() const;
    bool busy() const;
    bool pointsLoading() const;
    QString pointsError() const;
    bool pointsEmpty() const;
    RecoveryPointListModel *points() const { return m_points; }

    Q_INVOKABLE void chooseInterval(int index);
    Q_INVOKABLE void createSnapshot();
    Q_INVOKABLE void deletePoint(const QString &id);
    // Asks first (RestoreConfirmationDialog); only a confirmation restores.
    Q_INVOKABLE void restorePoint(const QString &id);
    Q_INVOKABLE QString subtitle(const QString &createdAt, qint64 sizeBytes, const QString &locale, const QString &unit) const;

signals:
    void contextChanged();
    void searchQueryChanged();
    void intervalLoadingChanged();
    void intervalFailedChanged();
    void intervalIndexChanged();
    void busyChanged();
    void pointsLoadingChanged();
    void pointsErrorChanged();
    void pointsEmptyChanged();
    void toast(const QString &message);
    // A dialog of the page closed: Qt hands the keyboard focus to the window's root, so the page
    // takes it back (Escape closes the settings window again).
    void dialogClosed();

private:
    void changed();
    void refilter();
    // Runs one command, busy meanwhile; a failure toasts `failureKey` and the reason.
    void run(QCoro::Task<void> command, QString failureKey);

    QPointer<SettingsContext> m_context;
    QString m_query;
    std::shared_ptr<BackupAutoInterval> m_interval;
    std::shared_ptr<RecoveryPoints> m_recovery;
    std::shared_ptr<BackupController> m_controller;
    RecoveryPointListModel *m_points;
    int m_running = 0;
    QList<QMetaObject::Connection> m_follows;
    PropertyNotifier m_notifier;
};
