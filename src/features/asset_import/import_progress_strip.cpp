#include "import_progress_strip.h"

#include "import_queue.h"
#include "localization/app_localizations.h"

ImportQueueStripSource::ImportQueueStripSource(ImportQueueNotifier *queue, QObject *parent)
    : ImportStripSource(parent), m_queue(queue)
{
    connect(queue, &ImportQueueNotifier::stateChanged, this, &ImportStripSource::changed);
}

std::optional<ImportStripState> ImportQueueStripSource::stateOf(const QList<ImportJob> &jobs, const AppLocalizations &texts)
{
    QList<ImportJob> shown;
    for (const ImportJob &job : jobs)
        if (job.status != ImportJobStatus::completed)
            shown.append(job);
    if (shown.isEmpty())
        return std::nullopt;
    const auto first = [&](ImportJobStatus status) -> const ImportJob * {
        for (const ImportJob &job : shown)
            if (job.status == status)
                return &job;
        return nullptr;
    };
    const ImportJob *failedJob = first(ImportJobStatus::failed);
    const ImportJob *running = first(ImportJobStatus::running);
    const ImportJob &active = running ? *running : failedJob ? *failedJob : shown.first();

    ImportStripState s;
    s.visible = true;
    s.failed = failedJob != nullptr;
    s.waiting = active.pendingDuplicates > 0;
    s.title = s.failed ? texts.importStripFailed()
                       : fillMessage(texts.importStripImporting(), {{QStringLiteral("count"), QString::number(shown.size())}});
    if (s.waiting)
        s.detail = texts.importStripWaiting();
    else if (failedJob)
        s.detail = failedJob->error.value_or(QString());
    else
        s.detail = active.currentFile.isEmpty() ? texts.importStripPreparing() : active.currentFile;
    double sum = 0;
    for (const ImportJob &job : shown)
        sum += job.progress;
    s.progress = sum / shown.size();
    s.hasClose = true;
    s.closeIcon = QStringLiteral("close");
    s.closeTooltip = texts.importStripCancel();
    return s;
}

std::optional<ImportStripState> ImportQueueStripSource::state(const AppLocalizations &texts) const
{
    return m_queue ? stateOf(m_queue->state(), texts) : std::nullopt;
}

void ImportQueueStripSource::close()
{
    if (m_queue)
        m_queue->clearAll();
}

ImportProgressStrip::ImportProgressStrip(std::function<const AppLocalizations &()> texts, QObject *parent)
    : QObject(parent), m_texts(std::move(texts))
{
}

void ImportProgressStrip::setSource(Slot slot, ImportStripSource *source)
{
    auto &held = m_sources[size_t(slot)];
    if (held)
        disconnect(held, nullptr, this, nullptr);
    held = source;
    if (source) {
        connect(source, &ImportStripSource::changed, this, &ImportProgressStrip::refresh);
        connect(source, &QObject::destroyed, this, &ImportProgressStrip::refresh, Qt::QueuedConnection);
    }
    refresh();
}

ImportStripSource *ImportProgressStrip::shownSource() const
{
    for (const auto &source : m_sources)
        if (source && source->state(m_texts()))
            return source;
    return nullptr;
}

void ImportProgressStrip::refresh()
{
    ImportStripState next;
    if (ImportStripSource *source = shownSource())
        next = *source->state(m_texts());
    if (next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void ImportProgressStrip::retry()
{
    if (ImportStripSource *source = shownSource(); source && m_state.hasRetry)
        source->retry();
}

void ImportProgressStrip::close()
{
    if (ImportStripSource *source = shownSource(); source && m_state.hasClose && m_state.closeEnabled)
        source->close();
}
