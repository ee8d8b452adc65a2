/*
 * Builds requests to the engine's loopback API that carry one library's credentials, and asset
 * URLs that carry them in the query. A request passes through `openLibraryScopedRequest`, which
 * validates id and URL, awaits the headers and sets them; the current-library form wraps it in two
 * readings of the engine's id, and `getCurrentLibraryBody` sends the result. The asset URLs are
 * built without asking the engine, from the sessions held in DesktopSessions, so a session must
 * have been remembered for the library before one can be made.
 */
#include "core/services/library_scoped_request.h"

#include "api/api_server.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "core/utils/app_exception.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

// The id must match exactly; `fetchLibraryHeaders` stores sessions under the trimmed id.
std::optional<QString> DesktopSessions::sessionFor(const QString &libraryId) const
{
    const auto it = m_sessions.constFind(libraryId);
    if (it == m_sessions.constEnd())
        return std::nullopt;
    return *it;
}

void DesktopSessions::remember(const QString &libraryId, const QString &session)
{
    // An unchanged session returns without a signal, so repeated header fetches don't make
    // listeners rebuild their URLs. The new value is stored before the signal, so a slot calling
    // `sessionFor` already reads it.
    const auto it = m_sessions.constFind(libraryId);
    if (it != m_sessions.constEnd() && *it == session)
        return;
    m_sessions.insert(libraryId, session);
    emit sessionChanged(libraryId);
}

namespace {

// The parameters are taken by value because they must outlast the wait for the engine. The guarded
// pointer turns null if the DesktopSessions is destroyed meanwhile; the headers are then still
// answered, just not recorded.
QCoro::Task<LibraryHeaders> fetchLibraryHeaders(QString libraryId, QPointer<DesktopSessions> sessions)
{
    const QString id = libraryId.trimmed();
    if (id.isEmpty())
        throw ArgumentError(QStringLiteral("libraryId must not be empty"));
    LibraryHeaders headers{{"x-quonta-library-id", id.toUtf8()}};
    // Without a running engine there is no session to ask for: the id header alone is answered,
    // and this is not a failure.
    if (!EngineLib::instance().isInitialized())
        co_return headers;
    const QString token = co_await api::desktopLibrarySession(id);
    if (sessions)
        sessions->remember(id, token);
    headers.insert("x-quonta-desktop-session", token.toUtf8());
    co_return headers;
}

} // namespace

LibraryHeadersSource DesktopSessions::headersSource()
{
    // The returned source may outlive this object, so it holds a guarded pointer instead of
    // `this`.
    QPointer<DesktopSessions> self(this);
    return [self](QString libraryId) { return fetchLibraryHeaders(std::move(libraryId), self); };
}

QCoro::Task<LibraryHeaders> desktopLibraryHeaders(QString libraryId)
{
    return fetchLibraryHeaders(std::move(libraryId), nullptr);
}

// The host is compared as text: "localhost" is refused although it usually names the same machine,
// and so is https. The port is not looked at.
bool isLoopbackUrl(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

QCoro::Task<QNetworkRequest> openLibraryScopedRequest(QUrl url, QString libraryId, LibraryHeadersSource headers)
{
    const QString id = libraryId.trimmed();
    if (id.isEmpty())
        throw ArgumentError(QStringLiteral("libraryId must not be empty"));
    if (!isLoopbackUrl(url))
        throw ArgumentError(QStringLiteral("Desktop credentials require loopback"));
    // The headers come first: an engine failure then leaves nothing half made.
    const LibraryHeaders values = co_await headers(id);
    QNetworkRequest request(url);
    // Never carry the headers to wherever a redirect points.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        request.setRawHeader(it.key(), it.value());
    co_return request;
}

QString engineCurrentLibraryId()
{
    return api::getCurrentLibraryId();
}

QCoro::Task<QNetworkRequest> openCurrentLibraryRequest(QUrl url, LibraryHeadersSource headers,
                                                       CurrentLibraryIdSource currentLibraryId)
{
    // Read before the wait and used both for the headers and for the comparison afterwards, so the
    // two cannot refer to different libraries. An empty id is refused by the call below.
    const QString bound = currentLibraryId();
    QNetworkRequest request = co_await openLibraryScopedRequest(std::move(url), bound, std::move(headers));
    // A request is only made on the network when the caller sends it, so dropping it here is
    // its abort: it never leaves the process.
    if (currentLibraryId() != bound)
        throw StateError(QStringLiteral("Library binding expired"));
    co_return request;
}

namespace {
std::optional<QString> desktopAssetUrl(const DesktopSessions &sessions, const QString &baseUrl, const QString &libraryId,
                                       const QString &assetId, const QString &resource, const QString &size)
{
    QUrl url(baseUrl);
    if (!isLoopbackUrl(url))
        return std::nullopt;
    const std::optional<QString> session = sessions.sessionFor(libraryId);
    if (!session)
        return std::nullopt;
    QString path = url.path();
    // Trailing slashes are dropped so the join has exactly one: a base path of "/x//" becomes
    // "/x", and asset "7" with resource "file" gives "/x/api/assets/7/file".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/assets/") + assetId + QLatin1Char('/') + resource);
    QUrlQuery query;
    // Form encoding: every reserved character of the values is escaped.
    QList<std::pair<QString, QString>> items = {
        {QStringLiteral("library_id"), QString::fromLatin1(QUrl::toPercentEncoding(libraryId))},
        {QStringLiteral("desktop_session"), QString::fromLatin1(QUrl::toPercentEncoding(*session))}};
    // The file URL passes no size, so its query holds just the two credentials.
    if (!size.isEmpty())
        items.append({QStringLiteral("size"), QString::fromLatin1(QUrl::toPercentEncoding(size))});
    query.setQueryItems(items);
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}
} // namespace

std::optional<QString> desktopAssetFileUrl(const DesktopSessions &sessions, const QString &baseUrl,
                                           const QString &libraryId, const QString &assetId)
{
    return desktopAssetUrl(sessions, baseUrl, libraryId, assetId, QStringLiteral("file"), {});
}

std::optional<QString> desktopAssetPreviewUrl(const DesktopSessions &sessions, const QString &baseUrl,
                                              const QString &libraryId, const QString &assetId, const QString &size)
{
    return desktopAssetUrl(sessions, baseUrl, libraryId, assetId, QStringLiteral("preview"), size);
}

QCoro::Task<QByteArray> getCurrentLibraryBody(QPointer<QNetworkAccessManager> network, QUrl url, QString failure, qint64 maxBytes)
{
    // Past each wait only what is guarded is read: the caller may have gone meanwhile.
    auto open = openCurrentLibraryRequest(url);
    QNetworkRequest request = co_await open;
    // This timeout concerns a transfer that stalls, so moving bytes keep it from firing; the wait
    // below has its own limit of ten seconds.
    request.setTransferTimeout(5000);
    if (!network)
        throw std::runtime_error(failure.toStdString());
    const QPointer<QNetworkReply> reply = network->get(request);
    co_await qCoro(reply.data()).waitForFinished(std::chrono::seconds(10));
    // A reply is a child of its manager and is deleted with it, so the pointer must be tested
    // after the wait.
    if (!reply)
        throw std::runtime_error(failure.toStdString());
    reply->deleteLater();
    // A missing status reads as 0 and fails the range test. A redirect fails it too, since 3xx
    // replies are not followed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        throw std::runtime_error(failure.toStdString());
    // A body longer than `maxBytes` is cut without an error; 0 gives an empty body.
    co_return maxBytes < 0 ? reply->readAll() : reply->read(maxBytes);
}
