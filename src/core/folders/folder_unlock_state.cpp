/*
 * Holds the passwords of unlocked folders in memory and changes them only once the security
 * service and the engine have both agreed. Unlock and lock run the same sequence: a POST to the
 * local service, the matching engine call, then the generation, the password map and stateChanged.
 * A refusal or timeout is thrown out of the exchange, which leaves map and generation as they
 * were. The library can be switched, or this object deleted, while a step is suspended, hence the
 * repeated checks.
 */
#include "core/folders/folder_unlock_state.h"

#include "api/folders.h"
#include "api/init.h"
#include "core/grid/grid_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/utils/app_exception.h"
#include "core/runtime/runtime_scope.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kConnectTimeout = 5s;
constexpr auto kResponseTimeout = 10s;
constexpr auto kBodyTimeout = 10s;

const QString kUnavailable = QStringLiteral("Library security service is unavailable");
const QString kLibraryChanged = QStringLiteral("Library changed during security operation");
const QString kNotAccepted = QStringLiteral("Library security operation was not accepted");
const QString kInvalid = QStringLiteral("Library security response was invalid");

// Any JSON value, scalars included; nothing when the text is not JSON at all.
std::optional<QJsonValue> decodeJson(const QString &text)
{
    QJsonParseError error{};
    // The brackets let a bare scalar parse: `true` becomes `[true]` and yields true. The size
    // check below refuses text that only the brackets made valid, such as empty text (no element)
    // or `1,2` (two elements).
    const auto doc = QJsonDocument::fromJson((QLatin1Char('[') + text + QLatin1Char(']')).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

} // namespace

FolderUnlockState::FolderUnlockState(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope) {}

std::optional<QString> FolderUnlockState::passwordFor(const QString &folderId) const
{
    auto it = m_passwords.constFind(folderId);
    if (it == m_passwords.constEnd())
        return std::nullopt;
    return *it;
}

void FolderUnlockState::forgetAll()
{
    if (m_passwords.isEmpty())
        return;
    m_passwords.clear();
    emit stateChanged();
}

QCoro::Task<void> FolderUnlockState::unlock(QString folderId, QString password)
{
    QPointer<FolderUnlockState> self(this);
    const quint64 epoch = m_scope.libraryEpoch();
    co_await securityExchange(QStringLiteral("unlock"), folderId, password);
    co_await api::unlockFolderSession(folderId);
    // Tested before the epoch, because m_scope is read through this object. If the object is gone,
    // the task ends without an exception.
    if (!self)
        co_return;
    // A switch while the engine call ran must not carry this password into the next library.
    if (m_scope.libraryEpoch() != epoch)
        throw StateError(kLibraryChanged);
    m_generation = m_generation.value() + 1;
    auto next = m_passwords;
    next.insert(folderId, password);
    m_passwords = std::move(next);
    emit stateChanged();
}

QCoro::Task<void> FolderUnlockState::lock(QString folderId)
{
    QPointer<FolderUnlockState> self(this);
    // When this or the engine call throws, the password stays and the folder still counts as
    // unlocked here.
    co_await securityExchange(QStringLiteral("lock"), folderId, std::nullopt);
    co_await api::lockFolderSession(folderId);
    if (!self)
        co_return;
    m_generation = m_generation.value() + 1;
    auto next = m_passwords;
    next.remove(folderId);
    m_passwords = std::move(next);
    // Pictures of the folder's assets decoded while it was open go with it.
    GridScope::of(m_scope).clearDecodedImageCache();
    emit stateChanged();
}

QCoro::Task<void> FolderUnlockState::securityExchange(QString action, QString folderId, std::optional<QString> password)
{
    const QString boundLibrary = api::getCurrentLibraryId();
    const std::optional<QString> base = RuntimeScope::of(m_scope).localServerStateProvider()->state();
    if (!base)
        throw StateError(kUnavailable);
    // A copy, because everything after the next suspension works on locals and does not need this
    // object to exist still.
    const LibraryHeadersSource headers = m_headers;

    // One client per exchange; it goes, with any open connection, whatever the outcome.
    auto client = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request =
        co_await openLibraryScopedRequest(QUrl(*base + QStringLiteral("/api/security/") + action), boundLibrary, headers);
    // Fetching the headers can take time; stopping here keeps the password from being posted for a
    // library that is no longer open.
    if (api::getCurrentLibraryId() != boundLibrary)
        throw StateError(kLibraryChanged);

    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    // This ends a transfer that stands still for 10 s, while the wait below caps the whole
    // exchange at 5 + 10 + 10 = 25 s.
    request.setTransferTimeout(int(std::chrono::milliseconds(kResponseTimeout).count()));
    QJsonObject body{{QStringLiteral("folder_id"), folderId}};
    if (password)
        body.insert(QStringLiteral("password"), *password);

    // Declared after the client so that it is destroyed first; the client owns its replies as
    // children and would otherwise delete this one before the pointer does.
    std::unique_ptr<QNetworkReply> reply(client->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    const bool finished = co_await qCoro(reply.get()).waitForFinished(kConnectTimeout + kResponseTimeout + kBodyTimeout);
    if (!finished) {
        reply->abort();
        throw AppException(QStringLiteral("The library security service did not answer in time"));
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived: a cancelled or timed-out request is reported as
    // slow, others, such as a refused connection, with Qt's own text.
    if (!statusAttribute.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            throw AppException(QStringLiteral("The library security service did not answer in time"));
        throw AppException(reply->errorString());
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(reply->readAll());
    if (decoder.hasError())
        throw AppException(QStringLiteral("The library security response is not valid UTF-8"));
    if (statusAttribute.toInt() != 200)
        throw StateError(kNotAccepted);
    const auto decoded = decodeJson(text);
    if (!decoded)
        throw StateError(kInvalid);
    // Only the JSON boolean true passes; `{"success": 1}` is refused, and so is a body that is not
    // an object.
    const QJsonValue success = decoded->toObject().value(QStringLiteral("success"));
    if (!decoded->isObject() || !success.isBool() || !success.toBool())
        throw StateError(kNotAccepted);
    if (api::getCurrentLibraryId() != boundLibrary)
        throw StateError(kLibraryChanged);
}
