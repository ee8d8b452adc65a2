// Manifest import: how a manifest's import mode is found and an unusable one refused, how the
// engine's events move the progress, and a reviewed import's run: the step before it (a
// library to create) awaited first, its failure ending the run as an error.
#include "features/asset_import/qimport_import.h"

#include "bridge/wait_for.h"

#include <QTemporaryDir>
#include <QTest>

class QimportImportTest : public QObject {
    Q_OBJECT

private slots:
    void loadingAManifest()
    {
        struct Case {
            const char *text;
            const char *mode;
            bool fails;
        };
        // A usable default_import_mode decides; when it is absent or null, the assets' is_managed
        // flags do. So the fourth row gets "referenced" from its asset, not from the null. Rows
        // that fail still expect "referenced" as their mode.
        const QList<Case> cases = {
            {R"({"default_import_mode": "managed"})", "managed", false},
            {R"({"default_import_mode": "copy"})", "referenced", false},
            {R"({"assets": [{"is_managed": true}]})", "managed", false},
            {R"({"default_import_mode": null, "assets": [{"is_managed": false}]})", "referenced", false},
            {R"({"assets": ["x"]})", "referenced", true},
            {R"({"folders": {"a": 1}})", "referenced", true},
            {R"({"default_import_mode": 3})", "referenced", true},
            {"not json", "referenced", true},
            {"[1]", "referenced", true},
        };
        QTemporaryDir dir;
        for (const Case &c : cases) {
            const QString path = dir.filePath(QStringLiteral("m.qimport"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.text);
            // Closing flushes the buffered bytes; loadManifest opens the path by itself and must
            // find the whole text there.
            file.close();
            const QimportImport::Loaded loaded = QimportImport::loadManifest(path);
            QCOMPARE(loaded.importMode, QString::fromLatin1(c.mode));
            // Passes when exactly one side is true: a failing case needs a failure text, a good
            // one needs none.
            QVERIFY2(loaded.failure.isEmpty() != c.fails, c.text);
        }
        QVERIFY(!QimportImport::loadManifest(dir.filePath(QStringLiteral("none.qimport"))).failure.isEmpty());
    }

    void eventsMoveTheProgress()
    {
        // Message and state start out non-empty, so the checks below show that an event without
        // these fields replaces them instead of leaving the old words.
        PackImportState start{true, 0.0, QStringLiteral("Starting..."), QStringLiteral("Preparing"), false, false};
        // The state goes in as const and a new one comes back, so several events can branch from
        // the same earlier state, as three do from "failed" below.
        auto after = [](const PackImportState &s, const char *json) { return QimportImport::applyEvent(s, QString::fromUtf8(json)); };

        const auto noFields = after(start, R"({"type": "ImportProgress"})");
        QVERIFY(noFields);
        QCOMPARE(noFields->state, QStringLiteral("processing"));
        QCOMPARE(noFields->progress, 0.0);
        QCOMPARE(noFields->message, QString());
        QVERIFY(!noFields->isDone);

        // A failed entry is kept with what it names and its reason's code; the engine's words
        // are not shown.
        const auto failed = after(*noFields, R"({"type": "ImportError", "message": "Asset 2: not a regular file: /in/gone.jpg",
                                                 "item": "/in/gone.jpg", "code": 14})");
        QVERIFY(failed && failed->hasError);
        QCOMPARE(failed->message, QString());
        QCOMPARE(failed->state, QStringLiteral("Error"));
        QCOMPARE(failed->problems.failed, (QList<FileProblem>{{QStringLiteral("/in/gone.jpg"), EngineErrorCode::pathNotFound}}));
        // With no "item", the name is taken from the message up to its colon, and a missing code
        // becomes unspecified. The entry is appended, so it sits at index 1 behind the first
        // failure.
        const auto bare = after(*failed, R"({"type": "ImportError", "message": "Tag 3: not an object"})");
        QCOMPARE(bare->problems.failed.value(1), (FileProblem{QStringLiteral("Tag 3"), EngineErrorCode::unspecified}));

        // "Done" here and "done" in the next event both finish the import: the state's case does
        // not matter.
        const auto done = after(*failed, R"({"type": "ImportProgress", "state": "Done", "progress": 1, "message": "3 imported"})");
        QVERIFY(done && done->isDone);
        QVERIFY2(done->hasError, "an error stays to the end");
        QCOMPARE(done->progress, 1.0);
        QCOMPARE(done->message, QStringLiteral("3 imported"));
        QVERIFY2(!done->counts, "no counts without their numbers");
        const auto counted = after(*failed, R"({"type": "ImportProgress", "state": "done", "progress": 1, "message": "x",
                                                "imported": 3, "skipped": 0, "failed": 1})");
        QVERIFY(counted && counted->isDone);
        // A skipped count of 0 is still a given number, unlike the event above that has none of
        // the three.
        QCOMPARE(counted->counts, (ImportResultCounts{3, 0, 1}));

        // An unknown type and unreadable text both give an empty optional, not a changed state.
        QVERIFY(!after(start, R"({"type": "Other"})"));
        QVERIFY(!after(start, "not json"));
    }

    void aRunAwaitsItsFirstStep()
    {
        PackImportProgressNotifier progress;
        QStringList seen;
        QimportImport::Dependencies deps;
        deps.progress = &progress;
        deps.refresh = [&] { seen << "refresh"; };
        deps.refreshPictures = [&] { seen << "pictures"; };
        std::function<void()> hide;
        // Keeps the callback instead of running it, so the test decides when the delay is over.
        deps.later = [&](int ms, std::function<void()> fn) {
            seen << QStringLiteral("later %1").arg(ms);
            hide = std::move(fn);
        };
        // The queue is filled and ended before it is handed over, so the run finds all its events
        // waiting. "tags" would be added to the record only if importTags were set.
        deps.start = [&](api::ImportQimportFileArgs args) {
            seen << "start " + args.path + " " + args.importMode + (args.importTags ? " tags" : "");
            auto events = std::make_shared<PackEventQueue>();
            events->push(QStringLiteral(R"({"type": "ImportProgress", "state": "importing", "progress": 0.02})"));
            events->push(QStringLiteral(R"({"type": "ImportProgress", "state": "done", "progress": 1})"));
            events->push(PackEventQueue::Ended{});
            return events;
        };
        QimportImport::Request request;
        request.args = {.importAssets = true, .importFolders = true, .importMode = QStringLiteral("managed"), .importTags = false,
                        .path = QStringLiteral("/m.qimport")};
        request.beforeImport = [&]() -> QCoro::Task<void> {
            seen << "before";
            co_return;
        };
        quonta::waitFor(QimportImport::run(deps, request));
        // Below 5 % no refresh; "done" refreshes, and so does the end, pictures first.
        QCOMPARE(seen, (QStringList{"before", "start /m.qimport managed", "refresh", "pictures", "refresh", "later 3000"}));
        QVERIFY(progress.state().isDone && !progress.state().hasError);
        // Plays the end of the 3000 ms: until then the finished import is still visible.
        hide();
        QVERIFY(!progress.state().isVisible);

        // Failed items keep the finished import in the strip, for their list, until it is closed.
        seen.clear();
        // Emptied so that a callback found here after the next run could only come from a new call
        // to later.
        hide = nullptr;
        deps.start = [&](api::ImportQimportFileArgs) {
            auto events = std::make_shared<PackEventQueue>();
            events->push(QStringLiteral(R"({"type": "ImportError", "message": "p1.png: no such file"})"));
            events->push(QStringLiteral(R"({"type": "ImportProgress", "state": "done", "progress": 1})"));
            events->push(PackEventQueue::Ended{});
            return events;
        };
        // An empty first step is allowed; the run then goes straight to the start.
        request.beforeImport = nullptr;
        quonta::waitFor(QimportImport::run(deps, request));
        QVERIFY(progress.state().isDone && progress.state().hasError && progress.state().isVisible);
        QVERIFY(!hide);
        // This is the notifier's own hide, as on closing the strip; the local one is empty here,
        // and calling it would throw.
        progress.hide();
        QVERIFY(!progress.state().isVisible);

        // A stream that broke off stays shown until dismissed.
        seen.clear();
        hide = nullptr;
        deps.start = [&](api::ImportQimportFileArgs) {
            auto events = std::make_shared<PackEventQueue>();
            // Failed takes the place of Ended as the last entry, with no "done" event before it.
            events->push(PackEventQueue::Failed{QStringLiteral("The engine stopped")});
            return events;
        };
        quonta::waitFor(QimportImport::run(deps, request));
        QVERIFY(!hide);
        QVERIFY(progress.state().hasError && progress.state().isVisible);

        seen.clear();
        deps.start = [&](api::ImportQimportFileArgs) { return std::shared_ptr<PackEventQueue>(); };
        request.beforeImport = [&]() -> QCoro::Task<void> {
            seen << "before";
            // The co_return after the throw is never reached but makes the lambda a coroutine, so
            // the exception travels in the task to whoever awaits it instead of leaving the call
            // itself.
            throw std::runtime_error("The folder is read-only");
            co_return;
        };
        quonta::waitFor(QimportImport::run(deps, request));
        // No refresh and no later call follow a failed first step.
        QCOMPARE(seen, QStringList{"before"});
        QVERIFY(progress.state().hasError && progress.state().isVisible);
        // The exception's own text becomes the message shown.
        QCOMPARE(progress.state().message, QStringLiteral("The folder is read-only"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after it.
QTEST_MAIN(QimportImportTest)
#include "qimport_import_test.moc"
