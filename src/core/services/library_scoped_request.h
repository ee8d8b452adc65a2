// Requests to the engine's loopback HTTP API that act on one library carry that library's id
// and the desktop session the engine issued for it.
//
// API (stable; other features build on it):
//   desktopLibraryHeaders(id[, sessions])      the headers for one library (session once the engine runs)
//   openLibraryScopedRequest(url, id[, source]) a loopback request with redirects off and the headers set
//   openCurrentLibraryRequest(url[, source, currentLibraryId])
//                                              the same for the engine's current library; fails with
//                                              StateError "Library binding expired" when it changed meanwhile
//   DesktopSessions                            the last session value per library id, kept by the window
//                                              (RuntimeScope::desktopSessions()); `headersSource()` records
//   desktopAssetFileUrl(sessions, base, id, assetId)
//                                              an asset file URL with the credentials in its query, for
//                                              players that cannot send headers; none without a known
//                                              session or off loopback. Never log such a URL.
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

using LibraryHeaders = QHash<QByteArray, QByteArray>;
using LibraryHeadersSource = std::function<QCoro::Task<LibraryHeaders>(QString libraryId)>;

// The session values the engine handed out in this window's process, by library id (untrimmed
// as asked). Written by every header fetch made through `headersSource()`; read only to build
// file URLs. The values are credentials: nothing here logs them.
class DesktopSessions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    std::optional<QString> sessionFor(const QString &libraryId) const;
    void remember(const QString &libraryId, const QString &session);
    // desktopLibraryHeaders that records what the engine answers here.
    LibraryHeadersSource headersSource();

signals:
    // A library's session became known or changed; URLs built from it are worth building again.
    void sessionChanged(const QString &libraryId);

private:
    QHash<QString, QString> m_sessions;
};

// The library id header, plus the desktop session once the engine is initialised. The session is
// asked of the engine for each request; `DesktopSessions::headersSource()` also remembers it.
QCoro::Task<LibraryHeaders> desktopLibraryHeaders(QString libraryId);

// A request to a loopback URL for `libraryId`, with redirects off and the library headers set.
// Refuses an empty id and any URL that is not plain http on 127.0.0.1 (ArgumentError) before
// any header is fetched or connection made.
QCoro::Task<QNetworkRequest> openLibraryScopedRequest(QUrl url, QString libraryId,
                                                      LibraryHeadersSource headers = desktopLibraryHeaders);

class QNetworkAccessManager;

// GETs a loopback URL of the engine's current library (a 5 s transfer, 10 s in all) and answers
// the body, at most `maxBytes` of it when that is not negative; a failed request or a status
// outside 200-299 throws `failure`, as does the manager going away while it waits.
QCoro::Task<QByteArray> getCurrentLibraryBody(QPointer<QNetworkAccessManager> network, QUrl url, QString failure,
                                              qint64 maxBytes = -1);

// Reads the engine's current library id (synchronous); throws before the engine runs.
using CurrentLibraryIdSource = std::function<QString()>;
QString engineCurrentLibraryId();

// A GET scoped to the engine's current library. A switch while the headers were fetched fails it
// with StateError "Library binding expired"; the request is dropped unsent.
QCoro::Task<QNetworkRequest> openCurrentLibraryRequest(QUrl url, LibraryHeadersSource headers = desktopLibraryHeaders,
                                                       CurrentLibraryIdSource currentLibraryId = engineCurrentLibraryId);

// The URL of an asset's file on the loopback server with "library_id" and "desktop_session" in
// its query; none when `baseUrl` is not http on 127.0.0.1 or no session is known for the id.
std::optional<QString> desktopAssetFileUrl(const DesktopSessions &sessions, const QString &baseUrl,
                                           const QString &libraryId, const QString &assetId);

// The same for one of its previews ("small", "medium", "large").
std::optional<QString> desktopAssetPreviewUrl(const DesktopSessions &sessions, const QString &baseUrl,
                                              const QString &libraryId, const QString &assetId, const QString &size);

// True for plain http on 127.0.0.1, the only place desktop credentials are sent.
bool isLoopbackUrl(const QUrl &url);
