#include "model_viewer_server.h"

#include <QCoroSignal>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <cctype>
#include <optional>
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
// What the engine may have sent ahead of the relay, and the most its answer's head may hold.
constexpr qint64 kUpstreamBuffer = 4 * 1024 * 1024;
constexpr qsizetype kMaxUpstreamHead = 64 * 1024;
// A body or a page that makes no progress for this long ends the transfer.
constexpr auto kStall = std::chrono::seconds(60);

constexpr auto kPolicy = "default-src 'none'; script-src 'self' 'unsafe-inline'; style-src 'unsafe-inline'; "
                         "connect-src 'self' blob:; img-src blob: data:; worker-src blob:; object-src 'none'; "
                         "base-uri 'none'; frame-ancestors 'none'";

// Resumes a coroutine on the first of several signals; lives in the coroutine's frame, so a
// source that goes away only disconnects (and wakes it).
class Wake : public QObject {
    Q_OBJECT
public:
    template<typename T, typename Signal>
    void on(T *object, Signal signal)
    {
        connect(object, signal, this, &Wake::fired);
        connect(object, &QObject::destroyed, this, &Wake::fired);
    }
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout)
    {
        auto fired = qCoro(this, &Wake::fired, timeout);
        co_return (co_await fired).has_value();
    }
signals:
    void fired();
};

// One GET to the engine on a socket of its own: a head bounded in size and time, then a body
// framed by its length, by chunks, or by the close, handed on in pieces. Anything the framing
// does not allow (a bad chunk size, a body cut short, a stall) ends the body as incomplete.
class Upstream {
public:
    explicit Upstream(QTcpSocket *socket) : m_socket(socket) { socket->setReadBufferSize(kUpstreamBuffer); }
    ~Upstream() { drop(); }
    Upstream(const Upstream &) = delete;
    Upstream &operator=(const Upstream &) = delete;

    // The answer's status, or 0 when there is none in time (or the request cannot be sent).
    QCoro::Task<int> open(QUrl url, LibraryHeaders headers, std::chrono::milliseconds connectTimeout,
                          std::chrono::milliseconds headTimeout)
    {
        QByteArray request = "GET " + url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery())
            request += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        request += " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(url.port(80)) + "\r\n";
        for (auto it = headers.begin(); it != headers.end(); ++it) {
            if (!isToken(it.key()) || it.value().contains('\r') || it.value().contains('\n'))
                co_return 0;
            request += it.key() + ": " + it.value() + "\r\n";
        }
        request += "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";

        // Connecting and sending are bounded apart from the engine's time to the answer's head.
        const auto sendBy = std::chrono::steady_clock::now() + connectTimeout;
        m_socket->connectToHost(QHostAddress::LocalHost, quint16(url.port(80)));
        while (m_socket && m_socket->state() != QAbstractSocket::ConnectedState) {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                co_return 0;
            const bool woke = co_await waitFor(sendBy, &QTcpSocket::connected);
            if (!woke)
                co_return 0;
        }
        if (!m_socket)
            co_return 0;
        m_socket->write(request);
        while (m_socket && m_socket->bytesToWrite() > 0) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                co_return 0;
            const bool woke = co_await waitFor(sendBy, &QTcpSocket::bytesWritten);
            if (!woke)
                co_return 0;
        }
        const auto headBy = std::chrono::steady_clock::now() + headTimeout;
        while (true) {
            const std::optional<QByteArray> statusLine = co_await line(headBy);
            if (!statusLine)
                co_return 0;
            const QList<QByteArray> parts = statusLine->split(' ');
            bool ok = false;
            const int status = parts.value(1).toInt(&ok);
            if (parts.size() < 2 || !parts.first().startsWith("HTTP/1.") || !ok || status < 100 || status > 599)
                co_return 0;
            qint64 length = -1;
            bool chunked = false;
            qsizetype headSize = statusLine->size();
            while (true) {
                const std::optional<QByteArray> header = co_await line(headBy);
                if (!header)
                    co_return 0;
                if (header->isEmpty())
                    break;
                headSize += header->size();
                if (headSize > kMaxUpstreamHead)
                    co_return 0;
                const qsizetype colon = header->indexOf(':');
                if (colon <= 0)
                    co_return 0;
                const QByteArray name = header->left(colon).trimmed().toLower();
                const QByteArray value = header->mid(colon + 1).trimmed();
                if (name == "content-length") {
                    const qint64 parsed = value.toLongLong(&ok);
                    if (!ok || parsed < 0 || (length >= 0 && length != parsed))
                        co_return 0;
                    length = parsed;
                } else if (name == "transfer-encoding") {
                    chunked = value.toLower() == "chunked";
                    if (!chunked)
                        co_return 0;
                }
            }
            if (status < 200) // an interim answer: the real one follows
                continue;
            m_framing = chunked ? Framing::Chunked : length >= 0 ? Framing::Length : Framing::UntilClose;
            m_left = chunked ? 0 : length;
            m_ended = m_framing == Framing::Length && length == 0;
            co_return status;
        }
    }

    // Reads the body's next piece into `piece` (its size is the most taken); 0 once the body
    // ended, whole or not. The one buffer serves every piece, so a long body costs no allocations.
    QCoro::Task<qint64> next(QByteArray *piece)
    {
        const qint64 most = piece->size();
        while (m_socket && !m_ended && !m_broken) {
            if (m_framing == Framing::Chunked && m_left == 0) {
                const auto by = std::chrono::steady_clock::now() + kStall;
                if (m_chunkSeen) {
                    const std::optional<QByteArray> end = co_await line(by);
                    if (!end || !end->isEmpty())
                        break;
                }
                m_chunkSeen = true;
                const std::optional<QByteArray> sizeLine = co_await line(by);
                bool ok = false;
                const qint64 size = sizeLine ? sizeLine->left(sizeLine->indexOf(';')).trimmed().toLongLong(&ok, 16) : -1;
                if (!ok || size < 0)
                    break;
                if (size == 0) {
                    // Trailers, if any, up to the empty line.
                    qsizetype trailers = 0;
                    while (true) {
                        const std::optional<QByteArray> trailer = co_await line(by);
                        if (!trailer || (trailers += trailer->size()) > kMaxUpstreamHead) {
                            m_broken = true;
                            co_return 0;
                        }
                        if (trailer->isEmpty())
                            break;
                    }
                    m_ended = true;
                    co_return 0;
                }
                m_left = size;
                continue;
            }
            if (m_socket->bytesAvailable() > 0) {
                const qint64 want = m_framing == Framing::UntilClose ? most : std::min(most, m_left);
                const qint64 got = m_socket->read(piece->data(), want);
                if (got <= 0)
                    break;
                if (m_framing != Framing::UntilClose) {
                    m_left -= got;
                    if (m_framing == Framing::Length && m_left == 0)
                        m_ended = true;
                }
                co_return got;
            }
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                // Closed by the engine: the end of a body framed by the close, otherwise cut short.
                if (m_framing == Framing::UntilClose)
                    m_ended = true;
                break;
            }
            const bool woke = co_await waitFor(std::chrono::steady_clock::now() + kStall, &QTcpSocket::readyRead);
            if (!woke)
                break;
        }
        if (!m_ended)
            m_broken = true;
        co_return 0;
    }

    // The body reached its end as its framing says.
    bool complete() const { return m_ended && !m_broken; }

    void drop()
    {
        if (m_socket) {
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
    }

private:
    enum class Framing { Length, Chunked, UntilClose };

    static bool isToken(const QByteArray &name)
    {
        if (name.isEmpty())
            return false;
        for (const char c : name) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
                return false;
        }
        return true;
    }

    // Waits until `signal`, a close, or `by`; false when the time ran out or the socket went.
    template<typename Signal>
    QCoro::Task<bool> waitFor(std::chrono::steady_clock::time_point by, Signal signal)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(by - std::chrono::steady_clock::now());
        if (!m_socket || left.count() <= 0)
            co_return false;
        Wake wake;
        wake.on(m_socket.data(), signal);
        wake.on(m_socket.data(), &QTcpSocket::disconnected);
        wake.on(m_socket.data(), &QAbstractSocket::errorOccurred);
        const bool fired = co_await wake.wait(left);
        co_return fired && m_socket;
    }

    // One line without its CR LF, at most a head's size long, by `by`.
    QCoro::Task<std::optional<QByteArray>> line(std::chrono::steady_clock::time_point by)
    {
        while (m_socket && !m_socket->canReadLine()) {
            if (m_socket->bytesAvailable() > kMaxUpstreamHead || m_socket->state() != QAbstractSocket::ConnectedState)
                co_return std::nullopt;
            const bool woke = co_await waitFor(by, &QTcpSocket::readyRead);
            if (!woke)
                co_return std::nullopt;
        }
        if (!m_socket)
            co_return std::nullopt;
        QByteArray text = m_socket->readLine(kMaxUpstreamHead + 2);
        if (!text.endsWith('\n'))
            co_return std::nullopt;
        text.chop(text.endsWith("\r\n") ? 2 : 1);
        co_return text;
    }

    QPointer<QTcpSocket> m_socket;
    Framing m_framing = Framing::UntilClose;
    qint64 m_left = 0;
    bool m_chunkSeen = false;
    bool m_ended = false;
    bool m_broken = false;
};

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

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    default: return "Status";
    }
}

QByteArray headLines(int status, const QList<std::pair<QByteArray, QByteArray>> &extra)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\n"
           "Cross-Origin-Resource-Policy: same-origin\r\nConnection: close\r\n";
    for (const auto &[name, value] : extra)
        out += name + ": " + value + "\r\n";
    return out;
}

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

bool isLocalHttp(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"http" && url.host() == u"127.0.0.1";
}

QByteArray drawToken()
{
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

BrowserModelViewer::~BrowserModelViewer() { close(); }

std::unique_ptr<BrowserModelViewer> BrowserModelViewer::start(Setup setup)
{
    if (!isLocalHttp(setup.modelUri) || !isLocalHttp(setup.accessUri))
        throw std::invalid_argument("Model source must be local");
    if (!setup.isCurrent || !setup.isCurrent())
        throw std::logic_error("Library changed");
    std::unique_ptr<BrowserModelViewer> viewer(new BrowserModelViewer(std::move(setup)));
    viewer->m_server = new QTcpServer(viewer.get());
    if (!viewer->m_server->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error(viewer->m_server->errorString().toStdString());
    viewer->m_port = viewer->m_server->serverPort();
    viewer->m_token = drawToken();
    viewer->m_upstreams = new QObject(viewer.get());
    connect(viewer->m_server, &QTcpServer::newConnection, viewer.get(), &BrowserModelViewer::accept);
    viewer->m_lifetime.setSingleShot(true);
    connect(&viewer->m_lifetime, &QTimer::timeout, viewer.get(), &BrowserModelViewer::close);
    viewer->m_lifetime.start(viewer->m_setup.lifetime);
    return viewer;
}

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
    m_closed = true;
    m_lifetime.stop();
    if (m_upstreams) {
        // Aborts relays in flight; their coroutines see the closed flag and stop.
        for (QTcpSocket *upstream : m_upstreams->findChildren<QTcpSocket *>())
            upstream->abort();
    }
    if (m_server) {
        m_server->close();
        for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>())
            socket->abort();
    }
    emit closed();
}

bool BrowserModelViewer::live() const
{
    return !m_closed && m_setup.isCurrent && m_setup.isCurrent();
}

QByteArray BrowserModelViewer::pageWith(const QHash<QString, QString> &messages)
{
    static const QByteArray page = [] {
        QFile file(QStringLiteral(":/quonta/model_viewer/page.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QJsonObject object;
    for (auto it = messages.begin(); it != messages.end(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact).replace("<", "\\u003c");
    QByteArray out = page;
    if (const qsizetype at = out.indexOf("__messages__"); at >= 0)
        out.replace(at, qsizetype(sizeof("__messages__") - 1), json);
    return out;
}

void BrowserModelViewer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_closed) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        handle(socket);
    }
}

QCoro::Task<void> BrowserModelViewer::handle(QTcpSocket *raw)
{
    QPointer<QTcpSocket> socket(raw);
    QPointer<BrowserModelViewer> self(this);
    QByteArray bytes;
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
        bytes += socket->read(kMaxHead + 1 - bytes.size());
    }
    if (!self || !socket)
        co_return;
    const std::optional<Head> head = parseHead(bytes.left(bytes.indexOf("\r\n\r\n")));
    const QByteArray expectedHost = "127.0.0.1:" + QByteArray::number(m_port);
    const bool accepted = head && head->method == "GET" && head->count("host") == 1 && head->one("host") == expectedHost
        && (head->count("origin") == 0 || (head->count("origin") == 1 && head->one("origin") == "http://" + expectedHost));
    if (!accepted || m_closed) {
        answer(socket, 403);
        co_return;
    }
    if (head->path == "/") {
        answer(socket, 200, pageWith(m_setup.messages),
               {{"Content-Type", "text/html; charset=utf-8"}, {"Content-Security-Policy", kPolicy}});
        co_return;
    }
    if (head->path == "/model-viewer.min.js") {
        answer(socket, 200, m_setup.script, {{"Content-Type", "application/javascript"}});
        co_return;
    }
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
    if (!self || !socket || !live()) {
        if (socket)
            refuse();
        co_return;
    }
    Upstream upstream(new QTcpSocket(m_upstreams));
    const int status = co_await upstream.open(model ? m_setup.modelUri : m_setup.accessUri, headers,
                                              m_setup.connectTimeout, m_setup.headTimeout);
    if (!self || !socket || status <= 0 || !live()) {
        if (status <= 0 && self)
            qCInfo(lcModelViewer) << "the engine did not answer in time";
        if (socket)
            refuse();
        co_return;
    }
    if (!model || status != 200) {
        upstream.drop();
        answer(socket, status);
        co_return;
    }
    // The model goes on piece by piece, each piece sent as one chunk: a transfer cut short ends
    // without the closing chunk, which the page sees as a failed read.
    socket->write(headLines(200, {{"Content-Type", "model/gltf-binary"}, {"Transfer-Encoding", "chunked"}}) + "\r\n");
    socket->flush();
    QByteArray piece(kChunk, Qt::Uninitialized);
    while (true) {
        if (!self || !socket || socket->state() != QAbstractSocket::ConnectedState)
            break;
        const qint64 size = co_await upstream.next(&piece);
        if (size <= 0 || !self || !socket || !live())
            break;
        const QByteArray sizeLine = QByteArray::number(size, 16) + "\r\n";
        if (socket->write(sizeLine) < 0 || socket->write(piece.constData(), size) < 0 || socket->write("\r\n", 2) < 0)
            break;
        socket->flush();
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
    }
    const bool complete = upstream.complete();
    upstream.drop();
    if (!socket)
        co_return;
    if (complete && self && live()) {
        socket->write("0\r\n\r\n");
        socket->flush();
        socket->disconnectFromHost();
    } else {
        socket->abort();
    }
}

#include "model_viewer_server.moc"
