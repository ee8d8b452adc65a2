// The preview queue against the engine's real loopback API on a temporary library, and against a
// small fake server for the answers the engine never gives (429, 500, 200 without a file, a
// redirect, an answer that never begins).
#include "fake_loopback_server.h"

#include "api/api_server.h"
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/pictures/preview_paths.h"
#include "core/services/preview_cache_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Records the ready callbacks in the order they ran.
struct ReadyLog {
    // Order matters here: tests compare index positions as well as counts, so a callback that runs
    // twice or out of turn shows up.
    QStringList calls;
    std::function<void()> entry(const QString &name)
    {
        // The name is copied into the callback but the log is held by address, so the log has to
        // stay where it is while callbacks can still run.
        return [this, name] { calls.append(name); };
    }
};

// The fake server takes any session; the engine is not asked for one.
QCoro::Task<LibraryHeaders> fixedHeaders(QString libraryId)
{
    // The id is taken by value, so it lives in the coroutine frame and stays valid however late
    // the coroutine is resumed.
    co_return LibraryHeaders{{"x-quonta-library-id", libraryId.toUtf8()}, {"x-quonta-desktop-session", "fake"}};
}

} // namespace

// One engine, library and API server serve the whole class, while the tests that exercise the
// queue build their own PreviewCacheService, so slots, waiting asks and remembered failures do not
// leak from one test to the next. What does carry over is the library on disk and the recorded
// delays, and init() resets the previews and those delays.
class PreviewQueueTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_files;
    // Part of both the preview path and the request key, so a key built in a test must use this
    // same value.
    QString m_libraryPath;
    QString m_baseUrl;
    // Asset ids of the six pictures, without the text file. Tests use indexes 0 to 5.
    QStringList m_images;
    QString m_textAsset;
    // Attempt numbers handed to the retryDelay hook. A request that fails three times leaves {1,
    // 2}, since no delay is asked for after the last attempt.
    QList<int> m_delaysAsked;

    PreviewCacheService::Dependencies fastRetries()
    {
        PreviewCacheService::Dependencies deps;
        // The hook captures the test object, which outlives the services made inside its test
        // functions. It records which attempt had just failed and shortens the wait to 20 ms.
        deps.retryDelay = [this](int attempt) {
            m_delaysAsked.append(attempt);
            return std::chrono::milliseconds(20);
        };
        return deps;
    }

    QString target(const QString &assetId, PreviewSize size = PreviewSize::medium) const
    {
        return assetPreviewFilePath(m_libraryPath, assetId, size);
    }

    // Removes every preview the import made, so the engine has to make them again on request.
    void dropPreviews()
    {
        // A preview that does not exist makes QFile::remove return false, which is ignored, so
        // this can run before any test whatever the previous one left behind.
        for (const QString &id : m_images)
            for (PreviewSize size : {PreviewSize::small, PreviewSize::medium, PreviewSize::large})
                QFile::remove(target(id, size));
    }

    // Leaving out the base means the real engine's address, so this helper cannot express "no
    // server"; the test for that case calls ensurePreview itself. The size must be a name
    // previewSizeFromName knows, because its result is unwrapped without a check.
    PreviewSubscription ask(PreviewCacheService &service, const QString &assetId, const void *owner,
                            std::function<void()> onReady, const std::optional<QString> &base = std::nullopt,
                            const QString &size = QStringLiteral("medium"))
    {
        return service.ensurePreview(assetId, size, target(assetId, previewSizeFromName(size).value()), m_libraryPath,
                                     base ? base : std::optional<QString>(m_baseUrl), owner, std::move(onReady));
    }

private slots:
    void initTestCase()
    {
        // Each step is waited for before the next begins: the library needs an initialised engine
        // and its data directory, and the import further down needs the library.
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        m_libraryPath = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Pictures.quonta"), .parentDir = m_files.path()}));
        // The port is whatever the server reports once started, so nothing here depends on a fixed
        // one being free.
        m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(quonta::waitFor(api::startApiServer()));
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            // Width and hue both vary with the index, so no two pictures have the same content.
            // Picture 3, for example, is 643 × 480 with hue 150.
            QImage image(640 + i, 480, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 50, 200, 200));
            paths.append(m_files.filePath(QStringLiteral("picture-%1.png").arg(i)));
            QVERIFY(image.save(paths.last()));
        }
        QFile text(m_files.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no picture in here\n");
        // Closing flushes the buffered text to disk before the importer reads the file.
        text.close();
        paths.append(text.fileName());
        const QList<Asset> assets = quonta::waitFor(api::importAssets(paths));
        QCOMPARE(assets.size(), 7);
        // Sorted by file name rather than by position, so the split does not rely on the order in
        // which the import returns its assets.
        for (const Asset &a : assets) {
            if (a.filename.endsWith(QLatin1String(".txt")))
                m_textAsset = a.id;
            else
                m_images.append(a.id);
        }
        QCOMPARE(m_images.size(), 6);
    }

    // Qt Test calls this before each test function and again before each data row. Without the
    // removal, a preview left by the import or an earlier test would be found on disk and the ask
    // would finish without any request.
    void init()
    {
        m_delaysAsked.clear();
        dropPreviews();
    }

    void aMissingPreviewIsMadeOnRequest()
    {
        PreviewCacheService service(fastRetries());
        QSignalSpy attempts(&service, &PreviewCacheService::attemptStarted);
        int ready = 0;
        // An owner is identified by its address; the value 0 is never read.
        const int owner = 0;
        // The returned subscription is dropped at once, yet the callback is still expected:
        // letting go of the handle does not cancel the ask, dispose() does.
        ask(service, m_images[0], &owner, [&] { ++ready; });
        QTRY_COMPARE_WITH_TIMEOUT(ready, 1, 20000);
        QVERIFY(QFileInfo(target(m_images[0])).isFile());
        QCOMPARE(attempts.size(), 1);
        QCOMPARE(service.inFlight(), 0);

        // The file is there now: the callback runs before the ask returns, nothing is queued.
        int again = 0;
        const PreviewSubscription inert = ask(service, m_images[0], &owner, [&] { ++again; });
        QCOMPARE(again, 1);
        QVERIFY(inert.isInert());
        QCOMPARE(attempts.size(), 1);
    }

    void ownersShareOneRequestAndAnOwnerKeepsItsLastCallback()
    {
        PreviewCacheService service(fastRetries());
        QSignalSpy attempts(&service, &PreviewCacheService::attemptStarted);
        ReadyLog log;
        // Three variables because three different addresses are needed. The third is used for two
        // asks, which makes them the same owner.
        const int first = 0, second = 0, twice = 0;
        ask(service, m_images[1], &first, log.entry(QStringLiteral("first")));
        ask(service, m_images[1], &second, log.entry(QStringLiteral("second")));
        ask(service, m_images[2], &twice, log.entry(QStringLiteral("twice-old")));
        ask(service, m_images[2], &twice, log.entry(QStringLiteral("twice-new")));
        // Four asks give three calls, since the second ask by the same owner replaces the callback
        // of its first.
        QTRY_COMPARE_WITH_TIMEOUT(log.calls.size(), 3, 20000);
        // Two pictures were asked for, so two requests are made, however many owners wait on them.
        QCOMPARE(attempts.size(), 2);
        QCOMPARE(log.calls.filter(QStringLiteral("first")).size(), 1);
        QVERIFY(log.calls.indexOf(QStringLiteral("first")) < log.calls.indexOf(QStringLiteral("second")));
        QVERIFY(log.calls.contains(QStringLiteral("twice-new")));
        QVERIFY(!log.calls.contains(QStringLiteral("twice-old")));
    }

    void newAsksGoFirstAndThreeRunAtOnce()
    {
        PreviewCacheService service(fastRetries());
        QStringList started;
        connect(&service, &PreviewCacheService::attemptStarted, this, [&](const QString &key) {
            // The key begins with the asset id, followed by a colon, so the first section tells
            // which picture the attempt is for.
            started.append(key.section(QLatin1Char(':'), 0, 0));
        });
        ReadyLog log;
        const int owner = 0;
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
        for (int i = 0; i < 5; ++i)
            ask(service, m_images[i], &owner, log.entry(names[i]));
        // No event loop has run since the asks, so this also shows that an ask with a free slot
        // starts its attempt before ensurePreview returns. D and E are left waiting.
        QCOMPARE(started, (QStringList{m_images[0], m_images[1], m_images[2]}));
        QCOMPARE(service.inFlight(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(log.calls.size(), 5, 30000);
        // Of the two that waited, E was asked last and goes first, hence index 4 before index 3.
        QCOMPARE(started, (QStringList{m_images[0], m_images[1], m_images[2], m_images[4], m_images[3]}));
    }

    void permanentFailuresAreRemembered_data()
    {
        QTest::addColumn<bool>("unknownAsset");
        QTest::newRow("unknown asset (404)") << true;
        QTest::newRow("a kind without previews (422)") << false;
    }

    void permanentFailuresAreRemembered()
    {
        QFETCH(bool, unknownAsset);
        // The made-up id is well formed, so the engine gets as far as looking it up and finding
        // nothing.
        const QString id = unknownAsset ? QStringLiteral("00000000-0000-4000-8000-000000000000") : m_textAsset;
        PreviewCacheService service(fastRetries());
        QSignalSpy attempts(&service, &PreviewCacheService::attemptStarted);
        int ready = 0;
        const int owner = 0;
        ask(service, id, &owner, [&] { ++ready; });
        // The key has to be built from the same five values that ask() passes on, or the lookups
        // below would miss the entry.
        const QString key = PreviewCacheService::requestKey(id, QStringLiteral("medium"), target(id), m_libraryPath, m_baseUrl);
        // The ready callback never runs for a failure, so the negative cache is what the test can
        // wait on.
        QTRY_VERIFY_WITH_TIMEOUT(service.negativeCache().contains(key), 20000);
        QCOMPARE(service.requestState(key), std::nullopt);
        QCOMPARE(attempts.size(), 1);
        // No delay was asked for, which shows that a permanent answer skips the retry path
        // altogether.
        QVERIFY(m_delaysAsked.isEmpty());

        // Asked again: nothing is sent, nothing is called; a reset forgets the failure.
        QVERIFY(ask(service, id, &owner, [&] { ++ready; }).isInert());
        QCOMPARE(attempts.size(), 1);
        service.reset();
        ask(service, id, &owner, [&] { ++ready; });
        QCOMPARE(attempts.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(service.negativeCache().contains(key), 20000);
        QCOMPARE(ready, 0);
    }

    void withoutAServerThreeAttemptsAreMadeWithoutTraffic()
    {
        PreviewCacheService service(fastRetries());
        QList<int> attemptNumbers;
        connect(&service, &PreviewCacheService::attemptStarted, this, [&](const QString &, int n) { attemptNumbers.append(n); });
        int ready = 0;
        const int owner = 0;
        // Called directly because ask() would replace the missing base with the engine's address.
        service.ensurePreview(m_images[0], QStringLiteral("medium"), target(m_images[0]), m_libraryPath, std::nullopt, &owner,
                              [&] { ++ready; });
        const QString key = PreviewCacheService::requestKey(m_images[0], QStringLiteral("medium"), target(m_images[0]), m_libraryPath, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(attemptNumbers, (QList<int>{1, 2, 3}), 5000);
        // The third attempt is announced before its failure is dealt with, so the end of the
        // request needs a wait of its own.
        QTRY_COMPARE_WITH_TIMEOUT(service.requestState(key), std::nullopt, 5000);
        // Delays follow attempts 1 and 2; after the third the request is given up.
        QCOMPARE(m_delaysAsked, (QList<int>{1, 2}));
        QVERIFY(!service.negativeCache().contains(key));
        QVERIFY(!QFileInfo(target(m_images[0])).exists());
        QCOMPARE(ready, 0);
    }

    void aResetWhileAttemptsRunIgnoresTheirResults()
    {
        PreviewCacheService service(fastRetries());
        QSignalSpy attempts(&service, &PreviewCacheService::attemptStarted);
        ReadyLog log;
        const int owner = 0;
        for (int i = 0; i < 3; ++i)
            ask(service, m_images[i], &owner, log.entry(QStringLiteral("before")));
        QCOMPARE(service.inFlight(), 3);
        // The reset forgets the requests but does not free their slots: the three attempts keep
        // them until they come back, which is why the next ask cannot start yet.
        service.reset();
        // A new ask waits for a slot and is sent as soon as one comes back.
        ask(service, m_images[5], &owner, log.entry(QStringLiteral("after")));
        QCOMPARE(attempts.size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(log.calls, QStringList{QStringLiteral("after")}, 30000);
        // Waiting until the old attempts have returned too gives a late "before" callback the
        // chance to appear, so the second comparison of the log means something.
        QTRY_COMPARE_WITH_TIMEOUT(service.inFlight(), 0, 30000);
        // Three attempts from before the reset and one after it.
        QCOMPARE(attempts.size(), 4);
        QCOMPARE(log.calls, QStringList{QStringLiteral("after")});
    }

    void defaultRetryDelaysGrow()
    {
        QCOMPARE(PreviewCacheService::defaultRetryDelay(1), 250ms);
        QCOMPARE(PreviewCacheService::defaultRetryDelay(2), 500ms);
    }

    void transientAnswersAreRetriedThenForgotten_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("429") << 429 << QByteArray();
        QTest::newRow("500") << 500 << QByteArray();
        QTest::newRow("200 without the file") << 200 << QByteArray();
        QTest::newRow("a redirect") << 302 << QByteArray("http://127.0.0.1:9/elsewhere");
        QTest::newRow("an answer that never begins") << 0 << QByteArray();
    }

    void transientAnswersAreRetriedThenForgotten()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        FakeLoopbackServer server;
        // The answer is set before the ask, because the first request can leave as soon as the ask
        // is made.
        server.previewStatus = status;
        server.location = location;
        PreviewCacheService::Dependencies deps = fastRetries();
        // Keeps the row whose answer never begins short: three attempts of 300 ms with two 20 ms
        // waits come to about 940 ms, well inside the 10 second limit below.
        deps.responseTimeout = 300ms;
        deps.headers = fixedHeaders;
        PreviewCacheService service(deps);
        QList<int> attemptNumbers;
        connect(&service, &PreviewCacheService::attemptStarted, this, [&](const QString &, int n) { attemptNumbers.append(n); });
        int ready = 0;
        const int owner = 0;
        ask(service, m_images[0], &owner, [&] { ++ready; }, server.baseUrl());
        const QString key = PreviewCacheService::requestKey(m_images[0], QStringLiteral("medium"), target(m_images[0]),
                                                            m_libraryPath, server.baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(attemptNumbers, (QList<int>{1, 2, 3}), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(service.requestState(key), std::nullopt, 10000);
        QCOMPARE(m_delaysAsked, (QList<int>{1, 2}));
        QCOMPARE(server.previewRequests, 3);
        // The library was resolved once for the three attempts, and the redirect was not followed.
        QCOMPARE(server.requests, 4);
        QVERIFY(!service.negativeCache().contains(key));
        QCOMPARE(ready, 0);

        // Forgotten, not remembered: a new ask starts again with attempt 1.
        ask(service, m_images[0], &owner, [&] { ++ready; }, server.baseUrl());
        // The new attempt is announced during the ask, so the list is already {1, 2, 3, 1} here.
        QCOMPARE(attemptNumbers.last(), 1);
    }

    void theConnectTimerEndsOnceTheRequestIsSent()
    {
        // An answer slower than the connect phase's limit still counts: a 404 is remembered.
        FakeLoopbackServer server;
        server.previewStatus = 404;
        server.answerDelayMs = 400;
        PreviewCacheService::Dependencies deps = fastRetries();
        // A quarter of the 400 ms the answer takes. If this timer kept running after the request
        // was sent, the attempt would be cut off and retried, and the count of one request below
        // would fail.
        deps.connectTimeout = 100ms;
        deps.headers = fixedHeaders;
        PreviewCacheService service(deps);
        const int owner = 0;
        ask(service, m_images[0], &owner, [] {}, server.baseUrl());
        const QString key = PreviewCacheService::requestKey(m_images[0], QStringLiteral("medium"), target(m_images[0]),
                                                            m_libraryPath, server.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(service.negativeCache().contains(key), 10000);
        QCOMPARE(server.previewRequests, 1);
    }

    void ownersThatLeaveWhileARetryWaitsEndTheRequest()
    {
        FakeLoopbackServer server;
        server.previewStatus = 500;
        PreviewCacheService::Dependencies deps;
        // Longer than the 20 ms used elsewhere, so that the waiting state lasts long enough for
        // the polling check below to see it.
        deps.retryDelay = [](int) { return std::chrono::milliseconds(200); };
        deps.headers = fixedHeaders;
        PreviewCacheService service(deps);
        const int owner = 0;
        PreviewSubscription subscription = ask(service, m_images[0], &owner, [] {}, server.baseUrl());
        const QString key = PreviewCacheService::requestKey(m_images[0], QStringLiteral("medium"), target(m_images[0]),
                                                            m_libraryPath, server.baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(service.requestState(key), std::optional(PreviewRequestState::retryWaiting), 10000);
        // This was the sole owner, so the request disappears at once instead of when its retry
        // comes due.
        subscription.dispose();
        QCOMPARE(service.requestState(key), std::nullopt);
        QCOMPARE(server.previewRequests, 1);
    }
};

// The class is declared in a .cpp file, so the output of moc has to be included after it; without
// that the Q_OBJECT members would have no definitions.
QTEST_MAIN(PreviewQueueTest)
#include "preview_queue_test.moc"
