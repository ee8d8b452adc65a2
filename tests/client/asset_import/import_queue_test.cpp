// The import queue without a window: the job record, the queue's sequences, how a run reads the
// engine's events and how each duplicate answer turns into engine calls. The engine is scripted.
#include "bridge/wait_for.h"
#include "features/asset_import/import_queue.h"
#include "scripted_engine.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Runs the real ImportQueueNotifier while the test plays the engine. Each import the queue starts
// appears in engine.streams, where the test adds events, an error or the end; other engine calls
// are logged as text in engine.calls, and timers fire only through elapse(). Duplicate questions
// appear in a DuplicateResolverNotifier, and the test answers them through their completer as a
// user would. Most steps are followed by settle(), so that the queue has taken them in before its
// jobs are checked. The metatype declarations let the two enums be data columns.
Q_DECLARE_METATYPE(DuplicateResolution)
Q_DECLARE_METATYPE(ImportJobStatus)

namespace {

// The id is fixed so that two calls give equal jobs; ImportJob::create would give each its own.
// The list of problem files is left empty, which toString shows as "failed: 0, skipped: 0".
ImportJob sampleJob()
{
    ImportJob job;
    job.id = QStringLiteral("j1");
    job.filePaths = {QStringLiteral("/in/a.png"), QStringLiteral("/in/b.png")};
    job.mode = ImportMode::referenced;
    job.folderId = QStringLiteral("f1");
    job.status = ImportJobStatus::failed;
    job.allowDuplicate = true;
    job.completedCount = 2;
    job.pendingDuplicates = 1;
    job.progress = 0.5;
    job.currentFile = QStringLiteral("b.png");
    job.error = QStringLiteral("boom");
    return job;
}

// The values are awkward on purpose: a score with a fraction, a candidate without reasons, and
// folder ids with spaces or no text. duplicateAnswers checks what is left of them in the question.
QByteArray duplicateItem(const QString &newFile)
{
    return items::duplicate("a1", newFile, "h1", {{"a1", 100.7, {"exact_sha256"}}, {"a2", 0, {}}}, {" f1 ", "", "7"});
}

} // namespace

class ImportQueueTest : public QObject {
    Q_OBJECT

private slots:
    void jobRecord()
    {
        const ImportJob job = sampleJob();
        QCOMPARE(job.toString(),
                 QStringLiteral("ImportJob(id: j1, filePaths: [/in/a.png, /in/b.png], mode: ImportMode.referenced, folderId: f1, "
                                "status: ImportJobStatus.failed, allowDuplicate: true, completedCount: 2, pendingDuplicates: 1, "
                                "progress: 0.5, currentFile: b.png, error: boom, failed: 0, skipped: 0)"));
        // Covers the other half of the text: missing optionals read "null", while an empty current
        // file leaves nothing between its commas. The id is overwritten because the generated one
        // could not be written down here.
        ImportJob bare = ImportJob::create({QStringLiteral("/x")}, ImportMode::managed, std::nullopt, false);
        bare.id = QStringLiteral("j2");
        QCOMPARE(bare.toString(),
                 QStringLiteral("ImportJob(id: j2, filePaths: [/x], mode: ImportMode.managed, folderId: null, "
                                "status: ImportJobStatus.queued, allowDuplicate: false, completedCount: 0, pendingDuplicates: 0, "
                                "progress: 0, currentFile: , error: null, failed: 0, skipped: 0)"));

        // Every field takes part in equality, the list element by element and in order.
        const QList<std::pair<const char *, ImportJob>> changed = {
            {"id", [] { auto j = sampleJob(); j.id = "j9"; return j; }()},
            {"paths order", [] { auto j = sampleJob(); std::swap(j.filePaths[0], j.filePaths[1]); return j; }()},
            {"mode", [] { auto j = sampleJob(); j.mode = ImportMode::managed; return j; }()},
            {"folder", [] { auto j = sampleJob(); j.folderId.reset(); return j; }()},
            {"status", sampleJob().withStatus(ImportJobStatus::running)},
            {"allowDuplicate", [] { auto j = sampleJob(); j.allowDuplicate = false; return j; }()},
            {"completedCount", sampleJob().withCompletedCount(3)},
            {"pendingDuplicates", sampleJob().withPendingDuplicates(0)},
            {"progress", sampleJob().withProgress(0.6)},
            {"currentFile", sampleJob().withCurrentFile("c.png")},
            {"error", sampleJob().withError(std::nullopt)},
        };
        // The field's name is the failure message, since the loop alone would not tell which
        // change went unnoticed.
        for (const auto &[field, other] : changed)
            QVERIFY2(!(other == job), field);
        const ImportJob same = sampleJob();
        QVERIFY(same == job);
        // Equal jobs must have equal hashes, or a hash container would fail to find them.
        QCOMPARE(qHash(same), qHash(job));
        // Two new jobs never share an id.
        QVERIFY(ImportJob::create({}, ImportMode::managed, {}, false).id != ImportJob::create({}, ImportMode::managed, {}, false).id);
    }

    // One queue and one engine go through all the steps, so each depends on those before it.
    // engine.streams only grows: after the first job is gone, its neighbours move up in
    // queue.state() but keep their stream numbers 1 and 2.
    void queueSequences()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("holiday"));
        QVERIFY(QDir().mkpath(folder));
        const QString empty = dir.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(empty));
        ScriptedEngine engine;
        // The folder exists on disk but its two files do not; their names come only from this
        // scripted scan.
        engine.scans.insert(folder, {folder + "/x.png", folder + "/y.png"});
        ImportQueueNotifier queue(engine.dependencies());
        QSignalSpy changes(&queue, &ImportQueueNotifier::stateChanged);

        // Nothing to import: no job, no run, no change.
        QCOMPARE(queue.queueFiles({}, ImportMode::managed), std::nullopt);
        // waitFor lets the folder's scan finish first, so that zero changes means nothing happened
        // rather than nothing happened yet.
        quonta::waitFor(queue.queueFolder(empty, ImportMode::managed, std::nullopt));
        settle();
        QCOMPARE(changes.count(), 0);
        QVERIFY(engine.streams.isEmpty());

        // Two files and a folder: one job per file and one for the folder's files, in order,
        // every one running at once.
        quonta::waitFor(queue.queueImports({"/in/a.png", folder, "/in/b.png"}, QStringLiteral("locked"), ImportMode::referenced));
        settle();
        QCOMPARE(queue.state().size(), 3);
        const QList<QStringList> paths = {{"/in/a.png"}, {folder + "/x.png", folder + "/y.png"}, {"/in/b.png"}};
        // The same index serves for both lists, which also proves that the streams were started in
        // the order of the jobs.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(queue.state()[i].filePaths, paths[i]);
            // Enums are compared through toString, so that a mismatch is reported with readable
            // names.
            QCOMPARE(toString(queue.state()[i].status), toString(ImportJobStatus::running));
            QCOMPARE(engine.streams[i].args.filePaths, paths[i]);
            QCOMPARE(toString(engine.streams[i].args.mode), toString(ImportMode::referenced));
            // The caller passed only the folder's id; the password checked next has to come
            // through the queue's dependencies.
            QCOMPARE(engine.streams[i].args.folderId, std::optional<QString>("locked"));
            // The unlocked folder's password goes with the import into it.
            QCOMPARE(engine.streams[i].args.folderPassword, std::optional<QString>("secret"));
            QVERIFY(!engine.streams[i].args.allowDuplicates);
        }

        // An ended job stays 3 seconds on the test clock, then goes.
        engine.streams[0].stream->addValue(items::imported());
        // The imported file is taken in before the stream ends, so the two steps are handled one
        // after the other.
        settle();
        engine.streams[0].stream->end();
        settle();
        QCOMPARE(toString(queue.state()[0].status), toString(ImportJobStatus::completed));
        QCOMPARE(queue.state()[0].progress, 1.0);
        // Starting an import is not logged in calls; the streams are its only trace. The log is
        // therefore still empty after three imports, and "cancel" further down can come only from
        // clearAll.
        QVERIFY(engine.calls.isEmpty());
        // Only the ended job has a timer; the two that are still running have none.
        QCOMPARE(engine.timers.size(), 1);
        QCOMPARE(engine.timers[0].first, ImportQueueNotifier::kCleanupDelayMs);
        // Fires the timer at once instead of waiting for the real delay.
        engine.elapse();
        QCOMPARE(queue.state().size(), 2);

        // clearAll mid-run: the engine is asked to stop, the queue is empty at once, and the
        // runs' later events bring nothing back.
        engine.streams[1].stream->addValue(items::progress(0.3, QStringLiteral("x.png")));
        // The second job now has visible progress, so clearAll meets one job that has reported
        // something and one that has not.
        settle();
        queue.clearAll();
        settle();
        // Both remaining jobs go, although neither of their streams has ended yet.
        QVERIFY(queue.state().isEmpty());
        QVERIFY(engine.calls.contains("cancel"));
        // The two runs finish in different ways: this one imports another file and ends normally,
        // the other breaks off with an error. Neither may put its job back.
        engine.streams[1].stream->addValue(items::imported());
        settle();
        engine.streams[1].stream->end();
        settle();
        engine.streams[2].stream->addError(std::make_exception_ptr(EngineTextError(QStringLiteral("Import cancelled"))));
        settle();
        QVERIFY(queue.state().isEmpty());
        // Whatever timers the late endings may have left must find nothing to bring back or
        // remove.
        engine.elapse();
        QVERIFY(queue.state().isEmpty());

        // A failing scan queues nothing and reaches no caller.
        engine.failures.insert(QStringLiteral("scan"), QStringLiteral("unreadable"));
        // The same folder was scanned successfully above, so the scripted failure is the only
        // difference. An error that got out of queueFolder would end the test here.
        quonta::waitFor(queue.queueFolder(folder, ImportMode::managed, std::nullopt));
        settle();
        QVERIFY(queue.state().isEmpty());
    }

    // The columns describe two moments. Progress, currentFile and completed hold after the events
    // while the stream is still open; status and error hold once it has ended.
    void progressEvents_data()
    {
        QTest::addColumn<QByteArrayList>("events");
        QTest::addColumn<QString>("streamError"); // "": the stream ends normally
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("currentFile");
        QTest::addColumn<int>("completed");
        QTest::addColumn<ImportJobStatus>("status");
        QTest::addColumn<QString>("error"); // "-": none

        using namespace items;
        QTest::newRow("progress and message") << QByteArrayList{progress(0.4, "a.png")} << "" << 0.4 << "a.png" << 0
                                              << ImportJobStatus::completed << "-";
        // A progress event without a message clears the file name; "a.png" does not linger beside
        // the new 0.7.
        QTest::newRow("no message") << QByteArrayList{progress(0.4, "a.png"), progress(0.7, std::nullopt)} << "" << 0.7 << "" << 0
                                    << ImportJobStatus::completed << "-";
        // The second event loses its last four bytes and then has no effect at all: neither 0.9
        // nor "b.png" reaches the job.
        QTest::newRow("no progress is skipped")
            << QByteArrayList{progress(0.4, "a.png"), progress(0.9, "b.png").chopped(4)} << "" << 0.4 << "a.png"
            << 0 << ImportJobStatus::completed << "-";
        // The job passes 1.5 on as it came; only the normal end sets it to 1.0.
        QTest::newRow("not clamped") << QByteArrayList{progress(1.5, "a.png")} << "" << 1.5 << "a.png" << 0
                                     << ImportJobStatus::completed << "-";
        // Three events that mean nothing to the queue must not stop it from counting the fourth.
        // The explicit length keeps the zero bytes, at which a plain C string would end.
        QTest::newRow("unreadable and unknown events pass") << QByteArrayList{"{broken", "[1]", QByteArray("\x7f\0\0\0", 4), imported()}
                                                            << "" << 0.0 << "" << 1 << ImportJobStatus::completed << "-";
        // Each failed file is kept with its reason's code; the summary says how much came in.
        QTest::newRow("unreadable files fail the job")
            << QByteArrayList{imported(), importError("/in/b.png"), importError("/in/c.png", EngineErrorCode::permissionDenied)} << ""
            << 0.0 << "" << 1 << ImportJobStatus::failed << "1 of 3 files imported · 2 failed";
        // Three files were queued, but the summary speaks only of what the events reported: one
        // failure and no import.
        QTest::newRow("one unreadable file") << QByteArrayList{importError("/in/b.png")} << "" << 0.0 << "" << 0
                                             << ImportJobStatus::failed << "No file was imported · 1 failed";
        // The engine's words of a failed run go to the log; its code gives the user's sentence.
        QTest::newRow("stream error") << QByteArrayList{progress(0.2, "a.png"), imported()} << "No space left on device" << 0.2 << "a.png"
                                      << 1 << ImportJobStatus::failed << "There is not enough free disk space.";
    }

    void progressEvents()
    {
        QFETCH(QByteArrayList, events);
        QFETCH(QString, streamError);
        QFETCH(double, progress);
        QFETCH(QString, currentFile);
        QFETCH(int, completed);
        QFETCH(ImportJobStatus, status);
        QFETCH(QString, error);

        ScriptedEngine engine;
        ImportQueueNotifier queue(engine.dependencies());
        // Three paths in one call make one job with one stream, so index 0 is right for both
        // below.
        queue.queueFiles({"/in/a.png", "/in/b.png", "/in/c.png"}, ImportMode::managed);
        settle();
        for (const QByteArray &e : events)
            engine.streams[0].stream->addValue(e);
        settle();
        // value(0) returns a default job if the queue is empty, where the index operator would
        // assert.
        const ImportJob running = queue.state().value(0);
        // The job is still running even in the rows with failed files; the failure is decided when
        // the stream ends.
        QCOMPARE(toString(running.status), toString(ImportJobStatus::running));
        QCOMPARE(running.progress, progress);
        QCOMPARE(running.currentFile, currentFile);
        QCOMPARE(running.completedCount, completed);

        // The expected sentence belongs to the diskFull code; the text passed with it must not
        // show up in the job's error.
        if (streamError.isEmpty())
            engine.streams[0].stream->end();
        else
            engine.streams[0].stream->addError(std::make_exception_ptr(EngineTextError(streamError, EngineErrorCode::diskFull)));
        settle();
        // This is a copy, so it can still be read whatever happens to the queue afterwards.
        const ImportJob ended = queue.state().value(0);
        QCOMPARE(toString(ended.status), toString(status));
        // "-" stands for no error, which keeps a missing error apart from an empty one.
        QCOMPARE(ended.error.value_or("-"), error);
        QCOMPARE(ended.completedCount, completed);
        // A normal end shows the whole bar; a broken stream leaves it where it was.
        QCOMPARE(ended.progress, streamError.isEmpty() ? 1.0 : progress);
        // A job with files it could not take stays for their list; any other goes after a while.
        if (!ended.problems.isEmpty()) {
            // No timer may exist for such a job, and the cleanup checks below would not apply to
            // it.
            QVERIFY(engine.timers.isEmpty());
            return;
        }
        // This also covers the broken stream: that job failed, but it has no list of files to keep
        // it in view.
        QCOMPARE(engine.timers.size(), 1);
        engine.elapse();
        QVERIFY(queue.state().isEmpty());
    }

    // The calls column lists only logged calls, so importing the file again does not appear there.
    // A call that is scripted to fail is not logged either, hence the empty lists in those rows.
    void duplicateAnswers_data()
    {
        QTest::addColumn<DuplicateResolution>("resolution");
        QTest::addColumn<bool>("intoFolder");
        QTest::addColumn<bool>("mergeTags");
        QTest::addColumn<QString>("replacement"); // how the replacing import ends: "imported", an error, or "" (none)
        QTest::addColumn<QString>("failingCall");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("error"); // the first job's error, "-": it completes

        using R = DuplicateResolution;
        // Keeping both touches no existing asset, so no call is expected; the result is the second
        // stream.
        QTest::newRow("keep both, folder") << R::keepBoth << true << true << "" << "" << QStringList{} << "-";
        QTest::newRow("keep both, no folder") << R::keepBoth << false << false << "" << "" << QStringList{} << "-";
        // The deletion is logged only after the replacing import has succeeded, and it concerns
        // the asset selected in the answer.
        QTest::newRow("replace") << R::replaceExisting << true << true << "imported" << "" << QStringList{"delete a1"} << "-";
        QTest::newRow("replace whose import fails keeps the original")
            << R::replaceExisting << false << true << "The file is gone" << "" << QStringList{}
            << "The new file could not be imported, so the existing asset was kept: That file or folder does not exist (any more).";
        // This failure has no code of its own, so the engine's words appear in the error. In the
        // row above, the code's sentence replaces "The file is gone".
        QTest::newRow("replace whose deletion fails")
            << R::replaceExisting << false << true << "imported" << "delete" << QStringList{}
            << "The duplicate could not be resolved: The asset is locked";
        // The asset is added to the job's own folder only. The question also names folder 7, but
        // no call for it is expected.
        QTest::newRow("use existing, merge, folder") << R::useExisting << true << true << "" << "" << QStringList{"add a1 to f1"} << "-";
        // The folder alone is not enough: without mergeTags the existing asset is left as it is.
        QTest::newRow("use existing, no merge") << R::useExisting << true << false << "" << "" << QStringList{} << "-";
        // The question still names f1 and 7 here, yet nothing is added, because the job itself has
        // no folder.
        QTest::newRow("use existing, no folder") << R::useExisting << false << true << "" << "" << QStringList{} << "-";
        QTest::newRow("use existing, adding fails")
            << R::useExisting << true << true << "" << "add" << QStringList{}
            << "The duplicate could not be resolved: The asset is locked";
        // Cancelling drops the one new file; the job goes on and completes without an error.
        QTest::newRow("cancel") << R::cancel << true << true << "" << "" << QStringList{} << "-";
    }

    // Follows one question from the engine's event to the end of its job. Stream 0 is the original
    // import; stream 1, if there is one, is the import started by the answer.
    void duplicateAnswers()
    {
        QFETCH(DuplicateResolution, resolution);
        QFETCH(bool, intoFolder);
        QFETCH(bool, mergeTags);
        QFETCH(QString, replacement);
        QFETCH(QString, failingCall);
        QFETCH(QStringList, calls);
        QFETCH(QString, error);

        ScriptedEngine engine;
        if (!failingCall.isEmpty())
            engine.failures.insert(failingCall, QStringLiteral("The asset is locked"));
        // Declared before the queue that gets its address, so it is destroyed after the queue.
        DuplicateResolverNotifier duplicates;
        ImportQueueNotifier queue(engine.dependencies(&duplicates));
        const std::optional<QString> folder = intoFolder ? std::optional<QString>("f1") : std::nullopt;
        // The list is not empty, so there is an id to dereference. The mode is referenced so that
        // the check on the second import can show that it was taken over.
        const QString id = *queue.queueFiles({"/in/new.png", "/in/other.png"}, ImportMode::referenced, folder);
        settle();

        // The question is published and the job waits for it.
        engine.streams[0].stream->addValue(duplicateItem(QStringLiteral("/in/new.png")));
        settle();
        QVERIFY(duplicates.state());
        // A copy is kept because the notifier drops the question once it is answered, while the
        // completer is needed for that answer.
        const DuplicateResolver asked = *duplicates.state();
        QCOMPARE(asked.existingAssetId, "a1");
        QCOMPARE(asked.newFilePath, "/in/new.png");
        QCOMPARE(asked.fileHash, "h1");
        QCOMPARE(asked.candidates.size(), 2);
        // The score is cut, not rounded: 100.7 becomes 100 and not 101.
        QCOMPARE(asked.candidates[0], (DuplicateMatchCandidate{"a1", 100, {"exact_sha256"}}));
        QCOMPARE(asked.candidates[1], (DuplicateMatchCandidate{"a2", 0, {}}));
        // Of " f1 ", "" and "7", the spaces are trimmed and the empty id is dropped, which leaves
        // two.
        QCOMPARE(asked.requestedFolderIds, (QStringList{"f1", "7"}));
        QCOMPARE(queue.job(id)->pendingDuplicates, 1);
        QCOMPARE(queue.job(id)->currentFile, "Duplicate detected. Waiting for resolution...");
        // Events behind the question wait for its answer.
        engine.streams[0].stream->addValue(items::imported());
        settle();
        // The imported event has been delivered, but the count stays at 0 until the question is
        // settled.
        QCOMPARE(queue.job(id)->completedCount, 0);

        asked.completer->complete({.resolution = resolution, .selectedAssetId = "a1", .mergeTags = mergeTags});
        settle();
        // The question leaves the notifier as soon as it is answered, even if a replacing import
        // is still to come.
        QVERIFY(!duplicates.state());
        if (!replacement.isEmpty()) {
            // Nothing is deleted before the new file is in.
            QCOMPARE(engine.streams.size(), 2);
            // At this point the new import has started but not succeeded, so the existing asset
            // must still be untouched.
            QVERIFY(engine.calls.isEmpty());
            if (replacement == "imported") {
                engine.streams[1].stream->addValue(items::imported());
                settle();
                engine.streams[1].stream->end();
                settle();
            } else {
                // The code decides the sentence expected in the table; the text in the replacement
                // column only selects this branch.
                engine.streams[1].stream->addError(std::make_exception_ptr(EngineTextError(replacement, EngineErrorCode::pathNotFound)));
                settle();
            }
        }
        QCOMPARE(engine.calls, calls);
        QCOMPARE(queue.job(id)->pendingDuplicates, 0);
        // The 1 is the event that was held back behind the question. A replacing import does not
        // add to it, whether it succeeds or fails.
        QCOMPARE(queue.job(id)->completedCount, 1);

        // keepBoth and replace bring the file in again as a job of its own.
        const bool again = resolution == DuplicateResolution::keepBoth || resolution == DuplicateResolution::replaceExisting;
        // Use existing and cancel start no second import, so only the original stream exists.
        QCOMPARE(engine.streams.size(), again ? 2 : 1);
        if (again) {
            QCOMPARE(engine.streams[1].args.filePaths, QStringList{"/in/new.png"});
            QCOMPARE(engine.streams[1].args.folderId, folder);
            QCOMPARE(toString(engine.streams[1].args.mode), toString(ImportMode::referenced));
            // The user has already decided to take this file in spite of its match, so the new
            // import has to allow duplicates.
            QVERIFY(engine.streams[1].args.allowDuplicates);
        }

        // The job's status is settled by its own stream. An error from the answer survives this
        // normal end, and in the keep both rows the job completes although the second stream is
        // still open.
        engine.streams[0].stream->end();
        settle();
        QCOMPARE(toString(queue.job(id)->status), toString(error == "-" ? ImportJobStatus::completed : ImportJobStatus::failed));
        QCOMPARE(queue.job(id)->error.value_or("-"), error);
    }

    // A question without the texts it needs is never asked and never counted.
    void incompleteDuplicateIsSkipped()
    {
        ScriptedEngine engine;
        DuplicateResolverNotifier duplicates;
        ImportQueueNotifier queue(engine.dependencies(&duplicates));
        const QString id = *queue.queueFiles({"/in/a.png"}, ImportMode::managed);
        settle();
        // Only the existing asset's id is given; the new file and the hash are empty.
        engine.streams[0].stream->addValue(items::duplicate("a1", "", ""));
        settle();
        QVERIFY(!duplicates.state());
        // A question that was counted but not asked could get no answer, and nothing would bring
        // the count back to 0.
        QCOMPARE(queue.job(id)->pendingDuplicates, 0);
        engine.streams[0].stream->end();
        settle();
        // The skipped question is not a failure either: the job ends as completed.
        QCOMPARE(toString(queue.job(id)->status), toString(ImportJobStatus::completed));
    }

    // A library switch empties the queue and answers open questions with cancel: nothing of
    // the previous library is changed by a late answer.
    void librarySwitchCancelsOpenQuestions()
    {
        ScriptedEngine engine;
        DuplicateResolverNotifier duplicates;
        quint64 epoch = 1;
        auto deps = engine.dependencies(&duplicates);
        // The lambda reads the variable itself, so raising epoch later is visible to the queue at
        // once. The variable is declared before the queue and outlives it.
        deps.libraryEpoch = [&epoch] { return epoch; };
        ImportQueueNotifier queue(std::move(deps));
        queue.queueFiles({"/in/a.png"}, ImportMode::managed, QStringLiteral("f1"));
        settle();
        engine.streams[0].stream->addValue(duplicateItem(QStringLiteral("/in/a.png")));
        settle();
        // Fetched now, because the notifier no longer holds the question after the cancel.
        const auto answer = duplicates.state()->completer;

        // The epoch is raised before the queue is reset and the question cancelled, so anything
        // woken by the cancel already reads the new number.
        ++epoch;
        queue.resetForLibrarySwitch();
        duplicates.cancelOpen();
        settle();
        QVERIFY(answer->isCompleted());
        // complete() returns false because the cancel came first. Taken as an answer, this one
        // would have added a1 to f1.
        QVERIFY(!answer->complete({.resolution = DuplicateResolution::useExisting, .selectedAssetId = "a1", .mergeTags = true}));
        QVERIFY(queue.state().isEmpty());
        QVERIFY(!duplicates.state());
        engine.streams[0].stream->end();
        settle();
        // The empty log rules out a late change to an asset. It also shows that the reset sends no
        // "cancel", unlike clearAll.
        QVERIFY(engine.calls.isEmpty());
        QVERIFY(queue.state().isEmpty());
    }
    // Reports of imports from outside keep one shared job.
    void externalProgress()
    {
        ScriptedEngine engine;
        ImportQueueNotifier queue(engine.dependencies());
        const QString id = ImportQueueNotifier::kExternalJobId;
        // An end report without an open job has nothing to end and must not create one.
        queue.handleExternalProgress("done", "x", 1.0);
        QVERIFY(queue.state().isEmpty());

        // Nothing in this test calls settle(): each report has changed the job by the time the
        // call returns.
        queue.handleExternalProgress("importing", "page.html", 0.3);
        // The path list holds a fixed label here, not a file that could be opened.
        QCOMPARE(queue.job(id)->filePaths, QStringList{"Browser Import"});
        QCOMPARE(toString(queue.job(id)->status), toString(ImportJobStatus::running));
        QCOMPARE(queue.job(id)->progress, 0.3);
        QCOMPARE(queue.job(id)->currentFile, "page.html");
        queue.handleExternalProgress("duplicate", "ignored", 0.5);
        // Both arguments of the duplicate report are passed over: 0.5 becomes 1.0 and "ignored"
        // gives way to the fixed text.
        QCOMPARE(queue.job(id)->progress, 1.0);
        QCOMPARE(queue.job(id)->currentFile, "Duplicate detected. Waiting for resolution...");
        queue.handleExternalProgress("error", "It broke", 0.0);
        QCOMPARE(toString(queue.job(id)->status), toString(ImportJobStatus::failed));
        // The message of a failed report goes into currentFile, and the job's error stays unset.
        QCOMPARE(queue.job(id)->currentFile, "It broke");
        QCOMPARE(queue.job(id)->error, std::nullopt);
        // Ended: an end report changes nothing, a new report starts afresh.
        queue.handleExternalProgress("done", "late", 1.0);
        QCOMPARE(toString(queue.job(id)->status), toString(ImportJobStatus::failed));
        queue.handleExternalProgress("importing", "next.png", 0.1);
        QCOMPARE(toString(queue.job(id)->status), toString(ImportJobStatus::running));
        // The fresh start uses the same id again, so the old failed job is replaced and not joined
        // by a second one.
        QCOMPARE(queue.state().size(), 1);
        queue.handleExternalProgress("done", "Imported 1 of 1 files", 0.9);
        QCOMPARE(toString(queue.job(id)->status), toString(ImportJobStatus::completed));
        // A done report fills the bar whatever it says itself; here 0.9 was passed.
        QCOMPARE(queue.job(id)->progress, 1.0);
        engine.elapse();
        QVERIFY(queue.state().isEmpty());
    }

    // Here fileLeft tells whether the new file is still on disk after the answer, and newJobs how
    // many import streams the answer started.
    void externalDuplicates_data()
    {
        QTest::addColumn<DuplicateResolution>("resolution");
        QTest::addColumn<bool>("staged"); // the new file lies in the library's staging folder
        QTest::addColumn<bool>("fileLeft");
        QTest::addColumn<int>("newJobs");
        QTest::addColumn<QString>("error");

        using R = DuplicateResolution;
        // Nothing is going to read the staged copy after this answer, so it is removed; the same
        // holds for cancel.
        QTest::newRow("use existing deletes the staged copy") << R::useExisting << true << false << 0 << "-";
        QTest::newRow("cancel deletes the staged copy") << R::cancel << true << false << 0 << "-";
        // The answer is the same as in the first row; only the place of the file saves it from
        // deletion.
        QTest::newRow("a file outside staging is kept") << R::useExisting << false << true << 0 << "-";
        // The staged copy must stay, since the newly started import takes its file from that very
        // path.
        QTest::newRow("keep both") << R::keepBoth << true << true << 1 << "-";
        QTest::newRow("replace that fails keeps the asset") << R::replaceExisting << true << true << 1
                                                            << "The new file could not be imported, so the existing asset was kept: That file or folder does not exist (any more).";
    }

    void externalDuplicates()
    {
        QFETCH(DuplicateResolution, resolution);
        QFETCH(bool, staged);
        QFETCH(bool, fileLeft);
        QFETCH(int, newJobs);
        QFETCH(QString, error);

        QTemporaryDir dir;
        ScriptedEngine engine;
        engine.library = dir.filePath("Lib.quonta");
        // Both folders lie in the temporary directory, but only the first is inside the library.
        const QString folder = staged ? engine.library + "/cache/incoming" : dir.filePath("Downloads");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/a1b2c3.png";
        // The file has to exist, because its deletion is checked on disk; its content plays no
        // part. It is closed again so that the test holds no open handle on it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        DuplicateResolverNotifier duplicates;
        ImportQueueNotifier queue(engine.dependencies(&duplicates));
        const QString id = ImportQueueNotifier::kExternalJobId;

        // Two questions of one outside import: the first answer leaves the job running.
        queue.handleExternalDuplicate({}, "a0", "h0", dir.filePath("other.png"), {}, {});
        // The completer must be fetched before the second question arrives, since state() shows
        // that one afterwards.
        const auto firstAnswer = duplicates.state()->completer;
        queue.handleExternalDuplicate({{"a1", 90, {"same_dimensions"}}}, "a1", "h1", file, {"f1"}, {"tag"});
        // Both questions count on the one shared job, whose path list keeps the file of the first.
        QCOMPARE(queue.job(id)->pendingDuplicates, 2);
        QCOMPARE(queue.job(id)->filePaths, QStringList{dir.filePath("other.png")});
        const DuplicateResolver asked = *duplicates.state();
        QCOMPARE(asked.newFilePath, file);
        QCOMPARE(asked.requestedTagNames, QStringList{"tag"});
        firstAnswer->complete({.resolution = DuplicateResolution::cancel, .selectedAssetId = "a0", .mergeTags = true});
        settle();
        QCOMPARE(queue.job(id)->pendingDuplicates, 1);
        // One question is still open, so cancelling the first neither ends the job nor changes its
        // status.
        QCOMPARE(toString(queue.job(id)->status), toString(ImportJobStatus::running));

        asked.completer->complete({.resolution = resolution, .selectedAssetId = "a1", .mergeTags = false});
        settle();
        if (resolution == DuplicateResolution::replaceExisting) {
            // An outside import has no stream of its own, so the replacing import is number 0 here
            // and not 1.
            engine.streams[0].stream->addError(std::make_exception_ptr(EngineTextError(QStringLiteral("gone"), EngineErrorCode::pathNotFound)));
            settle();
        }
        QCOMPARE(QFileInfo::exists(file), fileLeft);
        QCOMPARE(engine.streams.size(), newJobs);
        if (newJobs) {
            QCOMPARE(engine.streams[0].args.filePaths, QStringList{file});
            // The question named f1, but the new job is started without a folder.
            QCOMPARE(engine.streams[0].args.folderId, std::nullopt);
            QVERIFY(engine.streams[0].args.allowDuplicates);
        }
        // This holds for every row: the replacing import fails, and the other answers delete no
        // asset.
        QVERIFY(!engine.calls.contains("delete a1"));
        QCOMPARE(queue.job(id)->pendingDuplicates, 0);
        // The last answer ends the shared job, as no stream is there to do it. In the keep both
        // row it completes while the new import is still open.
        QCOMPARE(toString(queue.job(id)->status), toString(error == "-" ? ImportJobStatus::completed : ImportJobStatus::failed));
        QCOMPARE(queue.job(id)->error.value_or("-"), error);
    }
};

// The generated moc code is included below because the test class is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(ImportQueueTest)
#include "import_queue_test.moc"
