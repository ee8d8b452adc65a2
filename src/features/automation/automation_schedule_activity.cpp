/*
 * Turns the engine's list of scheduled firings into rows a dialog can show, and lets one firing be
 * cancelled. load() awaits the engine, formats each firing into an AutomationFireRow and hands all
 * rows to the model in one step. cancel() goes through load() again, so the rows come from the
 * engine and are not patched by hand. A generation counter settles overlapping loads in favour of
 * the newest. showScheduledActivity() keeps the state object alive for as long as its dialog is
 * open.
 */
#include "automation_schedule_activity.h"

#include "api/automations.h"
#include "automation_manager.h"
#include "core/providers/app_scope.h"
#include "localization/app_localizations.h"
#include "logic/automation_labels.h"
#include "widgets/qml_dialog.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScheduleActivity, "quonta.automation.schedule")

namespace {

// The list is read last so that it reflects what reconciling and processing have just done. An
// exception from one step skips the steps after it and reaches load(), which then reports the
// whole read as failed.
QCoro::Task<QList<AutomationScheduledFireSummary>> engineLoad()
{
    auto reconcile = api::reconcileAutomationSchedules();
    co_await reconcile;
    auto process = api::processAutomationScheduleWork();
    co_await process;
    auto list = api::listAutomationScheduledFires();
    co_return co_await list;
}

} // namespace

AutomationFireRows::AutomationFireRows(QObject *parent)
    : ListModel<AutomationFireRow>({{"fireId", [](const AutomationFireRow &r) { return QVariant(r.id); }},
                                    {"title", [](const AutomationFireRow &r) { return QVariant(r.title); }},
                                    {"counts", [](const AutomationFireRow &r) { return QVariant(r.counts); }},
                                    {"statusLabel", [](const AutomationFireRow &r) { return QVariant(r.statusLabel); }},
                                    {"active", [](const AutomationFireRow &r) { return QVariant(r.active); }}},
                                   [](const AutomationFireRow &r) { return r.id; }, parent)
{
}

// The row model is a child of this object and dies with it. engineLoad is only the default source:
// setLoad() must be called before a refresh() that is meant to use another one.
AutomationScheduleActivityState::AutomationScheduleActivityState(AppScope *scope, std::shared_ptr<const AppLocalizations> texts, QObject *parent)
    : QObject(parent), m_scope(scope), m_texts(std::move(texts)), m_fires(new AutomationFireRows(this)), m_load(engineLoad)
{
}

QString AutomationScheduleActivityState::statusLabel(const AppLocalizations &texts, const QString &status)
{
    // Matching is exact and case-sensitive; a status not listed here gets the "statusInvalid"
    // text. "partially_failed" and "completed_with_issues" share one label on purpose of the
    // table, so the label cannot be mapped back to a status.
    static const QHash<QString, QString> keys{{QStringLiteral("queued"), QStringLiteral("statusQueued")},
                                              {QStringLiteral("running"), QStringLiteral("statusRunning")},
                                              {QStringLiteral("waiting_retry"), QStringLiteral("statusWaitingRetry")},
                                              {QStringLiteral("succeeded"), QStringLiteral("statusSucceeded")},
                                              {QStringLiteral("failed"), QStringLiteral("statusFailed")},
                                              {QStringLiteral("skipped"), QStringLiteral("statusSkipped")},
                                              {QStringLiteral("cancelled"), QStringLiteral("statusCancelled")},
                                              {QStringLiteral("partially_failed"), QStringLiteral("statusIssues")},
                                              {QStringLiteral("completed_with_issues"), QStringLiteral("statusIssues")}};
    return automation::workspaceText(texts, keys.value(status, QStringLiteral("statusInvalid")));
}

void AutomationScheduleActivityState::setLoading(bool loading)
{
    if (m_loading != loading) {
        m_loading = loading;
        emit loadingChanged();
    }
}

void AutomationScheduleActivityState::setFailed(bool failed)
{
    if (m_failed != failed) {
        m_failed = failed;
        emit failedChanged();
    }
}

QCoro::Task<void> AutomationScheduleActivityState::load()
{
    QPointer<AutomationScheduleActivityState> self(this);
    // Numbers this load. If a refresh takes 1 and the reload after a cancel takes 2, the answer to
    // 1 is dropped below even when it arrives last.
    const quint64 generation = ++m_generation;
    setLoading(true);
    setFailed(false);
    QList<AutomationScheduledFireSummary> fires;
    bool ok = true;
    try {
        auto loading = m_load();
        fires = co_await loading;
    } catch (const std::exception &e) {
        qCWarning(lcScheduleActivity).noquote() << "Reading the scheduled activity failed:" << e.what();
        // The rows are still rebuilt after a failure: fires is empty then, so the model is cleared
        // and no old list stays beside the failed flag.
        ok = false;
    }
    // The object may be gone after the await, so self is tested before its member is read. An
    // outdated load leaves the loading flag alone too, because the newer load will clear it.
    if (!self || generation != self->m_generation)
        co_return;
    const AppLocalizations &t = *self->m_texts;
    QList<AutomationFireRow> rows;
    for (const AutomationScheduledFireSummary &f : std::as_const(fires)) {
        AutomationFireRow row;
        row.id = f.id;
        // Milliseconds since the epoch become local time: 1500 reads "1970-01-01 00:00:01.500"
        // where local time is UTC.
        row.title = f.label + QStringLiteral(" · ")
                    + QDateTime::fromMSecsSinceEpoch(f.scheduledAtMillis).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // The order here is the order on screen. Zero counts are kept, so each row has the same
        // seven lines.
        const QList<std::pair<const char *, qint64>> counts{{"fireSelected", qint64(f.selectedCount)},
                                                            {"fireSucceeded", qint64(f.succeededCount)},
                                                            {"fireFailed", qint64(f.failedCount)},
                                                            {"fireSkipped", qint64(f.skippedCount)},
                                                            {"fireCancelled", qint64(f.cancelledCount)},
                                                            {"fireWaitingRetry", qint64(f.waitingRetryCount)},
                                                            {"fireAttempts", qint64(f.attempts)}};
        for (const auto &[key, n] : counts)
            row.counts.append(automation::workspaceText(t, QLatin1String(key)) + QStringLiteral(": ") + QString::number(n));
        row.statusLabel = statusLabel(t, f.status);
        // A firing waiting for a retry counts as active along with queued and running ones; the
        // other statuses, unknown ones included, do not.
        row.active = f.status == QLatin1String("queued") || f.status == QLatin1String("running") || f.status == QLatin1String("waiting_retry");
        rows.append(std::move(row));
    }
    self->m_fires->setItems(rows);
    // The failed flag is set before loading ends, so a listener to loadingChanged already reads
    // the right outcome.
    self->setFailed(!ok);
    self->setLoading(false);
}

QCoro::Task<void> AutomationScheduleActivityState::cancel(QString fireId)
{
    QPointer<AutomationScheduleActivityState> self(this);
    try {
        // fireId is a by-value parameter, so the coroutine holds its own copy while the call is
        // pending.
        auto cancelling = api::cancelAutomationScheduledFire(fireId);
        co_await cancelling;
    } catch (const std::exception &e) {
        qCWarning(lcScheduleActivity).noquote() << "Cancelling a firing failed:" << e.what();
        co_return;
    }
    if (!self)
        co_return;
    auto reloading = self->load();
    co_await reloading;
    // load() catches the engine's exceptions itself, so the health is refreshed after a successful
    // cancel even if the reload failed. Both pointers are tested again because the reload
    // suspended.
    if (self && self->m_scope)
        AutomationHealthRevision::of(*self->m_scope).refresh();
}

QCoro::Task<void> automation::showScheduledActivity(MenuContext context)
{
    if (!context.dialogs || !context.scope || !context.texts)
        co_return;
    auto *state = new AutomationScheduleActivityState(context.scope, lookupAppLocalizations(QLocale(context.texts().localeName())));
    QPointer<AutomationScheduleActivityState> guard(state);
    // A QCoro task starts running at once, so the read is already under way when the dialog opens.
    state->refresh();
    QVariantMap properties;
    properties.insert(QStringLiteral("state"), QVariant::fromValue(state));
    auto shown = context.dialogs->show(QStringLiteral("Quonta.AutomationWorkspace"), QStringLiteral("AutomationScheduleActivity"), properties);
    co_await shown;
    // The state has no parent, so it is released here once the dialog has closed; the guard covers
    // its being deleted earlier.
    if (guard)
        guard->deleteLater();
}
