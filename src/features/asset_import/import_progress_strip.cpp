/*
 * Condenses the import queue, and whichever other sources are installed, into the single state the
 * strip draws. A source signals a change, refresh asks the sources in slot order for their state,
 * and the first one that gives a state wins. The result is kept in m_state and announced only when
 * it differs. Button presses go back to the source that is shown at that moment, provided the
 * drawn state offered the button. For the queue, stateOf folds a list of jobs into one title,
 * detail and progress.
 */
#include "import_progress_strip.h"

#include "import_queue.h"
#include "localization/app_localizations.h"

#include <algorithm>

ImportQueueStripSource::ImportQueueStripSource(ImportQueueNotifier *queue, QObject *parent)
    : ImportStripSource(parent), m_queue(queue)
{
    connect(queue, &ImportQueueNotifier::stateChanged, this, &ImportStripSource::changed);
}

std::optional<ImportStripState> ImportQueueStripSource::stateOf(const QList<ImportJob> &jobs, const AppLocalizations &texts)
{
    // A completed job stays in view while it names files it left out.
    QList<ImportJob> shown;
    for (const ImportJob &job : jobs)
        if (job.status != ImportJobStatus::completed || !job.problems.isEmpty())
            shown.append(job);
    if (shown.isEmpty())
        return std::nullopt;
    // Returns a pointer into `shown`, which therefore must not change while these pointers are in
    // use.
    const auto first = [&](ImportJobStatus status) -> const ImportJob * {
        for (const ImportJob &job : shown)
            if (job.status == status)
                return &job;
        return nullptr;
    };
    const ImportJob *failedJob = first(ImportJobStatus::failed);
    const ImportJob *running = first(ImportJobStatus::running);
    const ImportJob *queued = first(ImportJobStatus::queued);
    // A failed job speaks before a completed one, and a completed one is in `shown` only because
    // it has problems.
    const ImportJob *reported = failedJob ? failedJob : first(ImportJobStatus::completed);
    // With one running and one failed job, the running one decides whether the strip waits for an
    // answer, while title and detail still tell of the failure.
    const ImportJob &active = running ? *running : reported ? *reported : shown.first();
    // Several ended jobs with problems (a folder's subfolders) are summed up as one import.
    QList<const ImportJob *> withProblems;
    for (const ImportJob &job : shown)
        if (job.isEnded() && !job.problems.isEmpty())
            withProblems.append(&job);

    ImportStripState s;
    s.visible = true;
    s.failed = failedJob != nullptr;
    s.done = !s.failed && !running && !queued;
    s.waiting = active.pendingDuplicates > 0;
    s.title = s.failed ? texts.importStripFailed()
            : s.done   ? texts.importStripDone()
                       : fillMessage(texts.importStripImporting(),
                                     {{QStringLiteral("count"), QString::number(std::count_if(shown.cbegin(), shown.cend(), [](const ImportJob &job) {
                                           return !job.isEnded();
                                       }))}});
    if (s.waiting) {
        s.detail = texts.importStripWaiting();
    } else if (withProblems.size() > 1) {
        // Two ended jobs with 3 of 5 and 4 of 4 files imported read as 7 of 9, followed by the
        // problems of both.
        int imported = 0, total = 0;
        for (const ImportJob *job : withProblems) {
            imported += job->completedCount;
            total += int(job->filePaths.size());
        }
        s.detail = fileProblemsSummary(texts, texts.importFilesDone(imported, {{QStringLiteral("total"), QString::number(total)}}),
                                       problemsOf(jobs));
    } else if (reported) {
        // For a completed job this is no failure: _processJob stores the summary of left-out files
        // in the same field.
        s.detail = reported->error.value_or(QString());
    } else {
        s.detail = active.currentFile.isEmpty() ? texts.importStripPreparing() : active.currentFile;
    }
    s.hasDetails = !s.waiting && !withProblems.isEmpty();
    s.detailsLabel = texts.fileProblemsDetails();
    double sum = 0;
    for (const ImportJob &job : shown)
        sum += job.progress;
    // A plain mean over the shown jobs, whatever their file counts: 1.0 and 0.5 give 0.75. The
    // early return for an empty list keeps the divisor above zero.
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

FileProblems ImportQueueStripSource::problemsOf(const QList<ImportJob> &jobs)
{
    FileProblems all;
    for (const ImportJob &job : jobs) {
        // A running job's left-out files are held back until it ends, matching the jobs stateOf
        // counts for its details.
        if (!job.isEnded())
            continue;
        all.failed.append(job.problems.failed);
        all.skipped.append(job.problems.skipped);
    }
    return all;
}

FileProblems ImportQueueStripSource::problems() const
{
    return m_queue ? problemsOf(m_queue->state()) : FileProblems{};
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
    // Without this a replaced source would go on triggering refreshes.
    if (held)
        disconnect(held, nullptr, this, nullptr);
    held = source;
    if (source) {
        connect(source, &ImportStripSource::changed, this, &ImportProgressStrip::refresh);
        // Queued, so the refresh runs after the source's destructor has finished; its QPointer is
        // null by then and the next active slot takes over.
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
    // With no active source this default state, which is not visible, is what gets published and
    // hides the strip.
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
    // The source is looked up anew, since the one drawn may have ended or been destroyed since the
    // last refresh.
    if (ImportStripSource *source = shownSource(); source && m_state.hasRetry)
        source->retry();
}

void ImportProgressStrip::showDetails()
{
    if (ImportStripSource *source = shownSource(); source && m_state.hasDetails && m_viewer)
        m_viewer(m_state.detail, source->problems());
}

void ImportProgressStrip::close()
{
    if (ImportStripSource *source = shownSource(); source && m_state.hasClose && m_state.closeEnabled)
        source->close();
}
