/*
 * Speaks JSON with the library service to preview and apply batch renames and text edits. The
 * preview and both applies go through post, which first waits for the library's id, then builds a
 * request scoped to it and sends it through exchange, where transport failures and bad statuses
 * become exceptions. The id is looked up once per instance and shared through a Resolution. Fields
 * read from a reply are type-checked, so a wrongly typed value throws instead of passing as a
 * default. The requests of an instance share one transfer, and closing it ends them.
 */
#include "batch_edit_api.h"

#include "core/services/loopback_transfer.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QObject>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>
#include <exception>

namespace {

// Batch replies hold one item per selected asset; 20,000 of them stay far below this.
constexpr qint64 kReplyCap = 64ll * 1024 * 1024;

QString strictUtf8(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the body an error too, instead of bytes
    // kept for a next call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw AppException(QStringLiteral("The reply of the Quonta library service is not valid UTF-8."));
    return text;
}

[[noreturn]] void typeError(const char *key)
{
    throw BatchEditTypeError(QStringLiteral("The Quonta library service sent an unexpected value for \"%1\".").arg(QLatin1String(key)));
}

QString requiredText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        typeError(key);
    return value.toString();
}

// Absent or null reads as false, but 1 or "true" throws rather than being converted.
bool optionalBool(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        typeError(key);
    return value.toBool();
}

// A whole number, 0 when absent or null.
int optionalInt(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return 0;
    const double number = value.toDouble();
    // The round trip through qint64 rejects fractions: 2.5 becomes 2 and differs. The upper bound
    // is the largest int, so 2147483648 throws instead of overflowing the cast below.
    if (!value.isDouble() || number != double(qint64(number)) || number < 0 || number > 2147483647.0)
        typeError(key);
    return int(number);
}

// Turns the transfer's failures into the client's sentences.
[[noreturn]] void rethrowTransfer(const LoopbackFailure &failure)
{
    // The timeout sentence must stay bare, without the failure's detail: runBatchApply compares
    // the whole text with it to decide whether to emit applyTimedOut. Other kinds, such as state
    // after a close, pass on unchanged.
    switch (failure.kind()) {
    case LoopbackFailure::Kind::network:
    case LoopbackFailure::Kind::unsent:
        throw BatchEditException(batch_edit_text::kUnreachable + failure.message());
    case LoopbackFailure::Kind::timeout:
        throw BatchEditException(batch_edit_text::kTimedOut);
    default:
        throw failure;
    }
}

// A request's reply: its body as text and as an object (if it is one), or the failure's sentence
// for a status outside 200 to 299.
struct Answer {
    QString body;
    std::optional<QJsonObject> decoded;
};

// Only the head limit differs between requests: the id lookup and the preview pass previewHead,
// the applies one that grows with the number of assets.
LoopbackTransfer::Limits limitsOf(const BatchEditApi::Limits &limits, std::chrono::milliseconds head)
{
    LoopbackTransfer::Limits out;
    out.send = limits.connect;
    out.head = head;
    out.silence = limits.silence;
    out.maxBytes = kReplyCap;
    return out;
}

QCoro::Task<Answer> exchange(QPointer<LoopbackTransfer> transfer, LoopbackTransfer::Request request, LoopbackTransfer::Limits limits)
{
    if (!transfer)
        throw LoopbackFailure(LoopbackFailure::Kind::state, QStringLiteral("The request was closed"));
    LoopbackTransfer::Reply reply;
    try {
        auto sending = transfer->send(request, limits);
        reply = co_await sending;
    } catch (const LoopbackFailure &failure) {
        rethrowTransfer(failure);
    }
    Answer answer;
    // Decoded before the status is looked at, because a failed reply's sentence is taken from its
    // body. A body that is not valid UTF-8 therefore throws the decoding error even with status
    // 500.
    answer.body = strictUtf8(reply.body);
    answer.decoded = BatchEditApi::tryDecodeObject(answer.body);
    if (reply.status < 200 || reply.status > 299)
        throw BatchEditException(BatchEditApi::errorMessage(answer.body, answer.decoded, reply.status));
    co_return answer;
}

} // namespace

BatchRenamePreviewItem BatchRenamePreviewItem::fromJson(const QJsonObject &json)
{
    BatchRenamePreviewItem item;
    item.assetId = requiredText(json, "asset_id");
    item.originalFilename = requiredText(json, "original_filename");
    item.newFilename = requiredText(json, "new_filename");
    item.changed = optionalBool(json, "changed");
    const QJsonValue error = json.value(QLatin1String("error"));
    if (error.isString())
        item.error = error.toString();
    else if (!error.isUndefined() && !error.isNull())
        typeError("error");
    return item;
}

BatchRenamePreview BatchRenamePreview::fromJson(const QJsonObject &json)
{
    BatchRenamePreview preview;
    const QJsonValue items = json.value(QLatin1String("items"));
    // Missing or null items give an empty list, while a single malformed entry throws and discards
    // the whole preview.
    if (!items.isUndefined() && !items.isNull()) {
        if (!items.isArray())
            typeError("items");
        for (const QJsonValue &item : items.toArray()) {
            if (!item.isObject())
                typeError("items");
            preview.items.append(BatchRenamePreviewItem::fromJson(item.toObject()));
        }
    }
    preview.hasErrors = optionalBool(json, "has_errors");
    preview.changed = optionalInt(json, "changed");
    return preview;
}

// The one resolution of an instance: every request awaits it, its outcome is kept.
struct BatchEditApi::Resolution : QObject {
    Q_OBJECT
public:
    // Set before settled is emitted, after success and failure alike. A request that finds it true
    // must not wait, as the signal does not come again.
    bool done = false;
    QString id;
    // Kept so that waiting and later requests rethrow the same failure; another attempt needs a
    // new instance.
    std::exception_ptr failure;
signals:
    void settled();
};

BatchEditApi::BatchEditApi(QString baseUrl, QString libraryPath)
    : BatchEditApi(std::move(baseUrl), std::move(libraryPath), Dependencies{})
{
}

BatchEditApi::BatchEditApi(QString baseUrl, QString libraryPath, Dependencies dependencies)
    : m_baseUrl(std::move(baseUrl)), m_libraryPath(std::move(libraryPath)), m_deps(std::move(dependencies)),
      m_transfer(std::make_unique<LoopbackTransfer>())
{
    if (!m_deps.headers)
        m_deps.headers = desktopLibraryHeaders;
}

BatchEditApi::~BatchEditApi()
{
    close();
    // Requests it aborted finish on the next turns of the event loop, with the transfer there.
    m_transfer.release()->deleteLater();
}

void BatchEditApi::close()
{
    m_transfer->close();
}

std::optional<QJsonObject> BatchEditApi::tryDecodeObject(const QString &body)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return std::nullopt;
    QJsonParseError error;
    // QJsonDocument reads only objects and arrays; a bare value is wrapped to be read.
    const QJsonDocument document = QJsonDocument::fromJson("[" + trimmed.toUtf8() + "]", &error);
    // The size test is needed because of the added brackets: the body {},{} wraps to a valid array
    // of two objects, which is not one JSON object.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1 || !document.array().first().isObject())
        return std::nullopt;
    return document.array().first().toObject();
}

// Prefers the service's own message, then a short body. Status 500 with the body "disk full" gives
// "Batch edit failed (HTTP 500): disk full"; an empty body, one over 180 characters or one
// starting with "<", such as an HTML page, leaves only the status.
QString BatchEditApi::errorMessage(const QString &body, const std::optional<QJsonObject> &decoded, int status)
{
    if (decoded) {
        const QJsonValue message = decoded->value(QLatin1String("message"));
        if (message.isString() && !message.toString().trimmed().isEmpty())
            return message.toString();
    }
    const QString trimmed = body.trimmed();
    // The status is filled in first, so a "%1" inside the body is not replaced by it.
    if (!trimmed.isEmpty() && trimmed.size() <= 180 && !trimmed.startsWith(QLatin1Char('<')))
        return QStringLiteral("Batch edit failed (HTTP %1): %2").arg(status).arg(trimmed);
    return QStringLiteral("Batch edit failed (HTTP %1).").arg(status);
}

QCoro::Task<QString> BatchEditApi::resolveLibraryId()
{
    std::shared_ptr<Resolution> resolution = m_libraryId;
    if (!resolution) {
        resolution = std::make_shared<Resolution>();
        m_libraryId = resolution;
        // Held before it completes, so requests started meanwhile share it.
        resolveLibraryIdUncached(resolution);
    }
    // The lookup runs at once up to its first wait, and a blank library path fails before that.
    // The signal has then already been emitted, and waiting for it would not end.
    if (!resolution->done) {
        auto settled = qCoro(resolution.get(), &Resolution::settled);
        co_await settled;
    }
    if (resolution->failure)
        std::rethrow_exception(resolution->failure);
    // A copy: GCC 12 moves what `co_return` names out of the kept resolution.
    const QString id = resolution->id;
    co_return id;
}

QCoro::Task<void> BatchEditApi::resolveLibraryIdUncached(std::shared_ptr<Resolution> resolution)
{
    // Nothing may escape from here: resolveLibraryId drops this task without awaiting it, so a
    // failure has to be stored and signalled, or the requests waiting on the resolution would
    // hang.
    try {
        if (m_libraryPath.trimmed().isEmpty())
            throw BatchEditException(batch_edit_text::kStarting);
        QUrl url(m_baseUrl + QStringLiteral("/api/libraries/resolve"));
        QUrlQuery query;
        // A form value: "+" is a space there, so it goes as %2B.
        query.addQueryItem(QStringLiteral("path"), QString::fromLatin1(QUrl::toPercentEncoding(m_libraryPath)));
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
        LoopbackTransfer::Request request;
        request.request = QNetworkRequest(url);
        // A redirect is not followed; its 3xx status then fails the range test in exchange.
        request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        auto asking = exchange(m_transfer.get(), request, limitsOf(m_deps.limits, m_deps.limits.previewHead));
        const Answer answer = co_await asking;
        const QJsonValue id = answer.decoded ? answer.decoded->value(QLatin1String("library_id")) : QJsonValue();
        // A reply that is no object, or whose id is missing, null or blank, means the library was
        // not resolved. A number there is a malformed reply instead and gets the type error below.
        if (id.isUndefined() || id.isNull() || (id.isString() && id.toString().trimmed().isEmpty()))
            throw BatchEditException(batch_edit_text::kUnresolved);
        if (!id.isString())
            typeError("library_id");
        resolution->id = id.toString();
    } catch (...) {
        resolution->failure = std::current_exception();
    }
    resolution->done = true;
    emit resolution->settled();
}

QCoro::Task<QJsonObject> BatchEditApi::post(QString path, QJsonObject payload, std::chrono::milliseconds head)
{
    // The dialog that owns this client may close while a request waits: nothing of it is read
    // after the first wait but these copies and the transfer, which goes with it.
    const QString baseUrl = m_baseUrl;
    const LibraryHeadersSource headers = m_deps.headers;
    const LoopbackTransfer::Limits limits = limitsOf(m_deps.limits, head);
    QPointer<LoopbackTransfer> transfer(m_transfer.get());
    // Called after both waits that come before the sending. Without it, a dialog closed during the
    // id lookup could still go on to prepare and post its edit.
    const auto closed = [&transfer] {
        if (!transfer || transfer->isClosed())
            throw LoopbackFailure(LoopbackFailure::Kind::state, QStringLiteral("The request was closed"));
    };
    auto resolving = resolveLibraryId();
    const QString libraryId = co_await resolving;
    closed();
    auto opening = openLibraryScopedRequest(QUrl(baseUrl + path), libraryId, headers);
    LoopbackTransfer::Request request;
    request.method = "POST";
    request.request = co_await opening;
    closed();
    request.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    auto asking = exchange(transfer, request, limits);
    const Answer answer = co_await asking;
    if (!answer.decoded)
        throw BatchEditException(batch_edit_text::kInvalid);
    const QJsonObject object = *answer.decoded;
    co_return object;
}

// An apply of 200 ids may take 200 times perAsset longer than the base before its reply begins. A
// payload whose asset_ids is missing or no array gets the base alone.
std::chrono::milliseconds BatchEditApi::applyHead(const QJsonObject &payload) const
{
    return m_deps.limits.applyHead + m_deps.limits.perAsset * payload.value(QLatin1String("asset_ids")).toArray().size();
}

QCoro::Task<BatchRenamePreview> BatchEditApi::previewRename(QJsonObject payload)
{
    auto posting = post(QStringLiteral("/api/assets/batch/rename/preview"), payload, m_deps.limits.previewHead);
    const QJsonObject reply = co_await posting;
    co_return BatchRenamePreview::fromJson(reply);
}

// A successful reply without "changed" counts as 0, while a negative or fractional count throws
// although the service has already answered with success.
QCoro::Task<int> BatchEditApi::applyRename(QJsonObject payload)
{
    auto posting = post(QStringLiteral("/api/assets/batch/rename"), payload, applyHead(payload));
    const QJsonObject reply = co_await posting;
    co_return optionalInt(reply, "changed");
}

// Shares the time limit of applyRename, so the payload must list its assets under asset_ids here
// too.
QCoro::Task<int> BatchEditApi::applyText(QJsonObject payload)
{
    auto posting = post(QStringLiteral("/api/assets/batch/text"), payload, applyHead(payload));
    const QJsonObject reply = co_await posting;
    co_return optionalInt(reply, "changed");
}

#include "batch_edit_api.moc"
