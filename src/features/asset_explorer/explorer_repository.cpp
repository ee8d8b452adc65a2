#include "explorer_repository.h"

#include "api/assets/read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace {

const QString kBindingExpired = QStringLiteral("Explorer library binding expired");

LoopbackFailure formatFailure(const QString &message)
{
    return LoopbackFailure(LoopbackFailure::Kind::format, message);
}

} // namespace

CanonicalExplorerRepository::CanonicalExplorerRepository(QString baseUrl, QString libraryId, Engine engine)
    : m_baseUrl(std::move(baseUrl)), m_libraryId(std::move(libraryId)), m_engine(std::move(engine)), m_transfer(new LoopbackTransfer())
{
    if (!m_engine.currentLibraryId)
        m_engine.currentLibraryId = engineCurrentLibraryId;
    if (!m_engine.headers)
        m_engine.headers = desktopLibraryHeaders;
    if (!m_engine.assetById)
        m_engine.assetById = [](QString id) { return api::getAssetById(std::move(id)); };
    m_transfer->setClosedMessage(kBindingExpired);
}

CanonicalExplorerRepository::~CanonicalExplorerRepository()
{
    close();
    m_transfer->deleteLater();
}

void CanonicalExplorerRepository::close()
{
    m_closed = true;
    m_transfer->close();
}

void CanonicalExplorerRepository::checkBinding() const
{
    QString current;
    try {
        current = m_engine.currentLibraryId();
    } catch (const std::exception &) {
        current.clear(); // the engine is not running
    }
    if (m_closed || current != m_libraryId)
        throw LoopbackFailure(LoopbackFailure::Kind::state, kBindingExpired);
}

QCoro::Task<std::optional<QJsonValue>> CanonicalExplorerRepository::get(QString assetId, QString path)
{
    checkBinding();
    QUrl url(m_baseUrl);
    QString full = QStringLiteral("/api/assets/") + QString::fromLatin1(QUrl::toPercentEncoding(assetId));
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        full += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(part));
    url.setPath(full, QUrl::TolerantMode);
    auto opening = openLibraryScopedRequest(url, m_libraryId, m_engine.headers);
    LoopbackTransfer::Request request;
    request.request = co_await opening;
    checkBinding();
    LoopbackTransfer::Limits limits;
    limits.maxBytes = kReadLimit;
    limits.capMessage = QStringLiteral("Explorer response exceeds read limit");
    auto sending = m_transfer->send(request, limits, [this] { checkBinding(); });
    const LoopbackTransfer::Reply reply = co_await sending;
    checkBinding();
    if (reply.status == 404 && path.isEmpty())
        co_return std::nullopt;
    if (reply.status != 200)
        throw LoopbackFailure(LoopbackFailure::Kind::http, QStringLiteral("Explorer read failed (%1)").arg(reply.status));
    QJsonParseError error;
    // QJsonDocument reads only objects and arrays; a bare value is wrapped to be read.
    const QJsonDocument document = QJsonDocument::fromJson("[" + reply.body + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw formatFailure(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("Invalid JSON"));
    co_return document.array().first();
}

QCoro::Task<QList<ExplorerRelationship>> CanonicalExplorerRepository::relationships(QString assetId)
{
    // Both lists at once.
    auto incoming = get(assetId, QStringLiteral("relationships/incoming"));
    auto outgoing = get(assetId, QStringLiteral("relationships/outgoing"));
    std::optional<QJsonValue> lists[2];
    std::exception_ptr failure;
    try {
        lists[0] = co_await incoming;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        lists[1] = co_await outgoing;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    QList<ExplorerRelationship> ordered;
    QHash<QString, qsizetype> at;
    for (int side = 0; side < 2; ++side) {
        if (!lists[side] || !lists[side]->isArray())
            throw formatFailure(QStringLiteral("Invalid relationship list"));
        for (const QJsonValue &entry : lists[side]->toArray()) {
            const QJsonValue record = entry.toObject().value(QLatin1String("relationship"));
            if (!entry.isObject() || !record.isObject())
                throw formatFailure(QStringLiteral("Invalid relationship record"));
            const ExplorerRelationship relationship = ExplorerRelationship::fromJson(record.toObject());
            if ((side == 0 ? relationship.targetAssetId : relationship.sourceAssetId) != assetId)
                throw formatFailure(QStringLiteral("Mismatched relationship direction"));
            if (const auto it = at.constFind(relationship.id); it != at.constEnd()) {
                ordered[*it] = relationship;
            } else {
                at.insert(relationship.id, ordered.size());
                ordered.append(relationship);
            }
        }
    }
    co_return ordered;
}

QCoro::Task<std::optional<Asset>> CanonicalExplorerRepository::asset(QString assetId)
{
    auto reading = get(assetId);
    const std::optional<QJsonValue> identity = co_await reading;
    if (!identity)
        co_return std::nullopt;
    if (!identity->isObject() || identity->toObject().value(QLatin1String("id")).toString() != assetId)
        throw formatFailure(QStringLiteral("Invalid canonical Asset response"));
    checkBinding();
    auto fetching = m_engine.assetById(assetId);
    const std::optional<Asset> asset = co_await fetching;
    checkBinding();
    if (asset && asset->id != assetId)
        throw formatFailure(QStringLiteral("Mismatched canonical Asset identity"));
    if (asset && asset->deletedAt)
        co_return std::nullopt;
    co_return asset;
}

