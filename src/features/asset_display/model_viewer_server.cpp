/*
 * Serves one 3D preview over HTTP on a loopback port. accept hands every connection to the
 * coroutine handle, which reads a single request head, answers the page and the script itself and
 * passes token-bearing requests for the model or the access check to relay. relay asks the engine
 * with the library's headers and sends back either the bare status or the model in chunks. After
 * each wait the coroutines look again at their QPointers and at live(), because the viewer, the
 * socket or the reply may have gone meanwhile. close() raises m_closed and then aborts the
 * connections, which makes waiting coroutines wake and finish.
 */
#include "model_viewer_server.h"

#include <QCoroSignal>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcModelViewer, "quonta.model_viewer")

namespace {

// A request head larger than this, or slower than the time below, is dropped unanswered.
constexpr qsizetype kMaxHead = 16 * 1024;
constexpr auto kHeadTime = std::chrono::seconds(10);
// The relay reads the engine in pieces of this size and waits for the page to take them while
// more than the threshold is still unsent, so the model is never held whole.
constexpr qint64 kChunk = 1024 * 1024;
constexpr qint64 kUnsentLimit = 4 * 1024 * 1024;
// What the engine may have sent ahead of the relay.
constexpr qint64 kUpstreamBuffer = 4 * 1024 * 1024;
// A body or a page that makes no progress for this long ends the transfer.
constexpr auto kStall = std::chrono::seconds(60);

// 'wasm-unsafe-eval' lets the component compile the WebAssembly decoders it carries (meshopt
// and zstd compressed models); it allows no eval of script text.
constexpr auto kPolicy = "default-src 'none'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline'; "
                         "connect-src 'self' blob:; img-src blob: data:; worker-src blob:; object-src 'none'; "
                         "base-uri 'none'; frame-ancestors 'none'";

// Resumes a coroutine on the first of several signals; lives in the coroutine's frame, so a
// source that goes away only disconnects (and wakes it).
class Wake : public QObject {
    Q_OBJECT
public:
    // Call on() for every signal first and then wait() without returning to the event loop: a
    // signal that fires before wait() is not remembered. Callers therefore test the state they
    // need just before building a Wake.
    template<typename T, typename Signal>
    void on(T *object, Signal signal)
    {
        connect(object, signal, this, &Wake::fired);
        connect(object, &QObject::destroyed, this, &Wake::fired);
    }
    // True means that some signal came, false that the time ran out. Destruction of a source also
    // gives true, so the caller must test its QPointer before touching the object again.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout)
    {
        auto fired = qCoro(this, &Wake::fired, timeout);
        co_return (co_await fired).has_value();
    }
signals:
    void fired();
};

// Repeated headers are kept as a list, so handle can refuse a request that carries Host or the
// token twice. one() gives an empty value both for a missing and for a repeated header; count()
// tells the two apart. Names must be asked for in lower case.
struct Head {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QList<QByteArray>> headers; // lower-cased names
    QByteArray one(const char *name) const
    {
        const auto values = headers.value(name);
        return values.size() == 1 ? values.first() : QByteArray();
    }
    int count(const char *name) const { return int(headers.value(name).size()); }
};

// Takes the head without its closing blank line. "GET /model?x=1 HTTP/1.1" gives the method "GET"
// and the path "/model"; a request line that does not split into exactly three parts gives
// nullopt, and so does a header line without a name before its colon.
std::optional<Head> parseHead(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> request = lines.first().trimmed().split(' ');
    if (request.size() != 3 || !request.at(2).startsWith("HTTP/1."))
        return std::nullopt;
    Head head;
    head.method = request.at(0);
    QByteArray target = request.at(1);
    if (const qsizetype q = target.indexOf('?'); q >= 0)
        target.truncate(q);
    head.path = target;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting at '\n' leaves the '\r' on the line; trimming takes it off.
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return std::nullopt;
        head.headers[line.left(colon).trimmed().toLower()].append(line.mid(colon + 1).trimmed());
    }
    return head;
}

// The engine's status is passed on as it is, so codes outside this list do occur; they get a
// filler phrase, as HTTP clients go by the number.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Status";
    }
}

// Ends after the last header line without the blank line that closes the head; callers append that
// "\r\n" themselves. "Connection: close" matches handle, which reads one request per connection.
QByteArray headLines(int status, const QList<std::pair<QByteArray, QByteArray>> &extra)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
           "Cross-Origin-Resource-Policy: same-origin\r\nConnection: close\r\n";
    for (const auto &[name, value] : extra)
        out += name + ": " + value + "\r\n";
    return out;
}

// Sends a whole answer and ends the connection. disconnectFromHost lets the bytes still queued go
// out before it closes, where abort would drop them. A socket that is gone or no longer connected
// is passed over, so callers may answer after a wait.
void answer(QTcpSocket *socket, int status, const QByteArray &body = {},
            QList<std::pair<QByteArray, QByteArray>> extra = {})
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    extra.append({"Content-Length", QByteArray::number(body.size())});
    socket->write(headLines(status, extra) + "\r\n" + body);
    socket->flush();
    socket->disconnectFromHost();
}

// Compares the host as text: "localhost" and https addresses are refused, while any port is taken.
bool isLocalHttp(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"http" && url.host() == u"127.0.0.1";
}

QByteArray drawToken()
{
    // Eight 32-bit numbers fill the 32 bytes, which become 44 characters of the URL alphabet, so
    // the token fits in a fragment and in a header alike.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 8);
    return bytes.toBase64(QByteArray::Base64UrlEncoding);
}

// Compares without an early exit, so the time taken tells nothing of the token.
bool sameToken(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

BrowserModelViewer::BrowserModelViewer(Setup setup) : m_setup(std::move(setup)) {}

// Closing here, before QObject's destructor deletes the children, means m_server and m_network
// still exist while their connections are aborted.
BrowserModelViewer::~BrowserModelViewer() { close(); }

// The only way to make a viewer. The checks on the setup throw before a socket is opened; if
// listening fails, the half-built viewer is destroyed on the way out, and close() copes with the
// missing m_network.
std::unique_ptr<BrowserModelViewer> BrowserModelViewer::start(Setup setup)
{
    if (!isLocalHttp(setup.modelUri) || !isLocalHttp(setup.accessUri))
        throw std::invalid_argument("Model source must be local");
    if (!setup.isCurrent || !setup.isCurrent())
        throw std::logic_error("Library changed");
    std::unique_ptr<BrowserModelViewer> viewer(new BrowserModelViewer(std::move(setup)));
    viewer->m_server = new QTcpServer(viewer.get());
    // Port 0 lets the system choose, so the port can be read only after listen succeeds. uri() and
    // the Host check in handle both depend on it.
    if (!viewer->m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(viewer->m_server->errorString().toStdString());
    viewer->m_port = viewer->m_server->serverPort();
    viewer->m_token = drawToken();
    viewer->m_network = new QNetworkAccessManager(viewer.get());
    // A followed redirect could carry the library's headers to another address. With the manual
    // policy the redirect's status comes back to relay like any other status.
    viewer->m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    connect(viewer->m_server, &QTcpServer::newConnection, viewer.get(), &BrowserModelViewer::accept);
    viewer->m_lifetime.setSingleShot(true);
    connect(&viewer->m_lifetime, &QTimer::timeout, viewer.get(), &BrowserModelViewer::close);
    viewer->m_lifetime.start(viewer->m_setup.lifetime);
    return viewer;
}

// Browsers do not send the fragment with a request, so the token reaches the page's script without
// appearing in the request line. The script has to send it back in the x-quonta-viewer header.
QUrl BrowserModelViewer::uri() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(QStringLiteral("/"));
    url.setFragment(QString::fromLatin1(m_token));
    return url;
}

void BrowserModelViewer::close()
{
    if (m_closed)
        return;
    // Set before anything is aborted, because abort emits signals, and whatever they wake must
    // already find the viewer closed.
    m_closed = true;
    m_lifetime.stop();
    if (m_network) {
        // Aborts relays in flight; their coroutines see the closed flag and stop.
        for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
            reply->abort();
    }
    // Sockets taken from the server are its children, so this also finds those still sending a
    // head or receiving a model.
    if (m_server) {
        m_server->close();
        for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
            socket->abort();
    }
    emit closed();
}

// Asked again after waits, since the preview may have moved on meanwhile. A missing isCurrent
// counts as not live.
bool BrowserModelViewer::live() const
{
    return !m_closed && m_setup.isCurrent && m_setup.isCurrent();
}

QByteArray BrowserModelViewer::pageWith(const QHash<QString, QString> &messages)
{
    // The resource is read once per process, and later calls copy the kept bytes. If it cannot be
    // opened the page stays empty.
    static const QByteArray page = [] {
        QFile file(QStringLiteral(":/quonta/model_viewer/page.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QByteArray json = messagesJson(messages);
    QByteArray out = page;
    // Only the first "__messages__" is replaced; sizeof counts the closing zero, hence the minus
    // one.
    if (const qsizetype at = out.indexOf("__messages__"); at >= 0)
        out.replace(at, qsizetype(sizeof("__messages__") - 1), json);
    return out;
}

QByteArray BrowserModelViewer::messagesJson(const QHash<QString, QString> &messages)
{
    QJsonObject object;
    for (auto it = messages.begin(); it != messages.end(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact).replace("<", "\\u003c");
}

void BrowserModelViewer::accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_closed) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Every later path only has to disconnect or abort the socket: this frees it, and the
        // QPointers in the coroutines turn null.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // its handle.
        handle(socket);
    }
}

QCoro::Task<void> BrowserModelViewer::handle(QTcpSocket *raw)
{
    QPointer<QTcpSocket> socket(raw);
    QPointer<BrowserModelViewer> self(this);
    QByteArray bytes;
    // One deadline covers the whole head, so a client sending a byte at a time gains no extra
    // time.
    const auto deadline = std::chrono::steady_clock::now() + kHeadTime;
    while (!bytes.contains("\r\n\r\n")) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (!socket || left.count() <= 0 || bytes.size() > kMaxHead) {
            if (socket)
                socket->abort();
            co_return;
        }
        if (socket->bytesAvailable() == 0) {
            Wake wake;
            wake.on(socket.data(), &QTcpSocket::readyRead);
            wake.on(socket.data(), &QTcpSocket::disconnected);
            auto waited = wake.wait(left);
            co_await waited;
            continue;
        }
        // Reads at most one byte past the limit: 16385 bytes without the closing blank line exceed
        // 16384, and the next turn drops the connection.
        bytes += socket->read(kMaxHead + 1 - bytes.size());
    }
    // The viewer may have been destroyed during the wait, so this must come before any use of a
    // member.
    if (!self || !socket)
        co_return;
    const std::optional<Head> head = parseHead(bytes.left(bytes.indexOf("\r\n\r\n")));
    const QByteArray expectedHost = "127.0.0.1:" + QByteArray::number(m_port);
    // Host must be exactly this server's address and port, so a request made under another name,
    // "localhost" included, gets 403. Origin may be absent, as in a plain page load, but if
    // present it must name this server.
    const bool accepted = head && head->method == "GET" && head->count("host") == 1 && head->one("host") == expectedHost
        && (head->count("origin") == 0 || (head->count("origin") == 1 && head->one("origin") == "http://" + expectedHost));
    if (!accepted || m_closed) {
        answer(socket, 403);
        co_return;
    }
    // The page and its script are served without the token, because the browser fetches them by
    // itself and cannot add the header.
    if (head->path == "/") {
        answer(socket, 200, pageWith(m_setup.messages),
               {{"Content-Type", "text/html; charset=utf-8"}, {"Content-Security-Policy", kPolicy}});
        co_return;
    }
    if (head->path == "/model-viewer.min.js") {
        answer(socket, 200, m_setup.script, {{"Content-Type", "application/javascript"}});
        co_return;
    }
    // Checked before the path, so a request without the token gets 403 for unknown paths too; 404
    // is seen only with the token.
    if (head->count("x-quonta-viewer") != 1 || !sameToken(head->one("x-quonta-viewer"), m_token) || !live()) {
        answer(socket, 403);
        co_return;
    }
    if (head->path != "/model" && head->path != "/access") {
        answer(socket, 404);
        co_return;
    }
    auto relayed = relay(socket, head->path == "/model");
    co_await relayed;
}

// Makes one engine request for the page. Until the model's head has been written, a failure can
// still be answered with a status; after that the only way to report one is to cut the connection.
QCoro::Task<void> BrowserModelViewer::relay(QPointer<QTcpSocket> socket, bool model)
{
    QPointer<BrowserModelViewer> self(this);
    const auto refuse = [&socket] { answer(socket, 403); };
    if (!live()) {
        refuse();
        co_return;
    }
    LibraryHeaders headers;
    try {
        if (m_setup.headers) {
            auto asked = m_setup.headers();
            headers = co_await asked;
        }
    } catch (const std::exception &e) {
        qCInfo(lcModelViewer) << "no library headers:" << e.what();
        if (self && socket)
            refuse();
        co_return;
    }
    // Fetching the headers may have taken a while; without this check they could be used for a
    // library that is no longer current.
    if (!self || !socket || !live()) {
        if (socket)
            refuse();
        co_return;
    }
    QNetworkRequest request(model ? m_setup.modelUri : m_setup.accessUri);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.setRawHeader(it.key(), it.value());
    QNetworkReply *reply = m_network->get(request);
    // With this much unread, Qt stops taking more from the engine, so a slow page slows the
    // engine's sending as well.
    reply->setReadBufferSize(kUpstreamBuffer);
    QPointer<QNetworkReply> upstream(reply);
    const auto done = [&upstream] {
        if (upstream) {
            upstream->abort();
            upstream->deleteLater();
        }
    };
    bool headKnown = false;
    bool sent = false;
    {
        // Connecting and sending are bounded apart from the engine's time to the answer's head.
        Wake wake;
        // Any of the three ends this stage: a refused connection may finish without ever having
        // sent, and it need not use up the whole timeout.
        wake.on(reply, &QNetworkReply::requestSent);
        wake.on(reply, &QNetworkReply::metaDataChanged);
        wake.on(reply, &QNetworkReply::finished);
        auto waited = wake.wait(m_setup.connectTimeout);
        sent = co_await waited;
    }
    if (upstream && sent) {
        // The second stage has its own deadline, so with the default times the page may wait up to
        // 10 + 30 seconds for a status. The loop looks for the status again after each wake, since
        // a signal alone does not prove that it came.
        const auto deadline = std::chrono::steady_clock::now() + m_setup.headTimeout;
        while (upstream && !upstream->isFinished()
               && !upstream->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            Wake wake;
            wake.on(upstream.data(), &QNetworkReply::metaDataChanged);
            wake.on(upstream.data(), &QNetworkReply::finished);
            auto waited = wake.wait(left);
            co_await waited;
        }
    }
    // Without an answer the attribute is invalid and reads as 0, which counts as no head.
    const int status = upstream ? upstream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    headKnown = status > 0;
    if (!self || !socket || !headKnown || !live()) {
        if (!headKnown && self)
            qCInfo(lcModelViewer) << "the engine did not answer in time";
        done();
        if (socket)
            refuse();
        co_return;
    }
    // For the access check, and for a model answer other than 200, only the status goes on with an
    // empty body; the engine's own body and headers are dropped.
    if (!model || status != 200) {
        done();
        answer(socket, status);
        co_return;
    }
    // The model goes on piece by piece, each piece sent as one chunk: a transfer cut short ends
    // without the closing chunk, which the page sees as a failed read.
    socket->write(headLines(200, {{"Content-Type", "model/gltf-binary"}, {"Transfer-Encoding", "chunked"}}) + "\r\n");
    socket->flush();
    bool complete = false;
    while (true) {
        if (!self || !socket || !upstream || socket->state() != QAbstractSocket::ConnectedState)
            break;
        // Unread bytes come before isFinished, because a finished reply can still hold the end of
        // the model.
        if (upstream->bytesAvailable() > 0) {
            const QByteArray chunk = upstream->read(kChunk);
            // Checked between reading and writing, so a piece that arrives after access ended is
            // not passed on.
            if (!live())
                break;
            // An empty piece would be written as "0\r\n\r\n", the closing chunk, and would end the
            // model early. Sizes are hexadecimal: a full piece of 1 MiB starts with "100000".
            if (!chunk.isEmpty()) {
                socket->write(QByteArray::number(chunk.size(), 16) + "\r\n");
                socket->write(chunk);
                socket->write("\r\n", 2);
                socket->flush();
            }
            // Up to 4 MiB plus the piece just written may be queued here. The stall time starts
            // anew with each wake, so a slow page that keeps taking bytes is not cut off.
            while (socket && socket->bytesToWrite() > kUnsentLimit) {
                Wake wake;
                wake.on(socket.data(), &QTcpSocket::bytesWritten);
                wake.on(socket.data(), &QTcpSocket::disconnected);
                auto waited = wake.wait(kStall);
                if (!co_await waited)
                    break;
            }
            if (socket && socket->bytesToWrite() > kUnsentLimit)
                break;
            continue;
        }
        if (upstream->isFinished()) {
            // An aborted or broken download also counts as finished; only the error tells it from
            // a whole model.
            complete = upstream->error() == QNetworkReply::NoError;
            break;
        }
        Wake wake;
        wake.on(upstream.data(), &QNetworkReply::readyRead);
        wake.on(upstream.data(), &QNetworkReply::finished);
        auto waited = wake.wait(kStall);
        if (!co_await waited)
            break;
    }
    done();
    if (!socket)
        co_return;
    // The closing chunk vouches for the whole model, so it is sent only after an error-free end.
    // Otherwise abort drops what is queued and the page's read fails.
    if (complete && self && live()) {
        socket->write("0\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
    } else {
        socket->abort();
    }
}

#include "model_viewer_server.moc"
