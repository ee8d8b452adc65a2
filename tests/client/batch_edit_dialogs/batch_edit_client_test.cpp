// The batch edit client against a scripted loopback server: one library resolution per client
// (shared by requests started together, a failed one kept), the folder sent as a form value,
// the library's headers on batch requests only, the sentences of every failure (a message, a
// short or long or HTML body, replies that are no object, a blank id, nothing listening, bad
// UTF-8, an engine that never answers) and what the replies are read as.
#include "bridge/wait_for.h"
#include "features/batch_edit_dialogs/batch_edit_api.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// An aggregate, so a test can write just {status, body}, and add a third value only for a route
// that stays silent.
struct Scripted {
    int status = 200;
    QByteArray body;
    bool silent = false; // reads the request and never answers
};

// It lives in the test's own thread, so it takes and answers requests only while that thread runs
// its event loop, as it does during a wait on a task. Requests started before the first wait are
// therefore all still unanswered when it begins.
class StubServer : public QTcpServer {
public:
    QHash<QByteArray, Scripted> answers; // by "METHOD path" (the path without its query)
    // Request line and headers of each request in order of arrival, without the body. Silent and
    // unscripted routes are recorded too, so the size counts all that reached the server.
    QList<QByteArray> heads;

    StubServer()
    {
        // No port is given, so the system picks a free one and base() reads it back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // A head may arrive in several pieces, so each connection collects its own bytes.
                // The handler's capture keeps the buffer alive as long as the connection to the
                // signal.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QByteArray head = buffer->left(end);
                    // Body bytes that came with the head are dropped here. Those that come later
                    // gather in the emptied buffer and, holding no blank line, are not taken for a
                    // second request.
                    buffer->clear();
                    heads.append(head);
                    // "GET /api/libraries/resolve?path=%2Flib HTTP/1.1" splits into method, target
                    // and version; cutting the target at "?" gives the key "GET
                    // /api/libraries/resolve". A route that was not scripted gets a 404 at once
                    // instead of leaving the client waiting.
                    const QList<QByteArray> first = head.split('\r').first().split(' ');
                    const QByteArray path = first.value(1).split('?').first();
                    const Scripted answer = answers.value(first.value(0) + ' ' + path, Scripted{404, "{}"});
                    // The socket stays open, so the client sees neither a reply nor a hang-up and
                    // only its own time limit can end the request.
                    if (answer.silent)
                        return;
                    // The length is sent even for an empty body, so a reply with nothing in it
                    // still arrives as complete. "Connection: close" tells the client not to reuse
                    // the socket, which is closed once the pending bytes are written.
                    socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
                    socket->flush();
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    // Counts by prefix because the recorded request line still carries the query. Heads are
    // cleared before each test, so the number belongs to the running one.
    int resolutions() const
    {
        int n = 0;
        for (const QByteArray &head : heads)
            n += head.startsWith("GET /api/libraries/resolve");
        return n;
    }
};

const QByteArray kResolve = "GET /api/libraries/resolve";
const QByteArray kPreview = "POST /api/assets/batch/rename/preview";
// This is also the beginning of the preview route. Answers are looked up by the whole key, so the
// two stay apart; a prefix match would mix them up.
const QByteArray kRename = "POST /api/assets/batch/rename";
const QByteArray kText = "POST /api/assets/batch/text";

QJsonObject payload()
{
    return QJsonObject{{QStringLiteral("asset_ids"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}};
}

} // namespace

// One server serves all tests, while clients are made anew wherever a test needs one that has not
// resolved its library yet.
class BatchEditClientTest : public QObject {
    Q_OBJECT
    StubServer m_server;

    std::unique_ptr<BatchEditApi> client(QString path = QStringLiteral("/libraries/Main.quonta"), BatchEditApi::Limits limits = {})
    {
        BatchEditApi::Dependencies deps;
        // The id it is handed goes straight into the header, so a test can see which id the client
        // resolved. It is taken by value and nothing is captured, so the coroutine depends on
        // nothing outside its own frame.
        deps.headers = [](QString id) -> QCoro::Task<LibraryHeaders> {
            co_return LibraryHeaders{{"x-quonta-library-id", id.toUtf8()}, {"x-quonta-desktop-session", "session"}};
        };
        deps.limits = limits;
        return std::make_unique<BatchEditApi>(m_server.base(), std::move(path), std::move(deps));
    }
    // Runs the task to its end and gives the text of what it threw. A task that succeeds gives a
    // marker instead, so a comparison with an expected sentence fails readably.
    template<class Task> QString failureOf(Task task)
    {
        try {
            quonta::waitFor(std::move(task));
        } catch (const std::exception &e) {
            return errorText(e);
        }
        return QStringLiteral("(no failure)");
    }
    // False means either another kind of exception or no exception at all.
    template<class Task> bool failsWithBatchEditException(Task task)
    {
        try {
            quonta::waitFor(std::move(task));
        } catch (const BatchEditException &) {
            return true;
        } catch (...) {
        }
        return false;
    }

private slots:
    // Runs before every test and every data row. Only the resolution is scripted here, so a test
    // must add the batch routes it wants answered.
    void init()
    {
        m_server.heads.clear();
        m_server.answers.clear();
        m_server.answers.insert(kResolve, {200, R"({"library_id":"lib-1"})"});
    }

    // Two previews started together share one resolution, which carries the folder as a form
    // value and no library header; the posts carry the id and the session.
    void oneResolutionForPreviewsStartedTogether()
    {
        m_server.answers.insert(kPreview, {200, R"({"items":[],"has_errors":false,"changed":0})"});
        auto api = client(QStringLiteral("/home/me/My é+lib.quonta"));
        // Both calls are made before either wait, so the second finds the resolution still under
        // way. Waiting in between would only show that a finished one is reused.
        auto first = api->previewRename(payload());
        auto second = api->previewRename(payload());
        quonta::waitFor(std::move(first));
        quonta::waitFor(std::move(second));
        QCOMPARE(m_server.resolutions(), 1);
        const QByteArray resolve = m_server.heads.first();
        // In a form value a bare plus reads as a space, so it must go out as %2B; the space
        // becomes %20 and é its two UTF-8 bytes, %C3%A9. The trailing HTTP/1.1 proves nothing
        // follows the path.
        QVERIFY2(resolve.startsWith("GET /api/libraries/resolve?path=%2Fhome%2Fme%2FMy%20%C3%A9%2Blib.quonta HTTP/1.1"), resolve.constData());
        // Header names have no fixed case, so heads are lowered before they are searched.
        QVERIFY(!resolve.toLower().contains("x-quonta-library-id"));
        const QByteArray post = m_server.heads.last().toLower();
        QVERIFY(post.startsWith("post /api/assets/batch/rename/preview"));
        QVERIFY(post.contains("x-quonta-library-id: lib-1"));
        QVERIFY(post.contains("x-quonta-desktop-session: session"));
        QVERIFY(post.contains("content-type: application/json; charset=utf-8"));
        // A later request reuses it.
        quonta::waitFor(api->previewRename(payload()));
        QCOMPARE(m_server.resolutions(), 1);
    }

    // Every failure as the one sentence a dialog shows.
    void failuresReadAsSentences_data()
    {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString invalid = QStringLiteral("The Quonta library service returned an invalid response.");
        // The message comes back with its outer spaces untouched. In the next row it is nothing
        // but spaces, which counts as no message, and the body is quoted instead.
        QTest::newRow("message") << kText << 500 << QByteArray(R"({"message":"  Disk full "})") << QStringLiteral("  Disk full ");
        QTest::newRow("blank message") << kText << 500 << QByteArray(R"({"message":"  "})") << QStringLiteral(R"(Batch edit failed (HTTP 500): {"message":"  "})");
        QTest::newRow("short text") << kRename << 404 << QByteArray("not found") << QStringLiteral("Batch edit failed (HTTP 404): not found");
        // The limit from both sides: 180 characters are still quoted, 181 leave only the status.
        QTest::newRow("180 characters") << kRename << 404 << QByteArray(180, 'x') << QStringLiteral("Batch edit failed (HTTP 404): ") + QString(180, 'x');
        QTest::newRow("181 characters") << kRename << 404 << QByteArray(181, 'x') << QStringLiteral("Batch edit failed (HTTP 404).");
        QTest::newRow("html") << kRename << 404 << QByteArray("<html>gone</html>") << QStringLiteral("Batch edit failed (HTTP 404).");
        // From here on the status is 200, so it is the body alone that makes the reply a failure.
        QTest::newRow("empty") << kRename << 200 << QByteArray("") << invalid;
        QTest::newRow("null") << kRename << 200 << QByteArray(" null ") << invalid;
        QTest::newRow("list") << kRename << 200 << QByteArray("[]") << invalid;
        QTest::newRow("number") << kRename << 200 << QByteArray("5") << invalid;
        QTest::newRow("no json") << kRename << 200 << QByteArray("{oops") << invalid;
    }
    void failuresReadAsSentences()
    {
        QFETCH(QByteArray, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_server.answers.insert(route, {status, body});
        auto api = client();
        auto call = route == kText ? api->applyText(payload()) : api->applyRename(payload());
        QCOMPARE(failureOf(std::move(call)), expected);
    }

    // A failed resolution is kept: nothing more is asked, every request fails the same way.
    void aFailedResolutionIsKept()
    {
        // The status is 200, but an id of spaces alone counts as none.
        m_server.answers.insert(kResolve, {200, R"({"library_id":"   "})"});
        auto api = client();
        const QString unresolved = QStringLiteral("Quonta could not resolve the current library for this operation.");
        QCOMPARE(failureOf(api->previewRename(payload())), unresolved);
        QCOMPARE(failureOf(api->applyRename(payload())), unresolved);
        QCOMPARE(m_server.resolutions(), 1);
        // The one head is the resolution itself, so neither batch request was sent.
        QCOMPARE(m_server.heads.size(), 1);

        // A refused resolution speaks through the same words as a refused batch.
        m_server.answers.insert(kResolve, {503, R"({"message":"busy"})"});
        // A new client is needed, since the first would go on repeating its kept failure.
        QCOMPARE(failureOf(client()->applyText(payload())), QStringLiteral("busy"));
        // No folder: nothing is sent.
        m_server.heads.clear();
        QCOMPARE(failureOf(client(QStringLiteral("  "))->applyText(payload())),
                 QStringLiteral("The current library is still starting. Try again in a moment."));
        QVERIFY(m_server.heads.isEmpty());
    }

    // Nothing listening, an engine that never answers, a reply that is not UTF-8.
    void transportFailures()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Listening and closing again yields a port that was free a moment ago, so a connection to
        // it is refused.
        const quint16 closed = probe.serverPort();
        probe.close();
        BatchEditApi nowhere(QStringLiteral("http://127.0.0.1:%1").arg(closed), QStringLiteral("/lib"));
        const QString unreachable = failureOf(nowhere.previewRename(payload()));
        // Only the beginning is compared, because the rest is the reason reported for the failed
        // connection.
        QVERIFY2(unreachable.startsWith(QStringLiteral("Could not reach the Quonta library service: ")), qPrintable(unreachable));
        QVERIFY(failsWithBatchEditException(BatchEditApi(QStringLiteral("http://127.0.0.1:%1").arg(closed), QStringLiteral("/lib")).applyRename(payload())));

        BatchEditApi::Limits quick;
        quick.previewHead = 300ms;
        quick.applyHead = 300ms;
        quick.perAsset = 0ms;
        // The resolution is still answered, so it is the preview request that runs into the 300 ms
        // limit.
        m_server.answers.insert(kPreview, {200, {}, true});
        QCOMPARE(failureOf(client(QStringLiteral("/lib"), quick)->previewRename(payload())),
                 QStringLiteral("The Quonta library service did not answer in time."));

        // The byte 0xFF never occurs in UTF-8. The rest is a well-formed reply with status 200, so
        // only the decoding can fail.
        m_server.answers.insert(kText, {200, QByteArray("{\"changed\":\"\xff\"}")});
        auto api = client();
        const QString bad = failureOf(api->applyText(payload()));
        QVERIFY2(bad.contains(QStringLiteral("UTF-8")), qPrintable(bad));
        // The line above showed that this reply fails, so false here means an exception of another
        // type.
        QVERIFY(!failsWithBatchEditException(client()->applyText(payload())));
    }

    // What the replies are read as.
    void repliesAreRead()
    {
        m_server.answers.insert(kPreview, {200, "{}"});
        auto api = client();
        // Missing fields take their defaults, so an empty object is a valid preview with no items.
        QCOMPARE(quonta::waitFor(api->previewRename(payload())), BatchRenamePreview{});
        // The first item leaves out "changed" and "error", which read as false and no error; the
        // second gives both.
        m_server.answers.insert(kPreview, {200, R"({"items":[{"asset_id":"a","original_filename":"a.jpg","new_filename":"a.jpg"},
                                                     {"asset_id":"b","original_filename":"b.jpg","new_filename":"c.jpg","changed":true,"error":"A file with this name already exists"}],
                                            "has_errors":true,"changed":1})"});
        const BatchRenamePreview preview = quonta::waitFor(api->previewRename(payload()));
        QCOMPARE(preview.items.size(), 2);
        QCOMPARE(preview.items[0], (BatchRenamePreviewItem{"a", "a.jpg", "a.jpg", false, std::nullopt}));
        QCOMPARE(preview.items[1].error, std::optional<QString>(QStringLiteral("A file with this name already exists")));
        QVERIFY(preview.hasErrors);
        QCOMPARE(preview.changed, 1);

        m_server.answers.insert(kRename, {200, "{}"});
        // A reply without a count reads as 0 changed, not as a failure.
        QCOMPARE(quonta::waitFor(api->applyRename(payload())), 0);
        m_server.answers.insert(kText, {200, R"({"changed":7})"});
        QCOMPARE(quonta::waitFor(api->applyText(payload())), 7);
        // Values of the wrong kind are a malformed reply, not one of the sentences.
        m_server.answers.insert(kText, {200, R"({"changed":"7"})"});
        QVERIFY(!failsWithBatchEditException(api->applyText(payload())));
        m_server.answers.insert(kPreview, {200, R"({"items":[{"asset_id":1,"original_filename":"a","new_filename":"b"}]})"});
        QVERIFY(!failsWithBatchEditException(api->previewRename(payload())));
        m_server.answers.insert(kPreview, {200, R"({"items":{}})"});
        QVERIFY(!failsWithBatchEditException(api->previewRename(payload())));
    }
};

// No window is needed, but the sockets need an event loop, which the core application provides.
QTEST_GUILESS_MAIN(BatchEditClientTest)
#include "batch_edit_client_test.moc"
