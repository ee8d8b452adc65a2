#include "core/services/library_scoped_request.h"

#include "api/api_server.h"
#include "core/utils/app_exception.h"
#include "bridge/engine_lib.h"

QCoro::Task<LibraryHeaders> desktopLibraryHeaders(QString libraryId)
{
    const QString id = libraryId.trimmed();
    if (id.isEmpty())
        throw ArgumentError(QStringLiteral("libraryId"));
    LibraryHeaders headers{{"x-quonta-library-id", id.toUtf8()}};
    if (!EngineLib::instance().isInitialized())
        co_return headers;
    const QString token = co_await api::desktopLibrarySession(id);
    headers.insert("x-quonta-desktop-session", token.toUtf8());
    co_return headers;
}

QCoro::Task<QNetworkRequest> openLibraryScopedRequest(QUrl url, QString libraryId, LibraryHeadersSource headers)
{
    if (libraryId.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("must not be empty"));
    if (url.scheme() != QLatin1String("http") || url.host() != QLatin1String("127.0.0.1"))
        throw ArgumentError(QStringLiteral("Desktop credentials require loopback"));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const LibraryHeaders values = co_await headers(libraryId);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        request.setRawHeader(it.key(), it.value());
    co_return request;
}
