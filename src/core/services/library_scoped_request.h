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

// The library id header, plus the desktop session once the engine is initialised. The session is
// asked of the engine for each request, so nothing here outlives the window that asked.
QCoro::Task<LibraryHeaders> desktopLibraryHeaders(QString libraryId);

// A request to a loopback URL for `libraryId`, with redirects off and the library headers set.
// Refuses an empty id and any URL that is not plain http on 127.0.0.1 (ArgumentError).
QCoro::Task<QNetworkRequest> openLibraryScopedRequest(QUrl url, QString libraryId,
                                                      LibraryHeadersSource headers = desktopLibraryHeaders);
