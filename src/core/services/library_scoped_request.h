// Requests to the engine's loopback HTTP API that act on one library carry that library's id
// and the desktop session the engine issued for it.
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <functional>

using LibraryHeaders = QHash<QByteArray, QByteArray>;
using LibraryHeadersSource = std::function<QCoro::Task<LibraryHeaders>(QString libraryId)>;

// The library id header, plus the desktop session once the engine is initialised. The latest
// token per library is remembered for the process.
QCoro::Task<LibraryHeaders> desktopLibraryHeaders(QString libraryId);
std::optional<QString> rememberedDesktopSession(const QString &libraryId);

// A request to a loopback URL for `libraryId`, with redirects off and the library headers set.
// Refuses an empty id and any URL that is not plain http on 127.0.0.1 (ArgumentError).
QCoro::Task<QNetworkRequest> openLibraryScopedRequest(QUrl url, QString libraryId,
                                                      LibraryHeadersSource headers = desktopLibraryHeaders);
