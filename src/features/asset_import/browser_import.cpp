/*
 * Sends web items to the import endpoint one by one and reads the asset ids out of its streamed
 * replies. BrowserImportFlow::paste splits the clipboard into file paths, which it queues, and web
 * items, which it passes to BrowserImportFlow::save. That binds one client to the library, posts
 * the items in order, asks about duplicates and ends with finish() and close(). The client feeds
 * reply chunks to BrowserImportEvents, which rebuilds JSON objects from them. The library id is
 * compared again after waits, so switching libraries ends the run.
 */
#include "browser_import.h"

#include "core/utils/app_exception.h"
#include "import_log.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>
#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

// ---- the reply's framing

QList<QJsonObject> BrowserImportEvents::feed(const QByteArray &chunk)
{
    // Lines may end in LF, CR or CRLF, and chunks may break anywhere. The unfinished rest stays in
    // m_partial as bytes, so a character split between two chunks is whole again before it is
    // decoded.
    QList<QJsonObject> out;
    qsizetype start = 0;
    // A CR ended the last chunk and this LF belongs to it. Counted on its own it would be an empty
    // line and close the event too early.
    if (m_afterCarriageReturn && chunk.startsWith('\n'))
        start = 1;
    m_afterCarriageReturn = false;
    for (qsizetype i = start; i < chunk.size(); ++i) {
        const char c = chunk.at(i);
        if (c != '\n' && c != '\r')
            continue;
        m_partial.append(chunk.constData() + start, i - start);
        takeLine(m_partial, out);
        m_partial.clear();
        if (c == '\r') {
            // Inside one chunk the LF of a CRLF is skipped at once; when the CR is the last byte,
            // the next call has to decide.
            if (i + 1 < chunk.size()) {
                if (chunk.at(i + 1) == '\n')
                    ++i;
            } else {
                m_afterCarriageReturn = true;
            }
        }
        start = i + 1;
    }
    m_partial.append(chunk.constData() + start, chunk.size() - start);
    // A line is bounded as the event it belongs to is: UTF-8 takes at most three bytes for one
    // character of the count.
    if (m_partial.size() > 3 * kMaxEventCharacters + 16)
        throw std::runtime_error("Import event too large");
    return out;
}

// Expects a complete line without its ending. Lines starting with "data:" pile up in m_data until
// an empty line closes the event, so an object spread over two such lines is joined with a newline
// and parsed once.
void BrowserImportEvents::takeLine(const QByteArray &line, QList<QJsonObject> &out)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(line);
    if (decoder.hasError())
        throw std::runtime_error("The import reply is not valid UTF-8");
    if (text.isEmpty()) {
        // An empty line with no data before it, such as one after a comment or a keep-alive,
        // yields no event.
        if (m_data.isEmpty())
            return;
        const QByteArray json = m_data.join(QLatin1Char('\n')).toUtf8();
        m_data.clear();
        m_dataCharacters = 0;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError)
            throw std::runtime_error("The import reply holds malformed JSON");
        if (!document.isObject())
            throw std::runtime_error("Invalid import event");
        out.append(document.object());
        return;
    }
    // Other fields and comment lines are ignored, as in the server-sent events format.
    if (!text.startsWith(QLatin1String("data:")))
        return;
    // Counted over all data lines of one event, prefix included, and set back to zero when the
    // event closes. Many short lines are thus bounded like one long one.
    m_dataCharacters += text.size();
    if (m_dataCharacters > kMaxEventCharacters)
        throw std::runtime_error("Import event too large");
    // Starts behind the five characters of "data:", so "data: {}" and "data:{}" both give "{}".
    qsizetype from = 5;
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    m_data.append(text.mid(from));
}

// ---- the client

BrowserImportClient::BrowserImportClient(Dependencies deps)
    : m_deps(std::move(deps)), m_network(std::make_unique<QNetworkAccessManager>())
{
    // Zero turns off the manager's own transfer timeout, which would cut off long imports. save()
    // limits the silence between data instead, and finish() sets its own limit.
    m_network->setTransferTimeout(0);
}

BrowserImportClient::~BrowserImportClient() = default;

// Called before a request is prepared and again after waits, since the user may switch libraries
// meanwhile. A missing callback reads as an empty id and fails too, because an empty binding is
// refused as well.
void BrowserImportClient::check() const
{
    const QString current = m_deps.currentLibraryId ? m_deps.currentLibraryId() : QString();
    if (m_deps.libraryId.isEmpty() || current != m_deps.libraryId)
        throw StateError(QStringLiteral("Import library binding expired"));
}

QByteArray BrowserImportClient::requestBody(const BrowserImportItem &item, const std::optional<QString> &folderId)
{
    OrderedJson body = item.importPayload();
    // A new id for each call, so posting the same item twice makes two distinct requests.
    body.append({QStringLiteral("request_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)});
    body.append({QStringLiteral("import_source_strategy"), QStringLiteral("desktop_web_import")});
    // Without a folder the key is left out altogether instead of being sent as null.
    if (folderId)
        body.append({QStringLiteral("folder_id"), *folderId});
    return encodeOrderedJson(body);
}

void BrowserImportClient::close()
{
    if (!m_network)
        return;
    // Relies on Qt making each reply a child of its manager. Aborting finishes the reply, which
    // wakes a save still waiting on it.
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
        reply->abort();
}

namespace {

// Deletes the reply when the save leaves, however it leaves.
struct ReplyHolder {
    // Becomes null when the manager takes the reply down with it, so the destructor does not touch
    // a deleted object.
    QPointer<QNetworkReply> reply;
    ~ReplyHolder()
    {
        if (reply) {
            // save() returns at the first result, when the service may still be sending, so the
            // transfer is ended before the reply is released.
            reply->abort();
            reply->deleteLater();
        }
    }
};

} // namespace

// Returns only for a "done" or "duplicate" event; every other ending is an exception. The
// arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<BrowserImportResult> BrowserImportClient::save(BrowserImportItem item, std::optional<QString> folderId)
{
    check();
    const QByteArray body = requestBody(item, folderId);
    auto opening = openLibraryScopedRequest(QUrl(m_deps.baseUrl + QStringLiteral("/api/import")), m_deps.libraryId, m_deps.headers);
    QNetworkRequest request = co_await opening;
    // Preparing the request may have waited, so the binding is tested again before anything is
    // posted.
    check();
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    ReplyHolder holder{m_network->post(request, body)};
    QNetworkReply *reply = holder.reply;
    // The status comes with the reply's head.
    bool headed = false;
    BrowserImportEvents events;
    // Limits one gap, not the whole import: 30 seconds for the first answer, then 90 between
    // pieces. A service that reports every 60 seconds can go on for as long as it needs.
    auto silence = 30000ms;
    while (true) {
        // The plain pointer is used only after this test or the one behind the wait, as the reply
        // can be destroyed while the coroutine sleeps.
        if (!holder.reply)
            throw std::runtime_error("The import request was closed");
        // Waits only when there is nothing to read, since bytes that have already arrived may not
        // be announced again.
        if (reply->bytesAvailable() == 0 && !reply->isFinished()) {
            auto waiting = qCoro(reply).waitForReadyRead(silence);
            const bool more = co_await waiting;
            if (!holder.reply)
                throw std::runtime_error("The import request was closed");
            // A false answer alone is no timeout: the reply may have finished or received data in
            // the meantime, and then the code below deals with it.
            if (!more && !reply->isFinished() && reply->bytesAvailable() == 0)
                throw std::runtime_error(headed ? "The import reply went silent" : "The import service did not answer");
        }
        if (!headed) {
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Finished without any status means no HTTP answer came, for instance after a refused
            // connection, so the network error is reported.
            if (!status.isValid() && reply->isFinished())
                throw std::runtime_error(qPrintable(QStringLiteral("Import unavailable (%1)").arg(reply->errorString())));
            if (status.isValid()) {
                headed = true;
                silence = 90000ms;
                if (status.toInt() != 200)
                    throw std::runtime_error(qPrintable(QStringLiteral("Import unavailable (%1)").arg(status.toInt())));
            }
        }
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty()) {
            for (const QJsonObject &event : events.feed(chunk)) {
                // Also tested for each event, so a result that arrives after a library switch is
                // not handed on.
                check();
                const QString state = event.value(QStringLiteral("state")).toString();
                if (state == QLatin1String("error"))
                    throw StateError(QStringLiteral("Import failed"));
                // Any other state is taken as progress and skipped.
                if (state != QLatin1String("done") && state != QLatin1String("duplicate"))
                    continue;
                const QJsonValue assetId = event.value(QStringLiteral("asset_id"));
                if (!assetId.isString() || assetId.toString().isEmpty())
                    throw std::runtime_error("Import result has no asset");
                co_return BrowserImportResult{assetId.toString(), state == QLatin1String("duplicate")};
            }
        }
        // Bytes that are left are read in another round first. An event without its closing empty
        // line was never delivered, so a reply cut off there ends here too.
        if (reply->isFinished() && reply->bytesAvailable() == 0)
            throw std::runtime_error("Import ended without a result");
    }
}

QCoro::Task<void> BrowserImportClient::finish()
{
    check();
    auto opening = openLibraryScopedRequest(QUrl(m_deps.baseUrl + QStringLiteral("/api/import/finish")), m_deps.libraryId, m_deps.headers);
    QNetworkRequest request = co_await opening;
    check();
    request.setTransferTimeout(10000);
    ReplyHolder holder{m_network->post(request, QByteArray())};
    // The HTTP status is not looked at, so an error answer from the service does not throw here.
    auto finishing = qCoro(holder.reply.data()).waitForFinished(10s);
    co_await finishing;
}

// ---- the flows

QCoro::Task<void> BrowserImportFlow::save(Dependencies deps, QList<BrowserImportItem> items, QString libraryId, std::optional<QString> folderId)
{
    // Without a callback the view counts as present. Once it is gone, show() stays silent.
    const auto mounted = [&] { return !deps.mounted || deps.mounted(); };
    const auto show = [&](const char *key) {
        if (mounted() && deps.message)
            deps.message(QString::fromLatin1(key));
    };
    const QString base = deps.baseUrl ? deps.baseUrl() : QString();
    if (base.isEmpty()) {
        show("unavailable");
        co_return;
    }
    // Declared outside the try block, so the closing steps below can reach it after a failure. It
    // stays null if the library had already changed, and then there is nothing to finish.
    std::unique_ptr<BrowserImportClient> client;
    int saved = 0;
    try {
        const QString current = deps.currentLibraryId();
        if (current != libraryId)
            throw StateError(QStringLiteral("Library changed"));
        client = std::make_unique<BrowserImportClient>(
            BrowserImportClient::Dependencies{base, current, deps.currentLibraryId, deps.headers});
        // The first exception ends the whole run. If the second of three items fails, the first
        // stays saved and the grid has been refreshed for it, but the message is "failed".
        for (const BrowserImportItem &item : items) {
            auto saving = client->save(item, folderId);
            const BrowserImportResult result = co_await saving;
            if (!mounted() || deps.currentLibraryId() != libraryId)
                break;
            if (result.duplicate) {
                bool reuse = false;
                // With no callback to ask, a duplicate counts as declined: it is skipped, not
                // counted and does not refresh the grid.
                if (deps.confirmReuse) {
                    auto asking = deps.confirmReuse();
                    reuse = co_await asking;
                }
                if (!reuse)
                    continue;
                // The view may have closed while the question was open.
                if (!mounted())
                    break;
            }
            ++saved;
            if (deps.currentLibraryId() != libraryId)
                throw StateError(QStringLiteral("Library changed"));
            if (deps.refreshGrid)
                deps.refreshGrid();
        }
        // A run in which every item was a declined duplicate ends without a message.
        if (saved > 0)
            show("saved");
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "A web item could not be saved:" << errorText(e);
        show("failed");
    }
    // Reached after success, an early break and a failure alike. It stands behind the handler
    // because C++ does not allow co_await inside a catch block.
    if (client) {
        try {
            auto finishing = client->finish();
            co_await finishing;
        } catch (const std::exception &) {
            // The run is over either way; what the engine left is cleared when the library opens.
        }
        client->close();
    }
}

QCoro::Task<void> BrowserImportFlow::paste(Dependencies deps)
{
    const auto mounted = [&] { return !deps.mounted || deps.mounted(); };
    try {
        // Folder and library are taken once at the start, so moving to another folder during the
        // save does not redirect the later items.
        const std::optional<QString> folder = deps.shownFolder ? deps.shownFolder() : std::nullopt;
        const QString libraryId = deps.currentLibraryId();
        QStringList paths;
        QList<BrowserImportItem> items;
        if (const QMimeData *clipboard = deps.clipboard ? deps.clipboard() : nullptr) {
            for (const std::unique_ptr<QMimeData> &transfer : transferItems(*clipboard)) {
                if (const std::optional<BrowserTransfer> read = readBrowserTransfer(*transfer)) {
                    // One transfer may give a file path, a web item or both, and the two are
                    // collected apart because they take different routes.
                    if (read->filePath)
                        paths.append(*read->filePath);
                    if (read->item)
                        items.append(*read->item);
                }
            }
        }
        if (!mounted())
            co_return;
        if (deps.currentLibraryId() != libraryId)
            throw StateError(QStringLiteral("Library changed"));
        if (paths.isEmpty() && items.isEmpty()) {
            if (deps.message)
                deps.message(QStringLiteral("emptyClipboard"));
            co_return;
        }
        // Files are handed over without waiting, ahead of the web items, whose saving may take
        // long.
        if (!paths.isEmpty() && deps.queueFiles)
            deps.queueFiles(paths, folder);
        if (!items.isEmpty() && mounted()) {
            // Failures of single items are caught and reported inside save(), so they do not reach
            // the handler below and cause a second message.
            auto saving = save(deps, items, libraryId, folder);
            co_await saving;
        }
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "The clipboard could not be imported:" << errorText(e);
        if (mounted() && deps.message)
            deps.message(QStringLiteral("failed"));
    }
}
