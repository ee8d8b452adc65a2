// Web items saved into the library through the engine's loopback import API: the reply's event
// stream read with bounded memory, one client per save run, and the paste and save flows the
// grid, the menus and the drop handler start.
#pragma once

#include "browser_transfer.h"
#include "core/services/library_scoped_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringDecoder>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The import reply's framing: "data:" lines joined by line feeds up to an empty line, one JSON
// object per event; every other line passed over. Fails (std::runtime_error) on malformed
// UTF-8 or JSON, an event that is not an object ("Invalid import event") and an event of more
// than 1,048,576 characters of data lines ("Import event too large").
class BrowserImportEvents {
public:
    static constexpr qsizetype kMaxEventCharacters = 1048576;
    // The events that `chunk` completes.
    QList<QJsonObject> feed(const QByteArray &chunk);

private:
    void takeLine(const QByteArray &line, QList<QJsonObject> &out);
    QByteArray m_partial;
    bool m_afterCarriageReturn = false;
    QStringList m_data;
    qsizetype m_dataCharacters = 0;
};

struct BrowserImportResult {
    QString assetId;
    bool duplicate = false;
};

class BrowserImportClient {
public:
    struct Dependencies {
        QString baseUrl;
        QString libraryId;
        std::function<QString()> currentLibraryId;
        LibraryHeadersSource headers = desktopLibraryHeaders;
    };
    explicit BrowserImportClient(Dependencies deps);
    ~BrowserImportClient();

    QCoro::Task<BrowserImportResult> save(BrowserImportItem item, std::optional<QString> folderId);
    QCoro::Task<void> finish();
    // Cuts every open connection at once.
    void close();

    // The import request's body: the item's keys, then the request's own.
    static QByteArray requestBody(const BrowserImportItem &item, const std::optional<QString> &folderId);

private:
    void check() const;
    Dependencies m_deps;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

class BrowserImportFlow {
public:
    struct Dependencies {
        // The engine API's base ("http://127.0.0.1:<port>"); empty before it runs.
        std::function<QString()> baseUrl;
        std::function<QString()> currentLibraryId;
        // The main filter's folder, when the view shows one.
        std::function<std::optional<QString>()> shownFolder;
        std::function<bool()> mounted;
        // A `browserImportLabel` message by key, as a toast.
        std::function<void(const QString &key)> message;
        // Asks "Use the existing asset?"; true only for a confirmation.
        std::function<QCoro::Task<bool>()> confirmReuse;
        // Managed import of local files into the folder.
        std::function<void(QStringList paths, std::optional<QString> folderId)> queueFiles;
        std::function<void()> refreshGrid;
        // The clipboard's data; null: nothing.
        std::function<const QMimeData *()> clipboard;
        LibraryHeadersSource headers = desktopLibraryHeaders;
    };

    static QCoro::Task<void> paste(Dependencies deps);
    static QCoro::Task<void> save(Dependencies deps, QList<BrowserImportItem> items, QString libraryId, std::optional<QString> folderId);
};
