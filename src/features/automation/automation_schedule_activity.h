// The scheduled-activity dialog's state: the recent firings of the library's interval schedules,
// read after bringing the schedules up to date and running the work that is due (as the
// window's tick does), and the cancel of a firing still running.
#pragma once

#include "core/models/list_model.h"
#include "features/context_menu/menu_host.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppLocalizations;
class AppScope;
struct AutomationScheduledFireSummary;
Q_MOC_INCLUDE("core/providers/app_scope.h")

struct AutomationFireRow {
    QString id;
    QString title;
    // "Selected: 3", "Succeeded: 3", ... in their order.
    QStringList counts;
    QString statusLabel;
    bool active = false;
    friend bool operator==(const AutomationFireRow &, const AutomationFireRow &) = default;
};

class AutomationFireRows : public ListModel<AutomationFireRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the scheduled activity")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit AutomationFireRows(QObject *parent);
};

class AutomationScheduleActivityState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the automations workspace")
    Q_PROPERTY(AutomationFireRows *fires READ fires CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)

public:
    // The engine's three steps in one; empty: the engine's.
    using Load = std::function<QCoro::Task<QList<AutomationScheduledFireSummary>>()>;

    AutomationScheduleActivityState(AppScope *scope, std::shared_ptr<const AppLocalizations> texts, QObject *parent = nullptr);
    void setLoad(Load load) { m_load = std::move(load); }

    AutomationFireRows *fires() const { return m_fires; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }

    Q_INVOKABLE void refresh() { load(); }
    Q_INVOKABLE void cancelFire(const QString &fireId) { cancel(fireId); }

    QCoro::Task<void> load();
    // A failed cancel leaves the list and the health as they were.
    QCoro::Task<void> cancel(QString fireId);

    // "Completed with issues", by a firing's status text.
    static QString statusLabel(const AppLocalizations &texts, const QString &status);

signals:
    void loadingChanged();
    void failedChanged();

private:
    void setLoading(bool loading);
    void setFailed(bool failed);

    QPointer<AppScope> m_scope;
    std::shared_ptr<const AppLocalizations> m_texts;
    AutomationFireRows *m_fires;
    Load m_load;
    bool m_loading = true;
    bool m_failed = false;
    quint64 m_generation = 0;
};

// Opens the scheduled-activity dialog of the window over its dialogs and waits until it closes.
namespace automation {
QCoro::Task<void> showScheduledActivity(MenuContext context);
} // namespace automation

// What the automations title bar's "Scheduled activity" opens, made once in the window.
class AutomationScheduleOpener : public MenuHost {
    Q_OBJECT
    QML_ELEMENT
public:
    using MenuHost::MenuHost;
    Q_INVOKABLE void open() { automation::showScheduledActivity(hostContext()); }
};
