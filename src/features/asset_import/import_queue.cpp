/*
 * Runs file and folder imports, relinks and imports reported from outside as jobs in one list,
 * which is replaced and announced when it changes. A run starts as soon as its job is appended,
 * reads the engine's stream one event at a time and writes to its job by id, so updates for a
 * removed job have no effect. Duplicate questions from a stream and from outside meet in
 * settleDuplicate, which asks, checks that the library is still the same and carries out the
 * answer. Runs can outlast the notifier, so they check a QPointer after waiting on the stream.
 * Ended jobs without file problems leave after a delay.
 */
#include "import_queue.h"

#include "core/utils/user_errors.h"

#include "api/assets/write.h"
#include "api/folder_scan.h"
#include "api/folders.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/services/asset_actions.h"
#include "core/utils/app_exception.h"
#include "import_log.h"
#include "localization/localization.h"
#include "bridge/wire_codec.h"
#include "engine_codec.h"
#include "stream_items.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcImport, "quonta.import")

namespace {

const QString kWaitingForResolution = QStringLiteral("Duplicate detected. Waiting for resolution...");

// The job was removed (cleared, or the library switched) while its run went on.
class JobGone : public std::runtime_error {
public:
    JobGone() : std::runtime_error("The import job is no longer in the queue") {}
};

// A failure whose text is already what the job shows.
class ShownFailure : public std::runtime_error {
public:
    // The base class is initialised before the member, so the text is converted for what() before
    // it is moved away. The QString copy lets settleDuplicate show the message as it stands,
    // without the general wording put around other errors.
    explicit ShownFailure(QString text) : std::runtime_error(text.toStdString()), text(std::move(text)) {}
    QString text;
};

// Texts of a list, trimmed, empty ones dropped.
QStringList trimmedTexts(const QList<QString> &texts)
{
    QStringList out;
    for (const QString &text : texts)
        if (const QString trimmed = text.trimmed(); !trimmed.isEmpty())
            out.append(trimmed);
    return out;
}

} // namespace

// What one run gathers beside its job. It lives in the frame of _processJob, which waits for each
// event's handling, so the reference and pointer handed to the handlers stay valid as long as that
// run does.
struct ImportQueueNotifier::RunState {
    int imported = 0;
    QList<FileProblem> failed;
    // Holds the last failed duplicate action; a later failure in the same run replaces an earlier
    // one.
    std::optional<QString> actionError;
};

// Binds the calls to the engine's API. relinkAssetStream is not set here: the constructor fills it
// in when it is empty, so a caller's own set of calls may leave it out as well.
ImportQueueNotifier::EngineCalls ImportQueueNotifier::EngineCalls::real()
{
    EngineCalls calls;
    calls.importAssetsStream = [](api::ImportAssetsStreamArgs args) { return api::importAssetsStream(std::move(args)); };
    calls.permanentlyDeleteAssets = [](QList<QString> ids) { return api::permanentlyDeleteAssets(std::move(ids)); };
    calls.addAssetToFolder = [](QString assetId, QString folderId) {
        return api::addAssetToFolder({.assetId = std::move(assetId), .folderId = std::move(folderId)});
    };
    calls.cancelCurrentImport = [] { return api::cancelCurrentImport(); };
    calls.scanFolderForAssets = [](QString path) { return api::scanFolderForAssets(std::move(path)); };
    return calls;
}

// Fills in only those dependencies the caller left empty, so a caller can replace them one by one.
// The defaults reach the scope through a QPointer and answer with a neutral value once it is gone:
// no password, epoch 0, an empty path.
ImportQueueNotifier::ImportQueueNotifier(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    QPointer<AppScope> scope(m_deps.scope);
    if (!m_deps.folderPassword)
        m_deps.folderPassword = [scope](const QString &folderId) -> std::optional<QString> {
            if (!scope || !scope->library())
                return std::nullopt;
            return FoldersScope::of(*scope).folderUnlockStateProvider()->passwordFor(folderId);
        };
    if (!m_deps.libraryEpoch)
        m_deps.libraryEpoch = [scope]() -> quint64 { return scope ? scope->libraryEpoch() : 0; };
    if (!m_deps.libraryPath)
        m_deps.libraryPath = [scope] { return scope ? scope->libraryPath() : QString(); };
    // The notifier is the timer's context object, so a callback still pending when it is destroyed
    // is not run.
    if (!m_deps.later)
        m_deps.later = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
    if (!m_deps.engine.relinkAssetStream)
        m_deps.engine.relinkAssetStream = [](api::RelinkAssetStreamArgs args) { return api::relinkAssetStream(std::move(args)); };
    // This lambda is a coroutine whose capture lives in the stored function, not in the
    // coroutine's frame. It therefore reads `scope` only before its await.
    if (!m_deps.refreshAsset)
        m_deps.refreshAsset = [scope](QString assetId) -> QCoro::Task<void> {
            if (!scope)
                co_return;
            auto refreshing = AssetActions::refreshAsset(*scope, std::move(assetId), true);
            co_await refreshing;
        };
    if (!m_deps.network)
        m_deps.network = new QNetworkAccessManager(this);
}

// A relink is shown as an ordinary job with its source, path or URL, as the only file. The
// returned task is dropped; the run goes on by itself and reports through the job.
void ImportQueueNotifier::queueRelink(QString assetId, QString source, bool isUrl)
{
    ImportJob job;
    job.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.filePaths = {source};
    job.mode = ImportMode::managed;
    job.status = ImportJobStatus::queued;
    append(job);
    _processRelinkJob(job, std::move(assetId), std::move(source), isUrl);
}

// Downloads the source first if it is a URL, then lets the engine relink the asset to the
// resulting file. Returns the job as it ended, or nothing when the notifier is destroyed or the
// job has left the queue. Parameters are taken by value because the caller does not wait for the
// run.
QCoro::Task<std::optional<ImportJob>> ImportQueueNotifier::_processRelinkJob(ImportJob job, QString assetId, QString source, bool isUrl)
{
    QPointer<ImportQueueNotifier> self(this);
    const QString id = job.id;
    updateJob(id, [](const ImportJob &j) { return j.withStatus(ImportJobStatus::running); });
    try {
        QString newPath = source;
        if (isUrl) {
            auto progress = [self, id](qint64 received, qint64 total) {
                // A download of unknown size reports no usable total, so the bar stays where it is
                // instead of dividing by zero.
                if (!self || total <= 0)
                    return;
                self->updateJob(id, [&](const ImportJob &j) {
                    // The download fills the first half of the bar: 3 MB of 4 MB give 0.75 * 0.5 =
                    // 0.375.
                    return j.withProgress(double(received) / double(total) * 0.5).withCurrentFile(QStringLiteral("Downloading file..."));
                });
            };
            auto fetching = RelinkDownload::fetch(m_deps.network, QUrl(source), RelinkDownload::stagingFolder(m_deps.libraryPath()),
                                                  progress, [self]() -> const AppLocalizations & {
                                                      return self ? self->texts() : Localization::textsFor(nullptr);
                                                  },
                                                  m_deps.downloadOptions);
            newPath = co_await fetching;
            if (!self)
                co_return std::nullopt;
        }
        api::RelinkAssetStreamArgs args;
        args.assetId = assetId;
        args.newFilePath = newPath;
        StreamItems items(m_deps.engine.relinkAssetStream(std::move(args)));
        for (;;) {
            auto next = items.next();
            const std::optional<QByteArray> encoded = co_await next;
            if (!self)
                co_return std::nullopt;
            if (!encoded)
                break;
            // An event that cannot be decoded is logged and skipped, so it does not end the
            // relink.
            try {
                decodeWhole<ImportStreamItem>(*encoded).visit(
                    [&](const ImportStreamItem_ImportProgress &e) {
                        // After a download the engine's share is the second half: its 0.4 becomes
                        // 0.5 + 0.2 = 0.7. For a local file it has the whole bar.
                        const double p = isUrl ? 0.5 + e.progress * 0.5 : e.progress;
                        const QString current = e.message.isEmpty() ? QStringLiteral("Processing...") : e.message;
                        updateJob(id, [&](const ImportJob &j) { return j.withProgress(p).withCurrentFile(current); });
                    },
                    [&](const ImportStreamItem_AssetImported &) {
                        updateJob(id, [](const ImportJob &j) { return j.withCompletedCount(j.completedCount + 1); });
                    },
                    [](const auto &) {});
            } catch (const std::exception &e) {
                qCWarning(lcImport).noquote() << "Error decoding Relink Event: " + errorText(e);
            }
        }
        updateJob(id, [](const ImportJob &j) { return j.withStatus(ImportJobStatus::completed).withProgress(1.0); });
        // Copied before the refresh is awaited, because the cleanup may take the job out of the
        // list in the meantime.
        const std::optional<ImportJob> ended = this->job(id);
        _scheduleJobCleanup(id);
        auto refreshing = m_deps.refreshAsset(assetId);
        // The success path touches no member after this await, so it needs no further look at
        // `self`; the catch below makes its own.
        co_await refreshing;
        co_return ended;
    } catch (const std::exception &e) {
        if (!self)
            co_return std::nullopt;
        const QString error = errorText(e);
        qCWarning(lcImport).noquote() << "Error during relink flow: " + error;
        updateJob(id, [&](const ImportJob &j) { return j.withStatus(ImportJobStatus::failed).withError(error); });
        const std::optional<ImportJob> ended = this->job(id);
        _scheduleJobCleanup(id);
        co_return ended;
    }
}

const AppLocalizations &ImportQueueNotifier::texts() const
{
    return m_deps.texts ? m_deps.texts() : Localization::textsFor(this);
}

// Hands out a copy, so callers can keep it across an await while the list is replaced.
std::optional<ImportJob> ImportQueueNotifier::job(const QString &id) const
{
    for (const ImportJob &j : m_jobs)
        if (j.id == id)
            return j;
    return std::nullopt;
}

// The list is changed only here, as a whole. Comparing first means an update that alters nothing
// sends no signal, and the new list is in place before the signal goes out, so listeners read the
// new state.
void ImportQueueNotifier::publish(QList<ImportJob> jobs)
{
    if (jobs == m_jobs)
        return;
    m_jobs = std::move(jobs);
    emit stateChanged();
}

void ImportQueueNotifier::append(const ImportJob &job)
{
    QList<ImportJob> jobs = m_jobs;
    jobs.append(job);
    publish(std::move(jobs));
}

// With an unknown id the copy stays equal to the current list and publish does nothing. This is
// what lets a late event arrive for a cleared job without bringing it back.
void ImportQueueNotifier::updateJob(const QString &id, const std::function<ImportJob(const ImportJob &)> &change)
{
    QList<ImportJob> jobs = m_jobs;
    for (ImportJob &j : jobs)
        if (j.id == id)
            j = change(j);
    publish(std::move(jobs));
}

// Returns the new job's id, or nothing when there is neither a file to import nor a skipped one to
// report. The import itself is not awaited; its outcome is read from the job.
std::optional<QString> ImportQueueNotifier::queueFiles(QStringList filePaths, ImportMode mode, std::optional<QString> folderId,
                                                       bool allowDuplicate, QList<FileProblem> skipped)
{
    if (filePaths.isEmpty() && skipped.isEmpty())
        return std::nullopt;
    ImportJob job = ImportJob::create(std::move(filePaths), mode, std::move(folderId), allowDuplicate);
    job.problems.skipped = std::move(skipped);
    // A folder holding only files that were left out never reaches the engine. It becomes a
    // completed job with the summary as its text, and since it has problems it stays in the list
    // until the queue is cleared.
    if (job.filePaths.isEmpty()) {
        job.status = ImportJobStatus::completed;
        job.progress = 1.0;
        job.error = fileProblemsSummary(texts(), texts().importFilesDone(0, {{QStringLiteral("total"), QStringLiteral("0")}}), job.problems);
        append(job);
        return job.id;
    }
    append(job);
    // The coroutine runs at once up to its first real wait, so the job has already left the queued
    // status when the id is returned.
    _processJob(job);
    return job.id;
}

// Takes the paths in order. A folder is awaited only until it is scanned and queued, not until it
// is imported, and files are not awaited at all, so the imports of several paths can overlap.
QCoro::Task<void> ImportQueueNotifier::queueImports(QStringList paths, std::optional<QString> folderId, ImportMode mode)
{
    QPointer<ImportQueueNotifier> self(this);
    for (const QString &path : paths) {
        if (!self)
            co_return;
        if (QFileInfo(path).isDir()) {
            auto folder = queueFolder(path, mode, folderId);
            co_await folder;
        } else {
            queueFiles({path}, mode, folderId);
        }
    }
}

// Turns a folder into one job, its unsupported files carried along as skipped. A scan that fails
// is logged and queues nothing, and queueImports goes on with the next path.
QCoro::Task<void> ImportQueueNotifier::queueFolder(QString folderPath, ImportMode mode, std::optional<QString> folderId)
{
    QPointer<ImportQueueNotifier> self(this);
    FolderScan scan;
    try {
        auto scanning = m_deps.engine.scanFolderForAssets(folderPath);
        scan = co_await scanning;
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "ImportQueue: Error scanning folder " + folderPath + ": " + errorText(e);
        co_return;
    }
    if (!self)
        co_return;
    if (scan.files.isEmpty())
        qCInfo(lcImport).noquote() << "ImportQueue: No supported assets found in " + folderPath;
    queueFiles(scan.files, mode, folderId, false, scan.skipped);
}

void ImportQueueNotifier::clearAll()
{
    if (m_deps.engine.cancelCurrentImport) {
        // Not awaited: the queue empties now whatever the engine answers.
        [](std::function<QCoro::Task<void>()> cancel) -> QCoro::Task<void> {
            // The call arrives as a parameter and so lives in the coroutine's frame. A capture
            // would belong to the temporary lambda, which is gone once this first suspends.
            try {
                auto call = cancel();
                co_await call;
            } catch (const std::exception &e) {
                qCWarning(lcImport).noquote() << "Cancelling the running imports failed:" << errorText(e);
            }
        }(m_deps.engine.cancelCurrentImport);
    }
    // Runs still reading their streams find their job missing: _processJob then ends through
    // JobGone, and a pending replacement deletes nothing.
    publish({});
}

// Empties the list like clearAll but sends the engine no cancel. An answer to a question still
// open is dropped by the epoch check in settleDuplicate.
void ImportQueueNotifier::resetForLibrarySwitch()
{
    publish({});
}

// Must be called after the job's final update, since it looks at the problems the job holds now. A
// job with a file list stays so that the user can open it; one that failed as a whole, with only
// an error text, leaves after the delay like a completed one.
void ImportQueueNotifier::_scheduleJobCleanup(const QString &jobId)
{
    if (const std::optional<ImportJob> ended = job(jobId); ended && !ended->problems.isEmpty())
        return;
    QPointer<ImportQueueNotifier> self(this);
    m_deps.later(kCleanupDelayMs, [self, jobId] {
        if (!self)
            return;
        QList<ImportJob> jobs = self->m_jobs;
        // Removing by id does nothing if the job was cleared before the delay ran out.
        jobs.removeIf([&](const ImportJob &j) { return j.id == jobId; });
        self->publish(std::move(jobs));
    });
}

// Drives one import from start to end. Each event is handled completely before the next is read,
// so a duplicate question holds back the rest of this job's stream, though not other jobs. Returns
// the ended job, or nothing when the job or the notifier went away; replaceAfterImport depends on
// that difference.
QCoro::Task<std::optional<ImportJob>> ImportQueueNotifier::_processJob(ImportJob job)
{
    QPointer<ImportQueueNotifier> self(this);
    const QString id = job.id;
    updateJob(id, [](const ImportJob &j) { return j.withStatus(ImportJobStatus::running); });
    RunState run;
    try {
        std::optional<QString> password;
        // Asked for when the run starts, so it is the password known at that moment; a folder with
        // none yields an empty optional.
        if (job.folderId)
            password = m_deps.folderPassword(*job.folderId);
        api::ImportAssetsStreamArgs args;
        args.allowDuplicates = job.allowDuplicate;
        args.filePaths = job.filePaths;
        args.folderId = job.folderId;
        args.folderPassword = password;
        args.mode = job.mode;
        StreamItems items(m_deps.engine.importAssetsStream(std::move(args)));
        for (;;) {
            auto next = items.next();
            const std::optional<QByteArray> encoded = co_await next;
            if (!self)
                co_return std::nullopt;
            if (!encoded)
                break;
            // A failure in handling one event, such as a duplicate question without its file, is
            // logged and the stream is read on. Only errors from outside this block fail the whole
            // job.
            try {
                auto handling = handleEvent(job, decodeWhole<ImportStreamItem>(*encoded), run);
                co_await handling;
            } catch (const std::exception &e) {
                qCWarning(lcImport).noquote() << "Error processing import event: " + errorText(e);
            }
            if (!self)
                co_return std::nullopt;
        }
        // The stream can also end because the queue was cleared. Without this check the next lines
        // would read the problems of a job that no longer exists.
        if (!this->job(id))
            throw JobGone();
        // Files the engine could not read and answers that could not be carried out make the
        // job fail, so that nothing vanishes behind a completed job; the summary says how much
        // came in, and the job keeps each file with its reason.
        FileProblems problems = this->job(id)->problems;
        // The skipped files were put on the job when it was queued; only the failed ones come from
        // this run.
        problems.failed = run.failed;
        std::optional<QString> failure;
        // With 5 files, 3 imported and 2 refused, the text says 3 of 5 and sums up the two. A
        // failed duplicate action is appended to it, or stands alone when no file had a problem.
        if (!problems.isEmpty())
            failure = fileProblemsSummary(texts(), texts().importFilesDone(run.imported, {{QStringLiteral("total"), QString::number(job.filePaths.size())}}),
                                          problems);
        if (run.actionError)
            failure = failure ? *failure + QStringLiteral(" · ") + *run.actionError : *run.actionError;
        // Files that were merely skipped leave the job completed, but it still carries the summary
        // as its error text, which the strip shows as the detail.
        const bool failed = !problems.failed.isEmpty() || run.actionError;
        updateJob(id, [&](const ImportJob &j) {
            const ImportJob ended = j.withStatus(failed ? ImportJobStatus::failed : ImportJobStatus::completed).withProgress(1.0).withProblems(problems);
            return failure ? ended.withError(failure) : ended;
        });
        // Read back after the update so that the caller gets the final status and count, not the
        // job as it was queued.
        const std::optional<ImportJob> ended = this->job(id);
        _scheduleJobCleanup(id);
        co_return ended;
    } catch (const JobGone &) {
        qCDebug(lcImport) << "An import job ended after it left the queue";
    } catch (const std::exception &e) {
        if (self) {
            // A refusal of the whole run (a locked folder, a full disk) in the user's words.
            const QString error = userErrorMessage(texts(), e, "An import stream failed");
            updateJob(id, [&](const ImportJob &j) { return j.withStatus(ImportJobStatus::failed).withError(error); });
            const std::optional<ImportJob> ended = this->job(id);
            _scheduleJobCleanup(id);
            co_return ended;
        }
    }
    co_return std::nullopt;
}

// Applies one event to the job and to the run's tallies. `job` is the copy made at the start, so
// only its fixed parts, such as id, mode and folder, may be relied on here; counts are read from
// the live job inside updateJob.
QCoro::Task<void> ImportQueueNotifier::handleEvent(const ImportJob &job, ImportStreamItem item, RunState &run)
{
    if (const auto *progress = item.as<ImportStreamItem_ImportProgress>()) {
        updateJob(job.id, [&](const ImportJob &j) { return j.withProgress(progress->progress).withCurrentFile(progress->message); });
    } else if (item.is<ImportStreamItem_AssetImported>()) {
        ++run.imported;
        updateJob(job.id, [](const ImportJob &j) { return j.withCompletedCount(j.completedCount + 1); });
    } else if (const auto *failed = item.as<ImportStreamItem_ImportError>()) {
        // The engine's words go to the log; the user reads the reason its code gives.
        qCInfo(lcImport).noquote() << "A file could not be imported:" << failed->message;
        run.failed.append({failed->file_path, failed->code});
    } else if (const auto *duplicate = item.as<ImportStreamItem_DuplicateDetected>()) {
        auto resolving = resolveDuplicate(job, *duplicate, &run);
        co_await resolving;
    }
}

QCoro::Task<void> ImportQueueNotifier::resolveDuplicate(ImportJob job, ImportStreamItem_DuplicateDetected event, RunState *run)
{
    // A question that cannot be answered (no file to keep) is never asked nor counted.
    if (event.new_file_path.isEmpty() || event.file_hash.isEmpty())
        throw std::runtime_error("A duplicate question without the new file");
    DuplicateResolver resolver;
    resolver.existingAssetId = event.existing_asset_id;
    resolver.newFilePath = event.new_file_path;
    resolver.fileHash = event.file_hash;
    for (const DuplicateCandidate &c : event.duplicate_candidates)
        resolver.candidates.append(DuplicateMatchCandidate::of(c));
    // Blank entries are dropped here, so the question lists only folders and tags with a text.
    resolver.requestedFolderIds = trimmedTexts(event.requested_folder_ids);
    resolver.requestedTagNames = trimmedTexts(event.requested_tag_names);

    qCInfo(lcImport) << "DUPLICATE DETECTED! Starting resolution flow...";
    // Raising the pending count is what makes the strip show that it waits for an answer; it must
    // be lowered again once the question is settled.
    updateJob(job.id, [](const ImportJob &j) {
        return j.withPendingDuplicates(j.pendingDuplicates + 1).withCurrentFile(kWaitingForResolution);
    });
    auto settling = settleDuplicate(resolver, [this, job, resolver](const DuplicateResolutionResult &answer) {
        return carryOut(job, resolver, answer);
    });
    const Settled settled = co_await settling;
    // The notifier is gone, and `this` may no longer be used, not even to lower the count.
    if (!settled.alive)
        co_return;
    const std::optional<QString> failure = settled.failure;
    // The question is answered either way; a failed action shows on the job instead of
    // keeping it waiting.
    if (failure)
        run->actionError = failure;
    // The job may have been cleared while the question was open, in which case this changes
    // nothing. The floor of zero keeps the count from going negative.
    updateJob(job.id, [&](const ImportJob &j) {
        const ImportJob answered = j.withPendingDuplicates(std::max(0, j.pendingDuplicates - 1));
        return failure ? answered.withError(failure) : answered;
    });
}

// Carries out the answer for a file from the queue, keeping the mode and folder of the job it came
// from. Errors are not caught here; settleDuplicate turns them into the text shown on the job.
QCoro::Task<void> ImportQueueNotifier::carryOut(ImportJob job, DuplicateResolver resolver, DuplicateResolutionResult answer)
{
    switch (answer.resolution) {
    case DuplicateResolution::keepBoth:
        // The file goes in as a job of its own, with duplicates allowed because the user has just
        // accepted this one.
        queueFiles({resolver.newFilePath}, job.mode, job.folderId, true);
        break;
    case DuplicateResolution::replaceExisting: {
        auto replacing = replaceAfterImport(resolver.newFilePath, job.mode, job.folderId, answer.selectedAssetId);
        co_await replacing;
        break;
    }
    case DuplicateResolution::useExisting:
        // The new file is not imported. With mergeTags set, the chosen asset is added to the
        // folder the import was aimed at; without a target folder there is nothing to do.
        if (answer.mergeTags && job.folderId) {
            auto adding = m_deps.engine.addAssetToFolder(answer.selectedAssetId, *job.folderId);
            co_await adding;
        }
        break;
    case DuplicateResolution::cancel:
        break;
    }
}

// Imports the new file as a separate job, waits for its end and only then deletes the replaced
// asset. Throws ShownFailure when the import brought nothing in, which leaves the original in
// place.
QCoro::Task<void> ImportQueueNotifier::replaceAfterImport(QString newFilePath, ImportMode mode, std::optional<QString> folderId,
                                                         QString replacedAssetId)
{
    // The existing asset goes only once the new file is in the library: a replacement that
    // fails keeps the original.
    QPointer<ImportQueueNotifier> self(this);
    qCInfo(lcImport) << "DEBUG: Replacing existing asset...";
    const ImportJob replacement = ImportJob::create({newFilePath}, mode, std::move(folderId), true);
    append(replacement);
    auto run = _processJob(replacement);
    const std::optional<ImportJob> ended = co_await run;
    if (!self || !ended)
        co_return; // cleared meanwhile: nothing is deleted
    // The status alone is not enough: a stream that ends without an imported asset and without an
    // error gives a completed job with a count of 0.
    if (ended->status != ImportJobStatus::completed || ended->completedCount == 0)
        throw ShownFailure(fillMessage(texts().importReplaceKeptOriginal(), {{QStringLiteral("error"), ended->error.value_or(QString())}}));
    // Without a chosen asset the new file simply stays beside what is there.
    if (!replacedAssetId.isEmpty()) {
        auto deletion = m_deps.engine.permanentlyDeleteAssets(QList<QString>{replacedAssetId});
        co_await deletion;
    }
}

// Follows an import that runs outside this queue through a single job with a fixed id. The first
// report creates it, later ones update it, and "done" or "error" ends it.
void ImportQueueNotifier::handleExternalProgress(const QString &state, const QString &message, double progress)
{
    const bool ending = state == QLatin1String("done") || state == QLatin1String("error");
    const std::optional<ImportJob> current = job(kExternalJobId);
    // A late "done" or "error" for a job that is missing or already ended must not open a new one.
    if (!current || current->isEnded()) {
        if (ending)
            return;
        // A new outside import has begun.
        ImportJob fresh;
        fresh.id = kExternalJobId;
        fresh.filePaths = {QStringLiteral("Browser Import")};
        fresh.status = ImportJobStatus::running;
        fresh.progress = progress;
        fresh.currentFile = message;
        QList<ImportJob> jobs = m_jobs;
        // The ended job has the same id, so it has to go first; otherwise later updates by id
        // would change both.
        jobs.removeIf([](const ImportJob &j) { return j.id == kExternalJobId; });
        jobs.append(fresh);
        publish(std::move(jobs));
        return;
    }
    if (ending) {
        // The bar goes to 1.0 on an error too; the status tells the two apart.
        const ImportJobStatus status = state == QLatin1String("done") ? ImportJobStatus::completed : ImportJobStatus::failed;
        updateJob(kExternalJobId, [&](const ImportJob &j) { return j.withStatus(status).withProgress(1.0).withCurrentFile(message); });
        _scheduleJobCleanup(kExternalJobId);
    } else if (state == QLatin1String("duplicate")) {
        updateJob(kExternalJobId, [](const ImportJob &j) { return j.withProgress(1.0).withCurrentFile(kWaitingForResolution); });
    } else {
        updateJob(kExternalJobId, [&](const ImportJob &j) { return j.withProgress(progress).withCurrentFile(message); });
    }
}

// Shows the question on the external job, creating that job when no progress report came first,
// and leaves the answer to a coroutine that is not awaited. Several questions can be open on the
// one job, which is why the pending count matters here.
void ImportQueueNotifier::handleExternalDuplicate(QList<DuplicateMatchCandidate> candidates, QString existingAssetId,
                                                  QString fileHash, QString newFilePath, QStringList requestedFolderIds,
                                                  QStringList requestedTagNames)
{
    qCInfo(lcImport).noquote() << "EXTERNAL DUPLICATE DETECTED: " + newFilePath;
    if (!job(kExternalJobId)) {
        ImportJob fresh;
        fresh.id = kExternalJobId;
        fresh.filePaths = {newFilePath};
        fresh.status = ImportJobStatus::running;
        fresh.pendingDuplicates = 1;
        fresh.progress = 1.0;
        fresh.currentFile = QStringLiteral("Duplicate detected");
        append(fresh);
    } else {
        updateJob(kExternalJobId, [](const ImportJob &j) { return j.withPendingDuplicates(j.pendingDuplicates + 1); });
    }
    DuplicateResolver resolver;
    resolver.existingAssetId = std::move(existingAssetId);
    resolver.newFilePath = std::move(newFilePath);
    resolver.fileHash = std::move(fileHash);
    resolver.candidates = std::move(candidates);
    resolver.requestedFolderIds = std::move(requestedFolderIds);
    resolver.requestedTagNames = std::move(requestedTagNames);
    answerExternalDuplicate(std::move(resolver));
}

// Settles one outside question and ends the external job when the last one is answered. With two
// pending, the first answer lowers the count to 1 and the job runs on; the second lowers it to 0
// and ends it.
QCoro::Task<void> ImportQueueNotifier::answerExternalDuplicate(DuplicateResolver resolver)
{
    auto settling = settleDuplicate(resolver, [this, resolver](const DuplicateResolutionResult &answer) {
        return carryOutExternal(resolver, answer);
    });
    const Settled settled = co_await settling;
    if (!settled.alive)
        co_return;
    const std::optional<QString> failure = settled.failure;
    // Every answer counts, a failed one too: the job ends and shows why.
    bool ended = false;
    updateJob(kExternalJobId, [&](const ImportJob &j) {
        ImportJob answered = j.withPendingDuplicates(std::max(0, j.pendingDuplicates - 1));
        if (failure)
            answered = answered.withError(failure);
        // Tests the count before this answer is taken off. A job already ended by a progress
        // report keeps its status and gets no second cleanup from here.
        if (j.pendingDuplicates <= 1 && !j.isEnded()) {
            // Looks at the job's error, not only at this answer's, so a failure from an earlier
            // question still makes the job end as failed.
            answered = answered.withStatus(answered.error ? ImportJobStatus::failed : ImportJobStatus::completed);
            ended = true;
        }
        return answered;
    });
    if (ended)
        _scheduleJobCleanup(kExternalJobId);
}

void ImportQueueNotifier::deleteStagedCopy(const QString &path) const
{
    // The event names the file; only the engine's own staging copies may go, never a file of
    // the user's that an event happens to name.
    const QString library = m_deps.libraryPath();
    // Canonical paths have links and ".." resolved, so both sides are compared as real locations.
    // The path is empty when the folder or file does not exist, and then nothing is deleted.
    const QString staging = library.isEmpty() ? QString()
                                              : QFileInfo(QDir(library).filePath(QStringLiteral("cache/incoming"))).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // The added slash makes the match end at a folder boundary: a file in "cache/incoming-old"
    // does not count as lying in "cache/incoming".
    if (staging.isEmpty() || file.isEmpty() || !file.startsWith(staging + QLatin1Char('/'))) {
        qCInfo(lcImport).noquote() << "Kept external file outside the staging folder: " + path;
        return;
    }
    if (QFile::remove(file))
        qCInfo(lcImport).noquote() << "Deleted temp external file: " + path;
    else
        qCWarning(lcImport).noquote() << "Failed to delete temp external file: " + path;
}

// Asks one duplicate question and runs `action` with the answer. The result says whether the
// notifier is still alive, which callers must check before using their own `this`, and carries the
// failure text if the action threw.
QCoro::Task<ImportQueueNotifier::Settled>
ImportQueueNotifier::settleDuplicate(DuplicateResolver resolver, std::function<QCoro::Task<void>(const DuplicateResolutionResult &)> action)
{
    QPointer<ImportQueueNotifier> self(this);
    // Remembered before the question is shown, since the user may take any time to answer and
    // switch libraries meanwhile.
    const quint64 epoch = m_deps.libraryEpoch();
    DuplicateResolutionResult answer;
    if (m_deps.duplicates) {
        qCDebug(lcImport) << "DEBUG: Setting duplicate resolver state...";
        m_deps.duplicates->publish(resolver);
        qCDebug(lcImport) << "DEBUG: Waiting for user resolution...";
        auto waiting = resolver.completer->result();
        answer = co_await waiting;
        // The notifier was destroyed during the wait: the answer is not carried out and the caller
        // is told to stop.
        if (!self)
            co_return Settled{false, std::nullopt};
        if (m_deps.duplicates)
            m_deps.duplicates->clear();
    }
    qCInfo(lcImport).noquote() << "DEBUG: Resolution received: " + toString(answer.resolution);
    // An answer names an asset of the library it was asked in, so it must not be applied to
    // another. The question still counts as settled without failure, and the caller lowers its
    // pending count.
    if (epoch != m_deps.libraryEpoch()) {
        qCInfo(lcImport) << "The library changed while a duplicate was asked about: its answer is dropped";
        co_return Settled{true, std::nullopt};
    }
    std::optional<QString> failure;
    try {
        // `action` is a parameter and so stays in this coroutine's frame, with everything it
        // captured, until the awaited work is done.
        auto carrying = action(answer);
        co_await carrying;
    } catch (const ShownFailure &e) {
        // This text is already complete, such as the one saying the original was kept, so it skips
        // the general sentence used for other errors.
        failure = e.text;
    } catch (const std::exception &e) {
        failure = fillMessage(texts().importDuplicateActionFailed(), {{QStringLiteral("error"), errorText(e)}});
    }
    if (!self)
        co_return Settled{false, std::nullopt};
    if (failure)
        qCWarning(lcImport).noquote() << "Resolving a duplicate failed: " + *failure;
    co_return Settled{true, failure};
}

// Carries out the answer for a file from outside. Such an import has no job settings to take over,
// so it uses managed mode and no folder.
QCoro::Task<void> ImportQueueNotifier::carryOutExternal(DuplicateResolver resolver, DuplicateResolutionResult answer)
{
    switch (answer.resolution) {
    case DuplicateResolution::keepBoth:
        // The staged file is not deleted for this answer or for a replacement, because the import
        // queued here still has to read it.
        queueFiles({resolver.newFilePath}, ImportMode::managed, std::nullopt, true);
        break;
    case DuplicateResolution::replaceExisting: {
        auto replacing = replaceAfterImport(resolver.newFilePath, ImportMode::managed, std::nullopt, answer.selectedAssetId);
        co_await replacing;
        break;
    }
    case DuplicateResolution::useExisting:
    case DuplicateResolution::cancel:
        // Neither answer imports the new file, so its staged copy has no further use here;
        // deleteStagedCopy leaves files outside the staging folder alone.
        deleteStagedCopy(resolver.newFilePath);
        break;
    }
}
