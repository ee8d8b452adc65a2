/*
 * Imports a local file into the library with two requests over m_binding. upload() sends the bytes
 * and gets back a temporary path, then importUploaded() names that path and reads the reply line
 * by line until an event brings the asset's id or an error. Replies of the wrong shape throw
 * LoopbackFailure; a refused or failed import throws RelationshipRequestException with text for
 * the user.
 */
#include "relationship_import.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QString kBindingExpired = QStringLiteral("Relationship library binding expired");

// The reply as UTF-8 text; malformed bytes fail.
QString utf8(const QByteArray &bytes)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in the conversion to QString, so hasError() tells something only after this
    // line. Being stateless, the decoder also counts a character cut off at the end as an error.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Invalid import response"));
    return text;
}

LoopbackTransfer::Limits limits()
{
    LoopbackTransfer::Limits l;
    l.send = HttpAssetRelationshipRepository::kSilence;
    l.head = HttpAssetRelationshipRepository::kSilence;
    l.silence = HttpAssetRelationshipRepository::kSilence;
    l.maxBytes = 1024 * 1024;
    l.capMessage = QStringLiteral("Invalid import response");
    return l;
}

} // namespace

// Tries the JSON "message" first, then the raw text, and the status only for a blank reply.
// {"message":" Too big "} gives "Too big", a numeric 42 gives "42", and {"message":null} is
// returned whole as text.
QString relationshipRequestErrorMessage(const QByteArray &reply, int status)
{
    // Lenient decoding: malformed bytes are replaced instead of failing, so a refusal still yields
    // a message.
    const QString text = QString::fromUtf8(reply);
    if (text.trimmed().isEmpty())
        return QStringLiteral("HTTP %1").arg(status);
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (document.isObject()) {
        const QJsonValue message = document.object().value(QLatin1String("message"));
        if (!message.isNull() && !message.isUndefined()) {
            const QString said = message.isString() ? message.toString() : message.toVariant().toString();
            if (!said.trimmed().isEmpty())
                return said.trimmed();
        }
    }
    return text.trimmed();
}

HttpAssetRelationshipRepository::HttpAssetRelationshipRepository(QString baseUrl, QString libraryId, Engine engine)
    : m_binding(std::move(baseUrl), std::move(libraryId), std::move(engine), kBindingExpired)
{
}

HttpAssetRelationshipRepository::~HttpAssetRelationshipRepository() = default;

QCoro::Task<QString> HttpAssetRelationshipRepository::importFileAsLinkedAsset(RelationshipImportFile file)
{
    auto uploading = upload(file.path, file.name);
    const Uploaded uploaded = co_await uploading;
    auto importing = importUploaded(uploaded.filename, uploaded.tempPath);
    co_return co_await importing;
}

QCoro::Task<HttpAssetRelationshipRepository::Uploaded> HttpAssetRelationshipRepository::upload(QString path, QString name)
{
    // Every byte but the unreserved ones encoded, "+" and "&" too: the name arrives as it is.
    const QString query = QStringLiteral("filename=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    auto opening = m_binding.open("POST", QStringLiteral("/api/import/upload"), query);
    LoopbackTransfer::Request request = co_await opening;
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // The size is read from disk here while the request carries only the path, so the file must
    // not change until it is sent.
    request.request.setHeader(QNetworkRequest::ContentLengthHeader, QFileInfo(path).size());
    request.uploadPath = path;
    auto sending = m_binding.send(request, limits());
    const LoopbackTransfer::Reply reply = co_await sending;
    // Decoded before the status is looked at: a refusal with malformed bytes ends as a format
    // failure, not as a request error.
    const QString text = utf8(reply.body);
    if (reply.status < 200 || reply.status > 299)
        throw RelationshipRequestException(relationshipRequestErrorMessage(reply.body, reply.status));
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue tempPath = object.value(QLatin1String("temp_path"));
    const QJsonValue filename = object.value(QLatin1String("filename"));
    // Text that is not JSON gives a null document and fails here too. The filename may be missing,
    // and the local name then stands in, but a null or a number is refused.
    if (!document.isObject() || !tempPath.isString() || !(filename.isString() || filename.isUndefined()))
        throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Invalid upload response"));
    co_return Uploaded{tempPath.toString(), filename.isString() ? filename.toString() : name};
}

QCoro::Task<QString> HttpAssetRelationshipRepository::importUploaded(QString filename, QString tempPath)
{
    auto opening = m_binding.open("POST", QStringLiteral("/api/import"));
    LoopbackTransfer::Request request = co_await opening;
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The keys in the engine's order.
    const auto quoted = [](const QString &s) {
        // Wrapping the string in a one-element array borrows Qt's JSON escaping, and cutting off
        // the two brackets leaves the quoted string: a"b becomes "a\"b". A QJsonObject would sort
        // the keys and put allow_duplicate first.
        const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    request.body = "{\"temp_path\":" + quoted(tempPath) + ",\"filename\":" + quoted(filename) + ",\"allow_duplicate\":true}";
    std::optional<QString> assetId;
    std::optional<QString> failure;
    QByteArray other; // what is not an event: a refusal's body
    // The callback writes to the locals above by reference; they live in this coroutine's frame,
    // which waits for the reading to end. It returns true once the outcome is known.
    auto reading = m_binding.sendReadingLines(request, limits(), [&](const QByteArray &line) {
        if (!line.startsWith("data:")) {
            // Lines starting with a colon are comments of the event stream. The size is tested
            // before appending, so the last line kept may carry the text past 65536 bytes.
            if (!line.startsWith(':') && other.size() < 64 * 1024)
                other += line + '\n';
            return false;
        }
        // Skips the 5 characters of "data:" and trims the space that may follow.
        const QByteArray rest = line.mid(5).trimmed();
        if (rest.isEmpty())
            return false;
        const QString text = utf8(rest);
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (!document.isObject())
            throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Invalid import event"));
        const QJsonObject event = document.object();
        const QJsonValue state = event.value(QLatin1String("state"));
        const QJsonValue id = event.value(QLatin1String("asset_id"));
        // Either field may be absent, as in a progress event, but one present with another type,
        // null included, fails the import.
        if ((!state.isString() && !state.isUndefined()) || (!id.isString() && !id.isUndefined()))
            throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("Invalid import event"));
        // A duplicate is a success too, since it names an asset that can be linked. Without an id
        // neither state ends the reading.
        if ((state == QLatin1String("done") || state == QLatin1String("duplicate")) && id.isString()) {
            assetId = id.toString();
            return true;
        }
        if (state == QLatin1String("error")) {
            const QJsonValue message = event.value(QLatin1String("message"));
            failure = message.isString() && !message.toString().isEmpty() ? message.toString() : QStringLiteral("Import failed");
            return true;
        }
        return false;
    });
    const LoopbackTransfer::Reply reply = co_await reading;
    // The status comes first: a refusal usually carries no events, and the later checks would hide
    // its message behind the one about a missing id.
    if (reply.status < 200 || reply.status > 299)
        throw RelationshipRequestException(relationshipRequestErrorMessage(other.trimmed(), reply.status));
    if (failure)
        throw RelationshipRequestException(*failure);
    // Reached when the stream ended with neither an id nor an error event.
    if (!assetId)
        throw RelationshipRequestException(QStringLiteral("Import ended before returning an asset id"));
    co_return *assetId;
}
