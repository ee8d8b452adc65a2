/*
 * Keeps started exports alive and tells their finish. Each adopted controller becomes a child and
 * reports through its changed signal to controllerChanged, the one place that runs the finish
 * callbacks, drops clean exports and signals visibility. retry and cancelOrDismiss act on the
 * export that controller() picks. remove only takes an export off the list and emits nothing, so
 * controllerChanged has to run on afterwards to send the signals.
 */
#include "export_activity.h"

#include "localization/app_localizations.h"

#include <QFileInfo>
#include <QTimer>

namespace ExportConversion {

// A partial export counts too, and list order decides: a first output of /out/a/x.png gives
// /out/a. Nothing when no such entry has a path.
std::optional<QString> exportedDirectory(const ExportSnapshot &snapshot)
{
    for (const ExportEntry &e : snapshot.items)
        if ((e.state == QLatin1String("succeeded") || e.state == QLatin1String("partial")) && e.outputPath && !e.outputPath->isEmpty())
            return QFileInfo(*e.outputPath).absolutePath();
    return std::nullopt;
}

QString finishNotice(const AppLocalizations &texts, const ExportSnapshot &snapshot)
{
    QString message = texts.exportFinishNotice()
                          .replace(QLatin1String("{completed}"), QString::number(snapshot.completed()))
                          .replace(QLatin1String("{total}"), QString::number(snapshot.items.size()))
                          .replace(QLatin1String("{succeeded}"), QString::number(snapshot.succeeded()))
                          .replace(QLatin1String("{failed}"), QString::number(snapshot.failed()));
    if (snapshot.cancelRequested)
        message = texts.exportConversionLabel(QStringLiteral("cancelled")) + QStringLiteral(" · ") + message;
    return message;
}

ExportActivity::ExportActivity(QObject *parent)
    : QObject(parent)
{
}

ExportActivity::~ExportActivity()
{
    for (Task &t : m_tasks)
        if (t.controller) {
            t.controller->dispose();
            t.controller->deleteLater();
        }
}

void ExportActivity::adopt(ExportController *controller, Finished onFinished)
{
    if (!controller)
        return;
    controller->setParent(this);
    m_tasks.push_back({controller, std::move(onFinished), false});
    connect(controller, &ExportController::changed, this, &ExportActivity::controllerChanged);
    // Run at once, since an export that had already finished when adopted may send no further
    // change.
    controllerChanged();
}

ExportController *ExportActivity::controller() const
{
    for (const Task &t : m_tasks)
        if (t.controller && (!t.controller->snapshot() || !t.controller->snapshot()->finished) && !t.controller->hasError())
            return t.controller;
    // Can still be null with exports listed, if the oldest controller was destroyed elsewhere.
    return m_tasks.empty() ? nullptr : m_tasks.front().controller.data();
}

void ExportActivity::controllerChanged()
{
    // Over a copy: a finish callback may change the list.
    const std::vector<Task> tasks = m_tasks;
    for (const Task &copy : tasks) {
        ExportController *c = copy.controller;
        // A busy controller may still hold the finished snapshot from before a save retry, so it
        // is passed over until the answer is in.
        if (!c || !c->snapshot() || !c->snapshot()->finished || c->busy())
            continue;
        const ExportSnapshot snapshot = *c->snapshot();
        auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [c](const Task &t) { return t.controller == c; });
        if (it == m_tasks.end())
            continue;
        if (!it->notified) {
            // Set before the callback, so a change signalled from inside it does not tell the same
            // finish twice.
            it->notified = true;
            if (it->onFinished)
                it->onFinished(snapshot);
        }
        // Exports with failures or saves to retry stay listed for the user to act on.
        if (snapshot.failed() == 0 && !snapshot.error && !snapshot.hasRetryableSaves())
            remove(c);
    }
    if (m_wasVisible != isVisible()) {
        m_wasVisible = isVisible();
        emit visibleChanged();
    }
    emit changed();
}

void ExportActivity::remove(ExportController *controller)
{
    auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [controller](const Task &t) { return t.controller == controller; });
    if (it == m_tasks.end())
        return;
    // A null controller matches an entry whose object is gone, so clear() still shrinks the list
    // on each pass and ends.
    m_tasks.erase(it);
    if (!controller)
        return;
    disconnect(controller, nullptr, this, nullptr);
    // Never inside its own notification.
    QPointer<ExportController> later(controller);
    QTimer::singleShot(0, this, [later] {
        if (later) {
            later->dispose();
            later->deleteLater();
        }
    });
}

void ExportActivity::retry()
{
    ExportController *c = controller();
    if (!c || c->busy())
        return;
    if (c->snapshot() && c->snapshot()->hasRetryableSaves()) {
        // Cleared before the retry starts, so the next finished snapshot is told again.
        for (Task &t : m_tasks)
            if (t.controller == c)
                t.notified = false;
        c->retrySaves();
    } else {
        c->retryRead();
    }
}

void ExportActivity::cancelOrDismiss()
{
    ExportController *c = controller();
    if (!c)
        return;
    // After an error the export is only dropped from the list; no cancel is sent for its job.
    if ((c->snapshot() && c->snapshot()->finished) || c->hasError()) {
        remove(c);
        controllerChanged();
    } else {
        c->cancel();
    }
}

void ExportActivity::clear()
{
    while (!m_tasks.empty())
        remove(m_tasks.front().controller);
    controllerChanged();
}

void ExportActivity::libraryPathChanged(const QString &path)
{
    // The first path is only recorded; exports are dropped when a different one follows.
    if (m_libraryPath && *m_libraryPath != path)
        clear();
    m_libraryPath = path;
}

} // namespace ExportConversion
