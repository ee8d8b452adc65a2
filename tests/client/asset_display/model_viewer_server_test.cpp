// The 3D viewer's server on a real loopback socket, against a stub engine: who may ask what,
// what is relayed, when a transfer is cut, and how it closes.
#include "asset_display_view_state.h"
#include "model3d_preview_state.h"
#include "model_viewer_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {

// The engine as the relay sees it: answers every request with `status` and `body`, sent in
// pieces so a transfer can be cut between them, or never answers at all.
class StubEngine : public QObject {
public:
    // Goes into the status line as it is, with a placeholder reason phrase "X"; tests set it
    // before they send a request.
    int status = 200;
    QByteArray body;
    // The request is still recorded in `heads`; the socket then stays open without an answer, so
    // the caller's own timeout has to end the wait.
    bool silent = false;
    QList<QByteArray> heads;
    // When empty, both halves of the body go out back to back. When set, it runs once the first
    // half is flushed, and the second half waits 300 ms.
    std::function<void()> afterFirstPiece;

    // Port 0 lets the system pick a free port, which `url` reads back. One newConnection signal
    // can stand for several waiting connections, so the loop drains them all.
    StubEngine()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { take(s); });
        });
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path)); }

private:
    // Answers with the full Content-Length up front, even when the body is sent in two parts. A
    // receiver can therefore tell a cut transfer from a finished one.
    void take(QTcpSocket *s)
    {
        const QByteArray head = s->readAll();
        heads << head;
        if (silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n";
        s->write(out);
        // For an odd size the second part is the longer one: 3 bytes give left(1) and mid(1),
        // which is 2 bytes, so nothing is lost or sent twice.
        const qsizetype half = body.size() / 2;
        s->write(body.left(half));
        // Pushes the first half towards the network now; otherwise it could sit in the write
        // buffer until after the callback has run.
        s->flush();
        if (afterFirstPiece) {
            // The rest follows a little later, after the test changed something.
            afterFirstPiece();
            // The socket is the timer's context, so a socket deleted within the 300 ms cancels the
            // call instead of leaving a dangling pointer. The rest of the body is copied into the
            // lambda and doesn't depend on `body` staying the same.
            QTimer::singleShot(300, s, [s, rest = body.mid(half)] {
                s->write(rest);
                s->disconnectFromHost();
            });
            return;
        }
        s->write(body.mid(half));
        s->disconnectFromHost();
    }
    // Sockets from nextPendingConnection are children of this server, so deleting the stub deletes
    // them too.
    QTcpServer server;
};

// A default Answer, with status 0, means that no complete response head was received.
struct Answer {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool complete = false; // a chunked body ended with its closing chunk
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// Splits a raw response into head and body and undoes chunked encoding. For
// "5\r\nhello\r\n0\r\n\r\n" the first pass finds eol 1 and size 5, needs 1+2+5+2 = 10 bytes and
// takes "hello"; the second reads size 0 and sets `complete`. Without chunking, `complete` stays
// false even for a whole body.
Answer decode(const QByteArray &raw)
{
    Answer a;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return a;
    a.head = raw.left(end);
    // value(1) gives an empty string when the line has no second word, so a malformed status line
    // becomes 0 rather than an out-of-range access.
    a.status = a.head.split(' ').value(1).toInt();
    QByteArray rest = raw.mid(end + 4);
    if (a.header("transfer-encoding") != "chunked") {
        a.body = rest;
        return a;
    }
    while (true) {
        const qsizetype eol = rest.indexOf("\r\n");
        if (eol < 0)
            return a;
        bool ok = false;
        // Chunk sizes are hexadecimal: "1f" means 31 bytes.
        const qsizetype size = rest.left(eol).toLongLong(&ok, 16);
        // A chunk counts once its data and closing line break are all there. A transfer cut inside
        // a chunk thus leaves out that chunk's bytes and keeps `complete` false.
        if (!ok || rest.size() < eol + 2 + size + 2)
            return a;
        if (size == 0) {
            a.complete = true;
            return a;
        }
        a.body += rest.mid(eol + 2, size);
        rest = rest.mid(eol + 2 + size + 2);
    }
}

// Sends `request` as it is and reads until the server closes (at most 5 s).
Answer ask(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write(request);
    QByteArray raw;
    QElapsedTimer clock;
    clock.start();
    // qWait runs this thread's event loop, which the stub engine needs to accept and answer. A
    // blocking read here would stall it.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        QTest::qWait(5);
        raw += socket.readAll();
    }
    // Picks up bytes that arrived together with the close, after the last read in the loop.
    raw += socket.readAll();
    return decode(raw);
}

// Each line in `extra` must bring its own "\r\n", because the final "\r\n" added here is the blank
// line that ends the head.
QByteArray get(const QByteArray &path, const QByteArray &host, const QByteArray &extra = {}, const QByteArray &method = "GET")
{
    return method + ' ' + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n";
}

} // namespace

class ModelViewerServerTest : public QObject {
    Q_OBJECT

    StubEngine *engine = nullptr;
    // The isCurrent callback reads this at the time of each call, so a test can change the answer
    // while a viewer is running.
    bool current = true;
    int headerCalls = 0;

    // Builds a setup pointing at the current stub, so `init` must have run. Callers may change
    // fields before passing it to start.
    BrowserModelViewer::Setup setup(const QHash<QString, QString> &messages = {})
    {
        BrowserModelViewer::Setup s;
        s.modelUri = engine->url(QStringLiteral("/api/assets/a1/file"));
        s.accessUri = engine->url(QStringLiteral("/api/assets/a1"));
        s.headers = [this]() -> QCoro::Task<LibraryHeaders> {
            ++headerCalls;
            co_return LibraryHeaders{{"x-quonta-library-id", "lib-1"}, {"x-quonta-desktop-session", "secret"}};
        };
        s.isCurrent = [this] { return current; };
        s.messages = messages;
        // requestsAreGuarded compares the served script with this exact text.
        s.script = "console.log('component')";
        // Both limits stay well below the 5 s that `ask` waits, so a timeout in the viewer shows
        // up as an answer and not as the client giving up.
        s.connectTimeout = std::chrono::milliseconds(1500);
        s.headTimeout = std::chrono::milliseconds(1500);
        return s;
    }
    // The token travels in the URL fragment, which browsers don't send to a server. Requests have
    // to carry it in the x-quonta-viewer header instead.
    QByteArray token(const BrowserModelViewer &viewer) { return viewer.uri().fragment().toLatin1(); }
    QByteArray host(const BrowserModelViewer &viewer) { return "127.0.0.1:" + QByteArray::number(viewer.port()); }

private slots:
    // Qt Test calls this before every test function and data row on the same object, so state
    // changed by one row must be reset here.
    void init()
    {
        engine = new StubEngine;
        current = true;
        headerCalls = 0;
    }
    // Runs after the test function has returned and its local viewer is destroyed, so the engine
    // outlives the viewer that relays to it.
    void cleanup() { delete engine; }

    void startRefusesWhatIsNotLocal_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("isCurrent");
        QTest::addColumn<QString>("error");
        // The first two rows keep the check true, so the address alone causes the refusal. The
        // last uses an accepted form of address, which leaves the check as the cause.
        QTest::newRow("https") << "https://127.0.0.1:9/api/assets/a/file" << true << "Model source must be local";
        QTest::newRow("localhost") << "http://localhost:9/api/assets/a/file" << true << "Model source must be local";
        QTest::newRow("check false") << "http://127.0.0.1:9/api/assets/a/file" << false << "Library changed";
    }
    void startRefusesWhatIsNotLocal()
    {
        QFETCH(QString, model);
        QFETCH(bool, isCurrent);
        QFETCH(QString, error);
        auto s = setup();
        s.modelUri = QUrl(model);
        current = isCurrent;
        try {
            BrowserModelViewer::start(s);
            // QFAIL marks the test failed and returns, so a start that succeeds can't pass
            // unnoticed.
            QFAIL("started");
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void theTokenIsRandomAndFortyFourLong()
    {
        auto a = BrowserModelViewer::start(setup());
        auto b = BrowserModelViewer::start(setup());
        QCOMPARE(token(*a).size(), 44);
        QVERIFY(token(*a).endsWith('='));
        QVERIFY(token(*a) != token(*b));
        // Both viewers are still alive here, so they can't share a port.
        QVERIFY(a->port() != b->port());
        QCOMPARE(a->uri().toString(QUrl::RemoveFragment), QStringLiteral("http://127.0.0.1:%1/").arg(a->port()));
    }

    // Who may ask for what: Host, Origin, method and token, on every path.
    void requestsAreGuarded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("hostKind"); // "right", "localhost"
        QTest::addColumn<QByteArray>("origin");   // "", "right", or a literal origin
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::newRow("page") << QByteArray("GET") << QByteArray("/") << QByteArray("right") << QByteArray() << false << 200;
        QTest::newRow("page with query") << QByteArray("GET") << QByteArray("/?x=1") << QByteArray("right") << QByteArray() << false << 200;
        QTest::newRow("page, own origin") << QByteArray("GET") << QByteArray("/") << QByteArray("right") << QByteArray("right") << false << 200;
        QTest::newRow("page, localhost") << QByteArray("GET") << QByteArray("/") << QByteArray("localhost") << QByteArray() << false << 403;
        QTest::newRow("page, other origin") << QByteArray("GET") << QByteArray("/") << QByteArray("right") << QByteArray("http://evil.test") << false << 403;
        // This row and the next carry a valid token, so the 403 comes from the method.
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("/") << QByteArray("right") << QByteArray() << true << 403;
        QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray("/model") << QByteArray("right") << QByteArray() << true << 403;
        // A script tag can't add custom headers, so the component has to be served without the
        // token.
        QTest::newRow("script without token") << QByteArray("GET") << QByteArray("/model-viewer.min.js") << QByteArray("right") << QByteArray() << false << 200;
        QTest::newRow("model without token") << QByteArray("GET") << QByteArray("/model") << QByteArray("right") << QByteArray() << false << 403;
        // With the token an unknown path is 404, without it 403: a caller lacking the token
        // doesn't learn which paths exist.
        QTest::newRow("other with token") << QByteArray("GET") << QByteArray("/other") << QByteArray("right") << QByteArray() << true << 404;
        QTest::newRow("other without token") << QByteArray("GET") << QByteArray("/other") << QByteArray("right") << QByteArray() << false << 403;
        QTest::newRow("model with token") << QByteArray("GET") << QByteArray("/model") << QByteArray("right") << QByteArray() << true << 200;
    }
    void requestsAreGuarded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, hostKind);
        QFETCH(QByteArray, origin);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        engine->body = "glTF-bytes";
        auto viewer = BrowserModelViewer::start(setup());
        const QByteArray right = host(*viewer);
        QByteArray extra;
        if (!origin.isEmpty())
            extra += "Origin: " + (origin == "right" ? "http://" + right : origin) + "\r\n";
        if (withToken)
            extra += "x-quonta-viewer: " + token(*viewer) + "\r\n";
        const Answer a = ask(viewer->port(), get(path, hostKind == "right" ? right : "localhost:" + QByteArray::number(viewer->port()), extra, method));
        QCOMPARE(a.status, status);
        // The fixed headers go with every answer, refusals included.
        QCOMPARE(a.header("cache-control"), QByteArray("no-store"));
        QCOMPARE(a.header("referrer-policy"), QByteArray("no-referrer"));
        QCOMPARE(a.header("x-content-type-options"), QByteArray("nosniff"));
        QCOMPARE(a.header("cross-origin-resource-policy"), QByteArray("same-origin"));
        if (status != 200)
            QVERIFY(a.body.isEmpty());
        if (path.startsWith("/?") || path == "/") {
            if (status == 200) {
                QVERIFY(a.header("content-security-policy").startsWith("default-src 'none';"));
                QVERIFY(a.header("content-type").startsWith("text/html"));
            }
        } else if (path == "/model-viewer.min.js") {
            QCOMPARE(a.header("content-type"), QByteArray("application/javascript"));
            QCOMPARE(a.body, QByteArray("console.log('component')"));
        } else if (path == "/model" && status == 200) {
            QCOMPARE(a.header("content-type"), QByteArray("model/gltf-binary"));
            QCOMPARE(a.body, QByteArray("glTF-bytes"));
            // Set by `decode` when it meets the closing chunk, so this also proves that the model
            // is sent chunked and to its end.
            QVERIFY(a.complete);
            // The library's headers went upstream, and only there.
            QVERIFY(engine->heads.value(0).contains("x-quonta-desktop-session: secret"));
            QVERIFY(!a.head.contains("secret"));
        }
    }

    void messagesCannotEndThePageScript()
    {
        auto viewer = BrowserModelViewer::start(setup({{QStringLiteral("failed"), QStringLiteral("</script><b>x")}}));
        const Answer a = ask(viewer->port(), get("/", host(*viewer)));
        QVERIFY(!a.body.contains("__messages__"));
        QVERIFY(a.body.contains("\\u003c/script>\\u003cb>x"));
        QCOMPARE(a.body.count("</script>"), qsizetype(2)); // the component's tag and the page's own
    }

    void accessRelaysTheEngineStatus_data()
    {
        QTest::addColumn<int>("status");
        // A 302 must come back as 302: the viewer reports a redirect and doesn't follow it.
        for (int s : {200, 204, 302, 403, 404, 500})
            QTest::addRow("%d", s) << s;
    }
    void accessRelaysTheEngineStatus()
    {
        QFETCH(int, status);
        engine->status = status;
        // Given a body on purpose, to show that the access answer passes on the status alone.
        engine->body = "{\"id\":\"a1\"}";
        auto viewer = BrowserModelViewer::start(setup());
        const Answer a = ask(viewer->port(), get("/access", host(*viewer), "x-quonta-viewer: " + token(*viewer) + "\r\n"));
        QCOMPARE(a.status, status);
        QVERIFY(a.body.isEmpty());
    }

    void aModelRefusedUpstreamKeepsItsStatusAndNoBody()
    {
        engine->status = 415;
        engine->body = "{\"message\":\"no\"}";
        auto viewer = BrowserModelViewer::start(setup());
        const Answer a = ask(viewer->port(), get("/model", host(*viewer), "x-quonta-viewer: " + token(*viewer) + "\r\n"));
        QCOMPARE(a.status, 415);
        QVERIFY(a.body.isEmpty());
    }

    // The first 1 MiB goes out at once, the check turns false about 150 ms later, and the second
    // half would follow at 300 ms. The status is still 200 because the head was sent before the
    // change; the missing closing chunk is what tells the client that the model is incomplete.
    void aCheckTurningFalseEndsTheTransfer()
    {
        engine->body = QByteArray(2 * 1024 * 1024, 'g');
        engine->afterFirstPiece = [this] { QTimer::singleShot(150, this, [this] { current = false; }); };
        auto viewer = BrowserModelViewer::start(setup());
        const Answer a = ask(viewer->port(), get("/model", host(*viewer), "x-quonta-viewer: " + token(*viewer) + "\r\n"));
        QCOMPARE(a.status, 200);
        QVERIFY(!a.complete);
        QVERIFY(a.body.size() < engine->body.size());
        // And every guarded request is refused from then on.
        QCOMPARE(ask(viewer->port(), get("/access", host(*viewer), "x-quonta-viewer: " + token(*viewer) + "\r\n")).status, 403);
    }

    // The viewer's 1500 ms head timeout must turn into a 403. Had `ask` reached its 5 s limit
    // first, the status would be 0.
    void aSilentEngineIsRefusedInTime()
    {
        engine->silent = true;
        auto viewer = BrowserModelViewer::start(setup());
        QElapsedTimer clock;
        clock.start();
        const Answer a = ask(viewer->port(), get("/model", host(*viewer), "x-quonta-viewer: " + token(*viewer) + "\r\n"));
        QCOMPARE(a.status, 403);
        QVERIFY(clock.elapsed() < 4900); // answered, not left to the client's own limit
    }

    void closeTwiceAndThePortIsGone()
    {
        auto viewer = BrowserModelViewer::start(setup());
        // Saved before closing, since the connection attempt below needs the old number.
        const quint16 port = viewer->port();
        viewer->close();
        viewer->close();
        QVERIFY(viewer->isClosed());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(!socket.waitForConnected(1000));
    }

    void itClosesItselfAtTheEndOfItsLifetime()
    {
        auto s = setup();
        s.lifetime = std::chrono::milliseconds(200);
        auto viewer = BrowserModelViewer::start(s);
        QVERIFY(!viewer->isClosed());
        // Keeps the event loop running while it polls, so the viewer's 200 ms lifetime can run
        // out; 3 s is only the upper bound.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->isClosed(), 3000);
    }

    // Only a ".glb" file is read as it is; every other format goes through the engine's conversion.
    void theModelRouteFollowsTheFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("route");
        QTest::newRow("glb") << "chair.glb" << "file";
        QTest::newRow("GLB") << "CHAIR.GLB" << "file";
        QTest::newRow("gltf") << "chair.gltf" << "preview-model";
        QTest::newRow("obj") << "chair.obj" << "preview-model";
        // Guards against a test for ".glb" anywhere in the name: the last extension decides, in
        // either case.
        QTest::newRow("glb in the middle") << "chair.glb.obj" << "preview-model";
    }
    void theModelRouteFollowsTheFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, route);
        QCOMPARE(modelSourceRoute(name), route);
    }

    // Host and method are valid, so the size of the head is the one reason to refuse. The
    // connection ends without a response, which `decode` reports as status 0.
    void anOversizedHeadIsDropped()
    {
        auto viewer = BrowserModelViewer::start(setup());
        const Answer a = ask(viewer->port(), get("/", host(*viewer), "X-Pad: " + QByteArray(20000, 'p') + "\r\n"));
        QCOMPARE(a.status, 0);
    }
};

// Sockets and timers need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(ModelViewerServerTest)
#include "model_viewer_server_test.moc"
