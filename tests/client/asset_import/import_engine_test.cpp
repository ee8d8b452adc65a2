// The import queue against the real engine on a temporary library: both modes, a bad file among
// good ones, one file in two jobs, cancelling two runs at once, replacing a duplicate, and the
// window's queue across a library switch.
#include "api/assets/read.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "bridge/wire_codec.h"
#include "engine_codec.h"
#include "core/library/library_controller.h"
#include "core/providers/app_scope.h"
#include "features/asset_import/duplicate_question_host.h"
#include "features/asset_import/import_progress_strip.h"
#include "features/asset_import/import_queue.h"
#include "localization/app_localizations.h"
#include "features/asset_import/import_scope.h"
#include "support/test_window.h"
#include "scripted_engine.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A small picture whose content no other fixture shares.
QString picture(const QDir &dir, const QString &name, int seed, int size = 16)
{
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb((seed * 37 + x) % 256, (seed * 11 + y) % 256, seed % 256));
    // The pattern above repeats when seeds differ by 256: 100 and 356 both give 116 for the first
    // red value and 100 for blue. This pixel also stores the seed's second byte, 0 against 1 here,
    // so their contents still differ.
    image.setPixel(0, 0, qRgb(seed & 0xff, (seed >> 8) & 0xff, 7));
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

QList<Asset> assetsNamed(const QString &name)
{
    QList<Asset> found;
    // Reads the library that is loaded at the moment of the call. The result keeps every asset of
    // that name, so callers can tell one import from two, and value(0) on an empty result gives a
    // default Asset.
    for (const Asset &a : quonta::waitFor(api::getAllAssets()))
        if (a.filename == name)
            found << a;
    return found;
}

bool allEnded(const ImportQueueNotifier &queue)
{
    // True for an empty queue as well. Tests whose jobs are added later therefore also check that
    // the queue is not empty or has the expected size.
    return std::all_of(queue.state().begin(), queue.state().end(), [](const ImportJob &j) { return j.isEnded(); });
}

} // namespace

// Runs ImportQueueNotifier with the real engine stream behind it. Engine, library and source
// folder are set up once, so assets pile up from test to test; each fixture therefore has its own
// name and its own seed or text, as a repeated content would raise a duplicate question the test
// does not expect. Most tests build their own queue from dependencies(), while m_duplicates,
// m_streams and m_answer are shared and the last two are reset by init().
class ImportEngineTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // Parent of the libraries, of the "files" folder most sources are written to, and of the
    // folder that is imported whole.
    QTemporaryDir m_root;
    QDir m_files;
    DuplicateResolverNotifier m_duplicates;
    // Handles to the streams opened through dependencies(), in opening order, so that a test can
    // listen to a run or wait for it to close after the queue has dropped its job.
    QList<std::shared_ptr<EngineStream>> m_streams;
    // Every question is answered with this, at once.
    std::function<DuplicateResolutionResult(const DuplicateResolver &)> m_answer;
    // Questions put since init(); the tests use it to prove that a duplicate was asked about
    // exactly once.
    int m_questions = 0;

    ImportQueueNotifier::Dependencies dependencies()
    {
        ImportQueueNotifier::Dependencies d;
        d.duplicates = &m_duplicates;
        // Calls the real engine and only keeps a handle on the way through, so the queue behaves
        // as it would without the wrapper.
        d.engine.importAssetsStream = [this](api::ImportAssetsStreamArgs args) {
            auto stream = api::importAssetsStream(std::move(args));
            m_streams << stream;
            return stream;
        };
        d.folderPassword = [](const QString &) { return std::nullopt; };
        // A constant, so these queues see the same library throughout. The switch test takes its
        // queue from ImportScope instead.
        d.libraryEpoch = [] { return quint64(1); };
        return d;
    }

private slots:
    void initTestCase()
    {
        // The steps build on each other: the engine is started, given its data folder, and then a
        // library is created and loaded, because the api calls in the tests work on the loaded
        // one.
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        const QString library = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Imports"), .parentDir = m_root.path()}));
        quonta::waitFor(api::loadLibrary(library));
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("files")));
        m_files = QDir(m_root.filePath(QStringLiteral("files")));
        connect(&m_duplicates, &DuplicateResolverNotifier::stateChanged, this, [this] {
            // The signal also comes when a question is taken away, and then there is nothing to
            // answer.
            if (!m_duplicates.state())
                return;
            ++m_questions;
            // A copy, so the completer and ids stay valid even if answering changes the notifier's
            // state.
            const DuplicateResolver asked = *m_duplicates.state();
            // A test that sets no m_answer gets cancel, which leaves the existing asset alone and
            // brings in no second one.
            asked.completer->complete(m_answer ? m_answer(asked)
                                               : DuplicateResolutionResult{DuplicateResolution::cancel, asked.existingAssetId, true});
        });
    }

    void init()
    {
        // Also drops a lambda that refers to locals of the previous test or data row.
        m_answer = {};
        m_questions = 0;
        m_streams.clear();
    }

    void bothModes()
    {
        ImportQueueNotifier queue(dependencies());
        const QString managed = picture(m_files, "managed.png", 1);
        const QString linked = picture(m_files, "linked.png", 2);
        // A job has a single mode, so the two modes need two jobs, each with a completed count of
        // 1.
        queue.queueFiles({managed}, ImportMode::managed);
        queue.queueFiles({linked}, ImportMode::referenced);
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
        for (const ImportJob &job : queue.state()) {
            QCOMPARE(toString(job.status), toString(ImportJobStatus::completed));
            QCOMPARE(job.completedCount, 1);
        }
        const Asset copied = assetsNamed("managed.png").value(0);
        QVERIFY(copied.isManaged);
        // A managed asset is stored with a relative path, while the referenced one below must
        // still lead to the source file.
        QVERIFY(QFileInfo(copied.filePath).isRelative());
        const Asset referenced = assetsNamed("linked.png").value(0);
        QVERIFY(!referenced.isManaged);
        // Canonical paths on both sides, so a temporary folder reached through a symbolic link
        // does not make equal files look different.
        QCOMPARE(QFileInfo(referenced.filePath).canonicalFilePath(), QFileInfo(linked).canonicalFilePath());
    }

    // The unreadable file does not vanish: the job fails, naming it, and the others are in.
    void badFileAmongGood()
    {
        ImportQueueNotifier queue(dependencies());
        // The missing file stands between the good ones, so good2.png shows that the run goes on
        // after a failure.
        const QString id = *queue.queueFiles({picture(m_files, "good1.png", 3), m_files.filePath("missing.png"),
                                              picture(m_files, "good2.png", 4)},
                                             ImportMode::managed);
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
        const ImportJob job = *queue.job(id);
        QCOMPARE(toString(job.status), toString(ImportJobStatus::failed));
        // A failed job still counts what came in: 2 of the 3 files.
        QCOMPARE(job.completedCount, 2);
        QCOMPARE(job.error.value_or(""), QStringLiteral("2 of 3 files imported · 1 failed"));
        QCOMPARE(job.problems.failed, (QList<FileProblem>{{m_files.filePath("missing.png"), EngineErrorCode::pathNotFound}}));
        QCOMPARE(assetsNamed("good1.png").size(), 1);
        QCOMPARE(assetsNamed("good2.png").size(), 1);
    }

    // Two jobs of the same file side by side: one asset, and the other job asks about it.
    void oneFileInTwoJobs()
    {
        ImportQueueNotifier queue(dependencies());
        const QString file = picture(m_files, "twice.png", 5, 256);
        queue.queueFiles({file}, ImportMode::managed);
        queue.queueFiles({file}, ImportMode::managed);
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
        QCOMPARE(assetsNamed("twice.png").size(), 1);
        // Which job imports the file is left open. The other one asks, gets the default cancel
        // from initTestCase(), and adds nothing.
        QCOMPARE(m_questions, 1);
        int completed = 0;
        for (const ImportJob &job : queue.state()) {
            // A cancelled duplicate is no failure: that job also ends completed, with a count of
            // 0. Hence the sum of 1 below instead of a check on each job.
            QCOMPARE(toString(job.status), toString(ImportJobStatus::completed));
            completed += job.completedCount;
        }
        QCOMPARE(completed, 1);
    }

    void cancelStopsBoth()
    {
        constexpr int perJob = 150;
        QList<QStringList> batches(2);
        // Batch 0 takes seeds 100 to 249 and batch 1 takes 250 to 399, so no two pictures are
        // equal and no duplicate question interrupts the runs.
        for (int b = 0; b < 2; ++b)
            for (int i = 0; i < perJob; ++i)
                batches[b] << picture(m_files, QStringLiteral("batch%1_%2.png").arg(b).arg(i), 100 + b * perJob + i, 128);
        ImportQueueNotifier queue(dependencies());
        queue.queueFiles(batches[0], ImportMode::managed);
        queue.queueFiles(batches[1], ImportMode::managed);
        // Both streams must be open as soon as queueFiles returns; they are indexed in queueing
        // order from here on, and the listeners are attached before the test goes back to the
        // event loop.
        QCOMPARE(m_streams.size(), 2);
        QList<int> imported(2, 0);
        QList<int> seen(2, 0);
        QList<QString> lastState(2);
        for (int s = 0; s < 2; ++s)
            connect(m_streams[s].get(), &EngineStream::valueItem, this, [&, s](const QByteArray &encoded) {
                // Counts items of every kind, so a value above 0 means that the run has begun, not
                // that a file was imported.
                ++seen[s];
                const ImportStreamItem item = decodeWhole<ImportStreamItem>(encoded);
                imported[s] += item.is<ImportStreamItem_AssetImported>();
                // Overwritten by each progress item, so after the stream closes it holds the run's
                // final state, "done" or "cancelled".
                if (const auto *progress = item.as<ImportStreamItem_ImportProgress>())
                    lastState[s] = progress->state;
            });
        // Both runs have begun in the engine (each says so first); then one cancel stops both.
        QTRY_VERIFY_WITH_TIMEOUT(seen[0] > 0 && seen[1] > 0, 30000);
        // The job list empties at once, but the runs end later in the engine, so the test waits
        // for the streams to close before it reads the counts.
        queue.clearAll();
        QVERIFY(queue.state().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_streams[0]->isClosed() && m_streams[1]->isClosed(), 60000);
        // Every run the cancel reached stops short. The engine shares its workers among runs,
        // so the first may have finished before the cancel reached it, never the second.
        int stopped = 0;
        for (int s = 0; s < 2; ++s) {
            if (lastState[s] == "done") {
                // A run that calls itself done must have imported all 150 files; a cancelled one
                // must have fewer.
                QCOMPARE(imported[s], perJob);
                continue;
            }
            QCOMPARE(lastState[s], "cancelled");
            QVERIFY(imported[s] < perJob);
            ++stopped;
        }
        // Without this the test would pass when both runs finish normally and the cancel stops
        // nothing.
        QVERIFY(stopped > 0);
        QVERIFY(queue.state().isEmpty());
    }

    void replaceExisting_data()
    {
        QTest::addColumn<bool>("newFileLeft");
        QTest::newRow("replaced") << false;
        QTest::newRow("replacement fails, original kept") << true;
    }

    void replaceExisting()
    {
        QFETCH(bool, newFileLeft);
        // Both rows work in the same library, so the tag keeps their file names apart and the
        // seeds 7 and 8 keep their contents apart.
        const QString tag = newFileLeft ? "kept" : "replaced";
        ImportQueueNotifier queue(dependencies());
        const QString original = picture(m_files, tag + "_original.png", newFileLeft ? 7 : 8);
        queue.queueFiles({original}, ImportMode::managed);
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
        const QString originalId = assetsNamed(tag + "_original.png").value(0).id;
        QVERIFY(!originalId.isEmpty());

        // The same bytes under another name: the content makes it a duplicate, and the name tells
        // afterwards which file the asset came from.
        const QString copy = m_files.filePath(tag + "_copy.png");
        QVERIFY(QFile::copy(original, copy));
        // Runs inside the stateChanged handler, before the question is completed. The file is
        // therefore already gone when the import learns that it should replace the asset.
        m_answer = [&](const DuplicateResolver &asked) {
            // The user took a while; meanwhile the new file went away.
            if (newFileLeft)
                QFile::remove(asked.newFilePath);
            return DuplicateResolutionResult{DuplicateResolution::replaceExisting, asked.existingAssetId, true};
        };
        const QString id = *queue.queueFiles({copy}, ImportMode::managed);
        // The third job, after those of the original and the copy, is added by the replace answer.
        // The size check is needed because the first two may both have ended before it appears.
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue) && queue.state().size() == 3, 30000);
        QCOMPARE(m_questions, 1);
        // The outcome is read from the job that asked, found by its id, and not from the one added
        // later.
        const ImportJob first = *queue.job(id);
        // Looks the original up by id, as its name alone would not show whether the same asset
        // survived.
        const bool originalLeft = quonta::waitFor(api::getAssetById(originalId)).has_value();
        if (newFileLeft) {
            QCOMPARE(toString(first.status), toString(ImportJobStatus::failed));
            // Only the beginning is compared; what follows in the message is left open and printed
            // if the check fails.
            QVERIFY2(first.error.value_or("").startsWith("The new file could not be imported, so the existing asset was kept"),
                     qPrintable(first.error.value_or("")));
            QVERIFY(originalLeft);
            QVERIFY(assetsNamed(tag + "_copy.png").isEmpty());
        } else {
            QCOMPARE(toString(first.status), toString(ImportJobStatus::completed));
            // The old id must be gone and the new asset must carry the copy's name, so a mere
            // rename of the original would not pass.
            QVERIFY(!originalLeft);
            QCOMPARE(assetsNamed(tag + "_copy.png").size(), 1);
        }
    }
    // A duplicate put to the user through the dialog's host: it reads the existing asset from
    // the engine, the user keeps both, and the copy comes in beside the original.
    void duplicateAnsweredThroughTheDialog()
    {
        // A notifier of its own: the fixture answers m_duplicates at once, which would settle the
        // question before the host could show it.
        DuplicateResolverNotifier asked;
        ImportQueueNotifier::Dependencies deps = dependencies();
        deps.duplicates = &asked;
        ImportQueueNotifier queue(std::move(deps));
        // Static because the host's texts callback hands out a reference to it.
        static const AppLocalizationsEn english;
        QStringList compared;
        // Takes the place of the window: showDialog records what the user would read, changes the
        // choice and returns the result, so the rest of the host's path runs as it is.
        DuplicateQuestionHost host({.duplicates = &asked,
                                    .fetchAsset = {},
                                    .showDialog = [&compared](DuplicateAlertState *state) -> QCoro::Task<QVariant> {
                                        // An identical copy comes with the engine's ranked match.
                                        const QList<DuplicateCandidateRow> rows = state->candidateRows()->items();
                                        // Without candidate rows the last part stays empty, and
                                        // the check for "Exact hash" fails with the recorded text
                                        // instead of reading past the list.
                                        compared << state->rightCard().name + " / " + state->title() + " / "
                                                        + (rows.isEmpty() ? QString() : rows[0].signalLabels.join(","));
                                        // Must come before result(), which reads the choice as it
                                        // stands at that moment.
                                        state->toggleImported();
                                        co_return QVariant(state->result());
                                    },
                                    .libraryContext = {},
                                    .texts = []() -> const AppLocalizations & { return english; }});
        const QString original = picture(m_files, "dialog_original.png", 11);
        queue.queueFiles({original}, ImportMode::managed);
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
        const QString copy = m_files.filePath("dialog_copy.png");
        QVERIFY(QFile::copy(original, copy));
        queue.queueFiles({copy}, ImportMode::managed);
        // Ended jobs alone do not prove that the question was shown, so the wait also asks for a
        // recorded dialog.
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue) && queue.state().size() >= 2 && !compared.isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(assetsNamed("dialog_copy.png").size(), 1, 30000);
        QCOMPARE(compared.size(), 1);
        QVERIFY2(compared[0].startsWith("dialog_original.png / Possible Duplicate Found / Exact hash"), qPrintable(compared[0]));
        QCOMPARE(assetsNamed("dialog_original.png").size(), 1);
    }

    // The window's queue lives on across switches but empties with each, and a question of the
    // previous library is answered cancel, so its import does not wait for ever.
    void librarySwitchEmptiesTheWindowsQueue()
    {
        quonta_test::TestWindow w;
        AppScope scope;
        WindowService *service = w.service.get();
        LibraryController controller(scope, {.windowService = [service] { return service; }, .searchIndexDelayMs = 0});
        const QString first = quonta::waitFor(api::getCurrentLibrary());
        // The library was loaded through the api, past this controller, so it is first taken
        // through a switch to that same library.
        quonta::waitFor(controller.switchLibrary(first));
        // Both pointers are kept across the switch; the comparison further down shows that the
        // scope still hands out the same queue.
        ImportQueueNotifier *queue = ImportScope::of(scope).importQueueProvider();
        DuplicateResolverNotifier *duplicates = ImportScope::of(scope).duplicateResolverProvider();

        const QString file = picture(m_files, "switch.png", 9);
        queue->queueFiles({file}, ImportMode::managed);
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(*queue), 30000);
        // Importing the file again raises a question that stays open, since the fixture's
        // automatic answer listens to m_duplicates and not to this notifier.
        queue->queueFiles({file}, ImportMode::managed);
        QTRY_VERIFY_WITH_TIMEOUT(duplicates->state().has_value(), 30000);
        // Kept separately because the switch clears the state that holds it, and the test must
        // still see that it was completed.
        const auto question = duplicates->state()->completer;

        const QString other = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Other"), .parentDir = m_root.path()}));
        quonta::waitFor(controller.switchLibrary(other));
        QVERIFY(question->isCompleted());
        QVERIFY(!duplicates->state());
        QVERIFY(queue->state().isEmpty());
        QCOMPARE(ImportScope::of(scope).importQueueProvider(), queue);
        // The asset went into the first library, and the lookup reads the new one. Nothing
        // switches back, so the tests declared below run in "Other".
        QCOMPARE(assetsNamed("switch.png").size(), 0);
    }

    // A pick of a text file and a file named .jpg that is no picture: the text comes in, the
    // job says that half the pick did and lists the other file with its reason, in the window's
    // language; none of the decoder's words reach the user.
    void aHalfSuccessfulPickSaysSoAndListsWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("reason");
        QTest::newRow("English") << "en" << "1 of 2 files imported · 1 failed"
                                 << "The file is damaged or in a format Quonta cannot read.";
        QTest::newRow("French") << "fr" << "1 fichier sur 2 importé · 1 échec"
                                << "Le fichier est endommagé ou dans un format que Quonta ne sait pas lire.";
    }

    void aHalfSuccessfulPickSaysSoAndListsWhy()
    {
        QFETCH(QString, language);
        QFETCH(QString, summary);
        QFETCH(QString, reason);
        static const AppLocalizationsEn english;
        static const AppLocalizationsFr french;
        // The two classes have only their base in common, so one side is cast to it to give the
        // conditional a type; the other then converts by itself.
        const AppLocalizations &texts = language == QLatin1String("fr") ? static_cast<const AppLocalizations &>(french) : english;
        ImportQueueNotifier::Dependencies deps = dependencies();
        // The return type is spelled out because a lambda would otherwise deduce a value instead
        // of a reference.
        deps.texts = [&texts]() -> const AppLocalizations & { return texts; };
        ImportQueueNotifier queue(std::move(deps));
        const QString readme = m_files.filePath("readme-" + language + ".txt");
        const QString fake = m_files.filePath("not-a-jpeg-" + language + ".jpg");
        // Contents of their own per row, so the second row's files are no duplicates of the first's.
        for (const auto &[path, bytes] : {std::pair{readme, "Read me first (" + language.toUtf8() + ").\n"},
                                          std::pair{fake, "plain words, no picture (" + language.toUtf8() + ")"}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QString id = *queue.queueFiles({readme, fake}, ImportMode::managed);
        QTRY_VERIFY_WITH_TIMEOUT(allEnded(queue), 30000);
        const ImportJob job = *queue.job(id);
        QCOMPARE(toString(job.status), toString(ImportJobStatus::failed));
        // One failure out of two files is enough to make the job failed, while the summary still
        // tells what came in.
        QCOMPARE(job.error.value_or(""), summary);
        QCOMPARE(assetsNamed(QFileInfo(readme).fileName()).size(), 1);
        // The job keeps error codes; the sentences are made here from the texts passed in, so the
        // same problems can be shown in either language.
        const QList<FileProblemRow> rows = fileProblemRows(texts, job.problems);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].file, QFileInfo(fake).fileName());
        QCOMPARE(rows[0].reason, reason);
        QVERIFY(!rows[0].skipped);
        // The strip shows the summary and offers the list; it stays until it is closed.
        const std::optional<ImportStripState> strip = ImportQueueStripSource::stateOf(queue.state(), texts);
        QVERIFY(strip && strip->failed && strip->hasDetails);
        QCOMPARE(strip->detail, summary);
        // With a single job in the queue, the strip's list must equal that job's problems.
        QCOMPARE(ImportQueueStripSource::problemsOf(queue.state()), job.problems);
    }

    // A folder's files of kinds the engine does not take are named with their reason at the
    // import's end, and the rest comes in.
    void aFolderImportNamesWhatItSkipped()
    {
        ImportQueueNotifier queue(dependencies());
        QDir folder(m_root.filePath(QStringLiteral("mixed")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        picture(folder, "photo.png", 21);
        // The readme in the test above came in because it was picked directly; in a folder import
        // a .txt file is skipped like the unknown .xyz.
        for (const char *name : {"notes.txt", "table.xyz"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("words");
        }
        quonta::waitFor(queue.queueFolder(folder.path(), ImportMode::managed, std::nullopt));
        // An empty queue would count as ended, so the wait first asks for a job.
        QTRY_VERIFY_WITH_TIMEOUT(!queue.state().isEmpty() && allEnded(queue), 30000);
        const ImportJob job = queue.state().value(0);
        QCOMPARE(toString(job.status), toString(ImportJobStatus::completed));
        QCOMPARE(assetsNamed("photo.png").size(), 1);
        // Skipped files stay out of the total: three files lie in the folder, but the text says 1
        // of 1 and counts the other 2 apart. The job is completed, not failed.
        QCOMPARE(job.error.value_or(""), QStringLiteral("1 of 1 files imported · 2 skipped"));
        static const AppLocalizationsEn english;
        const QList<FileProblemRow> rows = fileProblemRows(english, job.problems);
        QCOMPARE(rows.size(), 2);
        for (const FileProblemRow &row : rows) {
            QVERIFY(row.skipped);
            QCOMPARE(row.reason, QStringLiteral("Quonta does not import files of this kind."));
        }
        QCOMPARE(rows[0].file, QStringLiteral("notes.txt"));
        QCOMPARE(rows[1].file, QStringLiteral("table.xyz"));
        const std::optional<ImportStripState> strip = ImportQueueStripSource::stateOf(queue.state(), english);
        // Skipping alone turns the strip to done and not to failed, yet the list of skipped files
        // is still offered.
        QVERIFY(strip && strip->done && !strip->failed && strip->hasDetails);
        QCOMPARE(strip->title, english.importStripDone());
    }
};

QTEST_MAIN(ImportEngineTest)
#include "import_engine_test.moc"
