// Downloading the new file of a relink from a link of the asset. Only web addresses are fetched
// (also after a redirect), an answer that is not a success is not kept, a server that does not
// answer, falls silent, takes longer than the whole download may or sends more than the largest
// file taken in is given up on, and the file is made new, under a name nobody can
// guess, in the library's staging folder, from where the engine takes it in.
#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>

class AppLocalizations;
class QNetworkAccessManager;

// http or https with a host.
bool isBrowserImportUrl(const QUrl &url);

struct RelinkDownloadOptions {
    // Until the request is on its way to the server.
    int connectTimeoutMs = 15000;
    // The longest stretch without any data once connected.
    int silenceTimeoutMs = 90000;
    // The whole download, however steadily the data trickles in.
    int totalTimeoutMs = 60 * 60 * 1000;
    // The largest file taken in, announced or received.
    qint64 maxBytes = qint64(2) << 30;
};

class RelinkDownload {
public:
    // "<library>/cache/incoming"
    static QString stagingFolder(const QString &libraryPath);
    // ".jpg" for ".../photo.jpg?x=1"; empty without a point in the last path segment.
    static QString extensionOf(const QUrl &url);

    // The path of the downloaded file; throws a message in the user's language otherwise (and
    // leaves no file behind). `progress` gets the bytes received and the announced length (0:
    // unknown).
    static QCoro::Task<QString> fetch(QNetworkAccessManager *network, QUrl url, QString stagingFolder,
                                      std::function<void(qint64 received, qint64 total)> progress,
                                      std::function<const AppLocalizations &()> texts, RelinkDownloadOptions options = {});
};
