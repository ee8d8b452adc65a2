/*
 * Fetches an asset's PDF from the engine's loopback API and offers it to the viewer as a qrc
 * address backed by memory. A new scope, asset or server address leads to start(), which raises
 * m_generation, reports Loading and runs the coroutine load; its result comes back through
 * settle(), which drops it if a newer start has happened. mountInMemory wraps the bytes in a
 * hand-built Qt resource bundle and registers it.
 */
#include "pdf_download.h"

#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QResource>
#include <QtEndian>
#include <deque>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcAssetDisplay)

namespace {

// Resource bundles are big-endian on every machine. Callers name T explicitly because it sets the
// width: put<quint32>(tree, 0) writes four bytes, put<quint16> two.
template<class T>
void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// The resource system's hash of a path segment.
quint32 segmentHash(QStringView name)
{
    // Must agree with Qt's own hash, since the file is looked up by it. For "ab" it goes from 0x61
    // to 0x610 + 0x62 = 0x672; the top four bits are folded back, so the result keeps 28 bits.
    quint32 h = 0;
    for (const QChar c : name) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xf0000000) >> 23;
        h &= 0x0fffffff;
    }
    return h;
}

// A resource bundle (format 1, uncompressed) of one file `name` holding `bytes`: a root
// directory node and the file's node, then the data and the name.
QByteArray bundleOf(const QString &name, const QByteArray &bytes)
{
    QByteArray tree;
    put<quint32>(tree, 0); // root: name (unused), directory, one child, at node 1
    put<quint16>(tree, 2);
    put<quint32>(tree, 1);
    put<quint32>(tree, 1);
    put<quint32>(tree, 0); // the file: its name, no flags, any territory, the C language, data 0
    put<quint16>(tree, 0);
    put<quint16>(tree, 0);
    put<quint16>(tree, 1);
    put<quint32>(tree, 0);
    QByteArray data;
    // Each file's data is preceded by its length, which the reader uses to find the end.
    put<quint32>(data, quint32(bytes.size()));
    data += bytes;
    QByteArray names;
    put<quint16>(names, quint16(name.size()));
    put<quint32>(names, segmentHash(name));
    for (const QChar c : name)
        put<quint16>(names, c.unicode());
    QByteArray out("qres");
    // The header takes 20 bytes: the magic and four numbers. Both nodes take 14 bytes each, so the
    // data starts at 48, and for a 1000-byte document the names start at 48 + 4 + 1000 = 1052.
    const quint32 treeAt = 20;
    const quint32 dataAt = treeAt + quint32(tree.size());
    const quint32 namesAt = dataAt + quint32(data.size());
    put<quint32>(out, 1);
    put<quint32>(out, treeAt);
    put<quint32>(out, dataAt);
    put<quint32>(out, namesAt);
    return out + tree + data + names;
}

// Registering does not copy the bundle, so the bytes must stay unchanged at the same place until
// they are unregistered with the same pointer and root. The destructor's body does that before the
// members are freed.
struct Mounted {
    QByteArray bundle;
    QString root;
    ~Mounted() { QResource::unregisterResource(reinterpret_cast<const uchar *>(bundle.constData()), root); }
};

} // namespace

QUrl mountInMemory(const QByteArray &bytes)
{
    // Numbers the mounts of the whole process, so a new document does not share an address with
    // one still mounted; the first is "qrc:/quonta-in-memory/1/document.pdf".
    static quint64 next = 0;
    static std::deque<std::unique_ptr<Mounted>> kept;
    auto mounted = std::make_unique<Mounted>();
    mounted->bundle = bundleOf(QStringLiteral("document.pdf"), bytes);
    mounted->root = QStringLiteral("/quonta-in-memory/%1").arg(++next);
    if (!QResource::registerResource(reinterpret_cast<const uchar *>(mounted->bundle.constData()), mounted->root))
        return {};
    const QUrl url(QStringLiteral("qrc:%1/document.pdf").arg(mounted->root));
    // The third mount unregisters the first, whose address then stops working. The address
    // returned was built earlier because mounted is empty after the move.
    kept.push_back(std::move(mounted));
    // The shown document and the one it replaces.
    while (kept.size() > 2)
        kept.pop_front();
    return url;
}

PdfDownload::PdfDownload(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

PdfDownload::~PdfDownload()
{
    disconnect(m_serverConnection);
}

void PdfDownload::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    publish();
    // Must come before start(), which reads the server address set here.
    followServer();
    start();
}

void PdfDownload::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    publish();
    start();
}

void PdfDownload::followServer()
{
    disconnect(m_serverConnection);
    // Cleared first, so that without a scope no address of the former server is left to load from.
    m_serverUrl.clear();
    if (!m_scope)
        return;
    LocalServerState *server = RuntimeScope::of(*m_scope).localServerStateProvider();
    m_serverUrl = server->baseUrlText();
    // The API's address becomes known (or moves): a document still waiting for it is fetched.
    m_serverConnection = connect(server, &LocalServerState::stateChanged, this, [this, server] {
        const QString now = server->baseUrlText();
        if (now == m_serverUrl)
            return;
        m_serverUrl = now;
        // A Ready document is already in memory and needs no server; in any other state a new
        // address is worth another try.
        if (m_status != Status::Ready)
            start();
    });
}

void PdfDownload::start()
{
    // Raising the number is what cancels a load in flight: it runs on, but settle() ignores its
    // result.
    const quint64 generation = ++m_generation;
    if (!m_scope || m_assetId.isEmpty()) {
        settle(generation, Status::Idle, {}, {});
        return;
    }
    // Until the API's address is known the viewer waits (it never reads the encrypted file).
    settle(generation, Status::Loading, {}, {});
    if (!m_serverUrl.isEmpty())
        load(generation, m_assetId, m_serverUrl);
}

// Status, source and error change together and only here, so a publish follows a consistent set.
// Settling to the state already held publishes nothing.
void PdfDownload::settle(quint64 generation, Status status, QUrl source, QString error)
{
    if (generation != m_generation)
        return;
    if (status == m_status && source == m_source && error == m_error)
        return;
    m_status = status;
    m_source = std::move(source);
    m_error = std::move(error);
    if (!m_error.isEmpty())
        qCInfo(lcAssetDisplay) << "PDF download failed:" << m_error;
    publish();
}

// The arguments are taken by value because the coroutine outlives the caller's statement, and the
// members may change while it waits.
QCoro::Task<void> PdfDownload::load(quint64 generation, QString assetId, QString baseUrl)
{
    QPointer<PdfDownload> self(this);
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb".
    const QUrl url(baseUrl + QStringLiteral("/api/assets/") + QString::fromUtf8(QUrl::toPercentEncoding(assetId)) + QStringLiteral("/file"));
    if (!isLoopbackUrl(url)) {
        settle(generation, Status::Failed, {}, QStringLiteral("PDF proxy must be local"));
        co_return;
    }
    QString bound;
    LoopbackReply reply;
    try {
        // Remembered before the first wait, to be compared with the library that is current once
        // the answer is in.
        bound = engineCurrentLibraryId();
        // Fails with "Library binding expired" when the library changes while the headers come.
        auto open = openCurrentLibraryRequest(url);
        QNetworkRequest request = co_await open;
        if (!self)
            co_return;
        if (self->m_send) {
            auto answer = self->m_send(request);
            reply = co_await answer;
        } else {
            if (!self->m_network)
                self->m_network = new QNetworkAccessManager(self);
            auto send = sendLoopbackGet(self->m_network, request);
            reply = co_await send;
        }
    } catch (const std::exception &e) {
        // Status 0 marks a request that got no HTTP answer; the failure then shows this text
        // instead of "HTTP 0".
        reply.status = 0;
        reply.error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    QString now;
    try {
        now = engineCurrentLibraryId();
    } catch (const std::exception &) {
    }
    // Compared before the status, so a library change is reported as such even when it also made
    // the request fail.
    if (now != bound) {
        self->settle(generation, Status::Failed, {}, QStringLiteral("Library changed"));
        co_return;
    }
    if (reply.status != 200) {
        self->settle(generation, Status::Failed, {}, reply.status == 0 ? reply.error : QStringLiteral("HTTP %1").arg(reply.status));
        co_return;
    }
    const QUrl source = mountInMemory(reply.body);
    if (source.isEmpty())
        self->settle(generation, Status::Failed, {}, QStringLiteral("the document could not be kept in memory"));
    else
        self->settle(generation, Status::Ready, source, {});
}
