/*
 * Keeps one entry of captures per watched asset and tells listeners through `changed` when it is
 * replaced. A first watch, an invalidation or a new server address or library starts `refresh`,
 * which publishes an empty Loading entry, awaits `load` and then publishes its list or its error.
 * `load` builds the request, sends it for the current library and parses the reply; called
 * directly, it also updates an entry that is not loading. The coroutines may outlive the provider,
 * so each checks a QPointer to it after waiting.
 */
#include "url_captures_provider.h"

#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

UrlCapturesProvider::UrlCapturesProvider(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    RuntimeScope &runtime = RuntimeScope::of(scope);
    m_knownServer = serverUrl();
    m_knownLibrary = runtime.libraryPathSyncProvider()->state();
    connect(runtime.localServerStateProvider(), &LocalServerState::stateChanged, this, [this] {
        // A state change that leaves the address alone must not reload: every entry would go back
        // to Loading and be asked for again.
        if (serverUrl() == m_knownServer)
            return;
        m_knownServer = serverUrl();
        reloadAll();
    });
    connect(runtime.libraryPathSyncProvider(), &DerivedProviderBase::stateChanged, this, [this] {
        const std::optional<QString> now = RuntimeScope::of(m_scope).libraryPathSyncProvider()->state();
        if (now == m_knownLibrary)
            return;
        m_knownLibrary = now;
        reloadAll();
    });
}

QString UrlCapturesProvider::serverUrl() const { return RuntimeScope::of(m_scope).localServerStateProvider()->baseUrlText(); }

std::shared_ptr<void> UrlCapturesProvider::watch(const QString &assetId)
{
    Slot &slot = m_slots[assetId];
    // Later watchers only raise the count and share the entry already there.
    if (++slot.watchers == 1)
        refresh(assetId);
    const QPointer<UrlCapturesProvider> self(this);
    // The pointer held is null, so a handle tests as false; its deleter still runs once, when the
    // last copy goes. Copies of one handle therefore count as a single watcher.
    return std::shared_ptr<void>(nullptr, [self, assetId](void *) {
        if (!self)
            return;
        auto it = self->m_slots.find(assetId);
        if (it != self->m_slots.end() && --it->watchers <= 0)
            self->m_slots.erase(it);
    });
}

UrlCapturesProvider::Entry UrlCapturesProvider::entry(const QString &assetId) const
{
    const auto it = m_slots.constFind(assetId);
    return it == m_slots.constEnd() ? Entry{} : it->entry;
}

void UrlCapturesProvider::invalidate(const QString &assetId)
{
    if (m_slots.contains(assetId))
        refresh(assetId);
}

void UrlCapturesProvider::reloadAll()
{
    // `keys()` is a list of its own, so a `changed` handler that adds or drops a watch cannot
    // disturb this loop.
    for (const QString &id : m_slots.keys())
        refresh(id);
}

void UrlCapturesProvider::publish(const QString &assetId, Entry entry)
{
    // An answer for an entry whose last watcher has left is dropped here, and does not bring the
    // slot back.
    auto it = m_slots.find(assetId);
    if (it == m_slots.end())
        return;
    it->entry = std::move(entry);
    emit changed(assetId);
}

// One load at a time per entry counts: an older answer arriving late is dropped.
QCoro::Task<void> UrlCapturesProvider::refresh(QString assetId)
{
    const QPointer<UrlCapturesProvider> self(this);
    // With two refreshes running as generations 1 and 2, the answer to 1 finds 2 in the slot and
    // is not published.
    const quint64 generation = ++m_slots[assetId].generation;
    // Loading also makes `load` leave the entry alone, so the result is published below, after the
    // generation check.
    publish(assetId, Entry{});
    Entry done;
    try {
        auto read = load(assetId);
        done.captures = co_await read;
        done.status = Status::Loaded;
    } catch (const std::exception &e) {
        done.status = Status::Failed;
        done.error = QString::fromUtf8(e.what());
    }
    // The provider may have been destroyed during the wait; up to here only the coroutine's own
    // locals are touched.
    if (!self)
        co_return;
    const auto it = self->m_slots.constFind(assetId);
    if (it != self->m_slots.constEnd() && it->generation == generation)
        self->publish(assetId, std::move(done));
}

QCoro::Task<QList<UrlCapture>> UrlCapturesProvider::load(QString assetId, LoopbackSend send)
{
    const QPointer<UrlCapturesProvider> self(this);
    const QString server = serverUrl();
    if (server.isEmpty())
        throw std::runtime_error("Capture service unavailable");
    // The id is encoded to stay a single path segment: "a/b" is sent as "a%2Fb".
    const QUrl url(server + QStringLiteral("/api/assets/") + QString::fromUtf8(QUrl::toPercentEncoding(assetId)) +
                   QStringLiteral("/children"));
    // A network manager is made only when neither the caller nor `setSend` supplies the answer,
    // and is then reused.
    if (!send && !m_send && !m_network)
        m_network = new QNetworkAccessManager(this);
    auto fetched = fetchForCurrentLibrary(m_scope, url, send ? send : m_send, m_network);
    const LoopbackReply reply = co_await fetched;
    if (!self)
        co_return {};
    // Throwing from here on reaches whoever awaits the task; `refresh` turns it into a Failed
    // entry with this text.
    if (reply.status < 200 || reply.status > 299)
        throw std::runtime_error("Capture list unavailable");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(error.errorString().toStdString());
    QList<UrlCapture> captures = parseUrlCaptures(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()),
                                                  [self](const QString &id) { return self ? self->fileUrlFor(id) : std::nullopt; });
    // A watched entry shows what was just read.
    if (self->m_slots.contains(assetId) && self->m_slots.value(assetId).entry.status != Status::Loading)
        self->publish(assetId, Entry{Status::Loaded, captures, {}});
    co_return captures;
}

std::optional<QString> UrlCapturesProvider::fileUrlFor(const QString &assetId) const
{
    const QString server = serverUrl();
    if (server.isEmpty())
        return std::nullopt;
    QString libraryId;
    try {
        // Without a current library there is no file address, so the failure becomes an empty
        // result instead of reaching the caller.
        libraryId = engineCurrentLibraryId();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return desktopAssetFileUrl(*RuntimeScope::of(m_scope).desktopSessions(), server, libraryId, assetId);
}
