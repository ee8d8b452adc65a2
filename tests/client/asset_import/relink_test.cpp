// Relinking a missing asset as a job of the import queue: from a file on disk, and from a link
// downloaded from a local stub server (a file, a missing page, a redirect off the web, a server
// that falls silent, one that sends too much, one that trickles). The engine's relink stream is
// scripted.
#include "scripted_engine.h"
#include "localization/app_localizations.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

// Answers each request with the reply of its path; a path without a reply is accepted and never
// answered; a path in `trickles` gets its reply's head at once and its body one byte every
// 100 ms.
class StubServer : public QObject {
public:
    // Whole raw responses, head and body, keyed by the path exactly as the request line gives it.
    QHash<QString, QByteArray> replies;
    // A path listed here needs an entry in `replies` too, since its head and its body are cut from
    // that entry.
    QSet<QString> trickles;
    QStringList requested;
    QList<QTcpSocket *> open;

    // No port is given, so the system picks a free one and url() reads it back.
    StubServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, hence the loop.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                open.append(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // Peeking leaves the bytes in the socket, so a head that arrives in pieces is
                    // seen whole on a later readyRead. Only then is it consumed.
                    const QByteArray head = socket->peek(socket->bytesAvailable());
                    if (!head.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    // The request line reads "GET /pics/photo.jpg HTTP/1.1", so the second word is
                    // the path.
                    const QString path = QString::fromLatin1(head.split(' ').value(1));
                    requested.append(path);
                    if (trickles.contains(path)) {
                        const QByteArray reply = replies.value(path);
                        // The body starts after the blank line, whose four characters are counted
                        // in; the head is sent with it.
                        const qsizetype body = reply.indexOf("\r\n\r\n") + 4;
                        socket->write(reply.left(body));
                        // The timer is a child of the socket and stops when the socket is deleted.
                        auto *drip = new QTimer(socket);
                        // `rest` belongs to the lambda and shrinks by one byte per tick; `mutable`
                        // is what allows that.
                        connect(drip, &QTimer::timeout, socket, [socket, rest = reply.mid(body)]() mutable {
                            socket->write(rest.left(1));
                            rest.remove(0, 1);
                        });
                        drip->start(100);
                    } else if (replies.contains(path)) {
                        socket->write(replies.value(path));
                    }
                });
            }
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }

private:
    QTcpServer m_server;
};

// Content-Length comes from the body, so the two agree. `extra` holds whole header lines, each
// ending in its own \r\n, because the blank line follows it directly.
QByteArray response(const QByteArray &status, const QByteArray &body, const QByteArray &extra = {})
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra
           + "\r\n" + body;
}

} // namespace

// Each test function or data row calls makeQueue() first and then drives the queue through these
// members. `m_queue` is declared last so that it is destroyed first, while the members its
// callbacks reach through `this` still exist.
class RelinkTest : public QObject {
    Q_OBJECT

    ScriptedEngine m_scripted;
    QList<api::RelinkAssetStreamArgs> m_relinks;
    // The stream of the latest relink call. Tests wait until `m_relinks` has an entry before they
    // touch it.
    std::shared_ptr<EngineStream> m_relinkStream;
    QStringList m_refreshed;
    // Shared by all tests of the run, so a file left in it is seen by the next one.
    QTemporaryDir m_library;
    std::unique_ptr<ImportQueueNotifier> m_queue;

    // Builds a fresh queue and forgets what the last test recorded. `silenceMs` is how long a
    // download may go without data.
    void makeQueue(int silenceMs = 90000)
    {
        m_relinks.clear();
        m_refreshed.clear();
        m_scripted.library = m_library.path();
        ImportQueueNotifier::Dependencies deps = m_scripted.dependencies();
        // ScriptedEngine sets no relink call, so it is added here; it records its arguments and
        // hands out a stream the test feeds.
        deps.engine.relinkAssetStream = [this](api::RelinkAssetStreamArgs args) {
            m_relinks.append(args);
            m_relinkStream = std::make_shared<EngineStream>(0);
            return m_relinkStream;
        };
        deps.refreshAsset = [this](QString id) -> QCoro::Task<void> {
            m_refreshed.append(id);
            co_return;
        };
        // Small enough limits for a test to reach.
        deps.downloadOptions = {.connectTimeoutMs = 5000, .silenceTimeoutMs = silenceMs, .totalTimeoutMs = 5000, .maxBytes = 64 * 1024};
        m_queue = std::make_unique<ImportQueueNotifier>(std::move(deps));
    }
    // An empty queue gives a default job, so the polling checks may run before or after the job is
    // listed.
    ImportJob only() const
    {
        return m_queue->state().isEmpty() ? ImportJob{} : m_queue->state().constFirst();
    }
    // Empty as well when the folder was never created.
    QStringList staged() const
    {
        return QDir(m_library.filePath("cache/incoming")).entryList(QDir::Files);
    }

private slots:
    // From disk the engine's progress is the job's; a URL's download takes the first half.
    void fromDisk()
    {
        makeQueue();
        m_queue->queueRelink("a1", "/photos/new.jpg", false);
        // Once this holds, `m_relinks[0]` and `m_relinkStream` are both set.
        QTRY_COMPARE(m_relinks.size(), 1);
        QCOMPARE(m_relinks[0].assetId, "a1");
        QCOMPARE(m_relinks[0].newFilePath, "/photos/new.jpg");
        QCOMPARE(toString(only().status), toString(ImportJobStatus::running));
        m_relinkStream->addValue(items::progress(0.8, std::nullopt));
        QTRY_COMPARE(only().progress, 0.8);
        // The item came with an empty message, and the job shows this text instead.
        QCOMPARE(only().currentFile, "Processing...");
        // An item that cannot be decoded must not fail the job: the ones after it still count.
        m_relinkStream->addValue(QByteArray("not json"));
        m_relinkStream->addValue(items::imported());
        m_relinkStream->end();
        QTRY_COMPARE(toString(only().status), toString(ImportJobStatus::completed));
        QCOMPARE(only().progress, 1.0);
        QCOMPARE(only().completedCount, 1);
        QTRY_COMPARE(m_refreshed, QStringList{"a1"});
        // Runs the callbacks the queue handed to `later`, which take the finished job off the
        // list.
        m_scripted.elapse();
        QVERIFY(m_queue->state().isEmpty());
    }

    // The engine failing: the job fails with its text and the asset is not refreshed.
    void engineFailure()
    {
        makeQueue();
        m_queue->queueRelink("a1", "/photos/new.jpg", false);
        QTRY_COMPARE(m_relinks.size(), 1);
        m_relinkStream->addError(std::make_exception_ptr(EngineTextError(QStringLiteral("file is gone"))));
        QTRY_COMPARE(toString(only().status), toString(ImportJobStatus::failed));
        QCOMPARE(only().error, std::optional<QString>("file is gone"));
        QVERIFY(m_refreshed.isEmpty());
    }

    // An empty reply means the server never answers. `error` is compared only in rows that are not
    // relinked.
    void downloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("relinked");
        QTest::addColumn<QString>("error");
        const AppLocalizationsEn en;
        QTest::newRow("200") << "/pics/photo.jpg" << response("200 OK", QByteArray(4096, 'x')) << true << "";
        QTest::newRow("404") << "/pics/gone.jpg" << response("404 Not Found", "<html>missing</html>") << false
                             << fillMessage(en.relinkHttpStatus(), {{"status", "404"}});
        QTest::newRow("redirect to file") << "/pics/moved.jpg" << response("302 Found", "", "Location: file:///etc/passwd\r\n") << false
                                          << en.relinkUrlNotWeb();
        // The relative target leads to the photo that downloads() serves in every row. The staged
        // file takes its extension from the link asked for, here .png, not from the target.
        QTest::newRow("redirect to web") << "/pics/old.png" << response("301 Moved", "", "Location: /pics/photo.jpg\r\n") << true << "";
        QTest::newRow("silence") << "/silent.jpg" << QByteArray() << false << en.relinkTimedOut();
        // A server that never stops, one that announces too much and one that keeps the
        // download open with a byte now and then: each is cut off and leaves no file behind.
        const QString tooLarge = fillMessage(en.relinkTooLarge(), {{"limit", "64.0 KB"}});
        // No length is announced, so only counting the bytes received can stop this one: 256 KB
        // against a limit of 64 KB.
        QTest::newRow("endless body") << "/endless.jpg"
                                      << "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(256 * 1024, 'x') << false
                                      << tooLarge;
        // The header announces 10 GB but only 1024 bytes follow, well under the limit, so the
        // refusal has to come from the announced length.
        QTest::newRow("announced too large") << "/huge.jpg"
                                             << "HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n" + QByteArray(1024, 'x')
                                             << false << tooLarge;
        // A byte every 100 ms never reaches the 400 ms of silence, but 5000 ms bring only about 50
        // of the 4096 bytes, so the total time limit ends it.
        QTest::newRow("trickle") << "/trickle.jpg" << response("200 OK", QByteArray(4096, 'x')) << false << en.relinkTooSlow();
    }

    void downloads()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(bool, relinked);
        QFETCH(QString, error);
        makeQueue(400);
        StubServer server;
        server.replies.insert("/pics/photo.jpg", response("200 OK", QByteArray(4096, 'x')));
        // Left out of `replies`, the path is accepted and never answered.
        if (!reply.isEmpty())
            server.replies.insert(path, reply);
        if (path.startsWith("/trickle"))
            server.trickles.insert(path);
        m_queue->queueRelink("a1", server.url(path), true);
        if (!relinked) {
            // The wait is longer than the 5 s a download may take in total.
            QTRY_COMPARE_WITH_TIMEOUT(toString(only().status), toString(ImportJobStatus::failed), 20000);
            QCOMPARE(only().error.value_or(QString()), error);
            QVERIFY(m_relinks.isEmpty());
            QVERIFY(staged().isEmpty());
            QVERIFY(m_refreshed.isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_relinks.size(), 1, 10000);
        // The file lies in the staging folder under a fresh name that keeps the extension.
        const QString file = m_relinks[0].newFilePath;
        QCOMPARE(QFileInfo(file).absolutePath(), QDir(m_library.filePath("cache/incoming")).absolutePath());
        QVERIFY(QFileInfo(file).fileName().startsWith("relink_"));
        // suffix() comes without its dot, extensionOf() with it.
        QCOMPARE("." + QFileInfo(file).suffix(), RelinkDownload::extensionOf(QUrl(server.url(path))));
        QCOMPARE(QFileInfo(file).size(), 4096);
        // The download is done and the engine has reported nothing yet: exactly half.
        QCOMPARE(only().progress, 0.5);
        QCOMPARE(only().currentFile, "Downloading file...");
        m_relinkStream->addValue(items::progress(0.8, QStringLiteral("thumbnails")));
        // The engine's 0.8 fills the second half: 0.5 + 0.8 / 2 = 0.9.
        QTRY_COMPARE(only().progress, 0.9);
        // No imported item was sent: the end of the stream alone completes the job.
        m_relinkStream->end();
        QTRY_COMPARE(toString(only().status), toString(ImportJobStatus::completed));
        QTRY_COMPARE(m_refreshed, QStringList{"a1"});
        // The library folder is shared, and a later row that expects no staged file would find
        // this one.
        QFile::remove(file);
    }

    // Only web links are fetched at all.
    void notWebLinks()
    {
        makeQueue();
        // Two schemes that are not web ones, and an http link without a host.
        for (const QString &source : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://host/x.jpg"), QStringLiteral("http:///x")}) {
            m_queue->queueRelink("a1", source, true);
            // Failed jobs stay listed because no timer is run here, so the newest is the last.
            QTRY_COMPARE(toString(m_queue->state().constLast().status), toString(ImportJobStatus::failed));
            QCOMPARE(m_queue->state().constLast().error, std::optional<QString>(AppLocalizationsEn().relinkUrlNotWeb()));
        }
        QVERIFY(m_relinks.isEmpty());
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::newRow("jpg") << "https://x.org/a/photo.jpg?size=2" << ".jpg";
        QTest::newRow("none") << "https://x.org/a/photo" << "";
        QTest::newRow("dot in folder only") << "https://x.org/v1.2/photo" << "";
        // %2F is an encoded slash; an ending that contains one gives no extension.
        QTest::newRow("odd characters") << "https://x.org/a/b.j%2Fpg" << "";
    }

    void extensions()
    {
        QFETCH(QString, url);
        // QTEST fetches the expected value from the "extension" column itself.
        QTEST(RelinkDownload::extensionOf(QUrl(url)), "extension");
    }
};

QTEST_GUILESS_MAIN(RelinkTest)
#include "relink_test.moc"
