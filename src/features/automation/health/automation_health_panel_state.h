// The health panel of the selected rule: its readiness and the action that helps, its recorded
// executions (three at first, the page when widened, older pages one at a time), read from the
// engine's loopback API for the open library, and read again whenever the window's health
// revision moves. A newer read always wins over an older one that ends later.
#pragma once

#include "automation_health.h"
#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppScope;
class QNetworkAccessManager;
Q_MOC_INCLUDE("core/providers/app_scope.h")

struct AutomationHistoryRow {
    int index = 0;
    automation::HistoryRowTexts texts;
    bool operator==(const AutomationHistoryRow &) const = default;
};

class AutomationHistoryRows : public ListModel<AutomationHistoryRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the health panel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit AutomationHistoryRows(QObject *parent);
};

class AutomationHealthPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString ruleId READ ruleId WRITE setRuleId NOTIFY ruleIdChanged)
    // Some action of the rule invokes an installed capability.
    Q_PROPERTY(bool invokesCapability READ invokesCapability WRITE setInvokesCapability NOTIFY invokesCapabilityChanged)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY localeNameChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString readinessText READ readinessText NOTIFY readinessTextChanged)
    // "extensions", "edit", "run", "enable" or empty, and its button's label.
    Q_PROPERTY(QString action READ action NOTIFY actionChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY actionLabelChanged)
    Q_PROPERTY(bool showAll READ showAll NOTIFY showAllChanged)
    Q_PROPERTY(bool canViewAll READ canViewAll NOTIFY canViewAllChanged)
    Q_PROPERTY(bool canOlder READ canOlder NOTIFY canOlderChanged)
    Q_PROPERTY(AutomationHistoryRows *history READ history CONSTANT)
    // The technical details' lines: checked, the next slot, the privacy line.
    Q_PROPERTY(QStringList technical READ technical NOTIFY technicalChanged)

public:
    // Reads one loopback URL for the open library; the library id the answer must name comes
    // from `libraryId`. Empty: the engine's.
    struct Dependencies {
        std::function<QCoro::Task<QByteArray>(QUrl)> fetch;
        std::function<QString()> libraryId;
    };

    explicit AutomationHealthPanelState(QObject *parent = nullptr);
    ~AutomationHealthPanelState() override;
    void setDependencies(Dependencies deps) { m_deps = std::move(deps); }

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QString ruleId() const { return m_ruleId; }
    void setRuleId(const QString &id);
    bool invokesCapability() const { return m_invokesCapability; }
    void setInvokesCapability(bool on);
    QString localeName() const { return m_localeName; }
    void setLocaleName(const QString &name);
    bool waiting() const { return m_waiting; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool ready() const { return m_ready; }
    QString readinessText() const { return m_readinessText; }
    QString action() const { return m_action; }
    QString actionLabel() const { return m_actionLabel; }
    bool showAll() const { return m_showAll; }
    bool canViewAll() const { return m_canViewAll; }
    bool canOlder() const { return m_canOlder; }
    AutomationHistoryRows *history() const { return m_history; }
    QStringList technical() const { return m_technical; }

    // The newest page in the compact form.
    Q_INVOKABLE void refresh() { reload(); }
    Q_INVOKABLE void viewAll();
    Q_INVOKABLE void older();

    QCoro::Task<void> reload();
    QCoro::Task<void> load(std::optional<QJsonObject> cursor);

signals:
    void scopeChanged();
    void ruleIdChanged();
    void invokesCapabilityChanged();
    void localeNameChanged();
    void waitingChanged();
    void loadingChanged();
    void failedChanged();
    void readyChanged();
    void readinessTextChanged();
    void actionChanged();
    void actionLabelChanged();
    void showAllChanged();
    void canViewAllChanged();
    void canOlderChanged();
    void technicalChanged();

private:
    void restart();
    void rebuild();
    QCoro::Task<QJsonObject> read(QString endpoint, QString query);
    void publish() { m_notifier.publish(*this); }

    Dependencies m_deps;
    QPointer<AppScope> m_scope;
    QString m_ruleId;
    bool m_invokesCapability = false;
    QString m_localeName;
    QMetaObject::Connection m_revision;
    QMetaObject::Connection m_server;
    QNetworkAccessManager *m_network = nullptr;
    quint64 m_generation = 0;
    std::optional<AutomationHealth> m_health;
    std::optional<AutomationHistoryPage> m_page;
    bool m_waiting = true;
    bool m_loading = true;
    bool m_failed = false;
    bool m_ready = false;
    QString m_readinessText;
    QString m_action;
    QString m_actionLabel;
    bool m_showAll = false;
    bool m_canViewAll = false;
    bool m_canOlder = false;
    AutomationHistoryRows *m_history;
    QStringList m_technical;
    PropertyNotifier m_notifier;
};
