/*
 * Reads assets and their relationships as JSON over the loopback API and checks each reply before
 * handing it on. Requests go through the library binding, which is also checked around the one
 * read that does not pass through it. A missing asset is an empty result, while a bad status,
 * malformed JSON or a record that does not fit the asset asked for is thrown as a failure.
 */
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

// The binding copies its sources out of m_engine, so m_engine has to stay declared before
// m_binding: members are initialized in the order of their declaration.
CanonicalExplorerRepository::CanonicalExplorerRepository(QString baseUrl, QString libraryId, Engine engine)
    : m_engine(std::move(engine)),
      m_binding(std::move(baseUrl), std::move(libraryId), {.currentLibraryId = m_engine.currentLibraryId, .headers = m_engine.headers},
                kBindingExpired)
{
    if (!m_engine.assetById)
        m_engine.assetById = [](QString id) { return api::getAssetById(std::move(id)); };
}

CanonicalExplorerRepository::~CanonicalExplorerRepository() = default;

void CanonicalExplorerRepository::close()
{
    m_binding.close();
}

QCoro::Task<std::optional<QJsonValue>> CanonicalExplorerRepository::get(QString assetId, QString path)
{
    // The id and each part of the path are encoded on their own, so a slash inside an id does not
    // split the path: "a/b" with "relationships/incoming" gives
    // "/api/assets/a%2Fb/relationships/incoming".
    QString full = QStringLiteral("/api/assets/") + QString::fromLatin1(QUrl::toPercentEncoding(assetId));
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        full += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(part));
    auto opening = m_binding.open("GET", full);
    const LoopbackTransfer::Request request = co_await opening;
    LoopbackTransfer::Limits limits;
    limits.maxBytes = kReadLimit;
    limits.capMessage = QStringLiteral("Explorer response exceeds read limit");
    auto sending = m_binding.send(request, limits);
    const LoopbackTransfer::Reply reply = co_await sending;
    // Only the asset itself may be missing; a 404 for one of its lists falls through to the
    // failure below.
    if (reply.status == 404 && path.isEmpty())
        co_return std::nullopt;
    if (reply.status != 200)
        throw LoopbackFailure(LoopbackFailure::Kind::http, QStringLiteral("Explorer read failed (%1)").arg(reply.status));
    QJsonParseError error;
    // QJsonDocument reads only objects and arrays; a bare value is wrapped to be read.
    const QJsonDocument document = QJsonDocument::fromJson("[" + reply.body + "]", &error);
    // The wrapping array must hold exactly one value: an empty body becomes "[]" with none and
    // "1,2" becomes "[1,2]" with two, and both are refused.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw formatFailure(error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("Invalid JSON"));
    co_return document.array().first();
}

QCoro::Task<QList<ExplorerRelationship>> CanonicalExplorerRepository::relationships(QString assetId)
{
    // Both lists at once.
    auto incoming = get(assetId, QStringLiteral("relationships/incoming"));
    // QCoro tasks start when they are called, so this request is on its way before the first is
    // awaited.
    auto outgoing = get(assetId, QStringLiteral("relationships/outgoing"));
    std::optional<QJsonValue> lists[2];
    std::exception_ptr failure;
    // Each list is awaited in its own try block, so both reads have settled before anything is
    // thrown. If both fail, the failure of the incoming list is the one reported.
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
            // An incoming relationship must point at the asset and an outgoing one must start from
            // it.
            if ((side == 0 ? relationship.targetAssetId : relationship.sourceAssetId) != assetId)
                throw formatFailure(QStringLiteral("Mismatched relationship direction"));
            // An id met again replaces the earlier record but keeps its place. An asset related to
            // itself may be in both lists: incoming r1, r2 and outgoing r2, r3 give r1, r2, r3,
            // with r2 as the outgoing list has it.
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

// Reads twice: the loopback reply confirms that the asset exists under this id, then the engine
// supplies the Asset itself. The result is empty if either has none or if the asset is marked
// deleted.
QCoro::Task<std::optional<Asset>> CanonicalExplorerRepository::asset(QString assetId)
{
    auto reading = get(assetId);
    const std::optional<QJsonValue> identity = co_await reading;
    if (!identity)
        co_return std::nullopt;
    if (!identity->isObject() || identity->toObject().value(QLatin1String("id")).toString() != assetId)
        throw formatFailure(QStringLiteral("Invalid canonical Asset response"));
    // The engine's read does not go through the binding, so the binding is checked right before it
    // and again once it has returned.
    m_binding.check();
    auto fetching = m_engine.assetById(assetId);
    const std::optional<Asset> asset = co_await fetching;
    m_binding.check();
    if (asset && asset->id != assetId)
        throw formatFailure(QStringLiteral("Mismatched canonical Asset identity"));
    if (asset && asset->deletedAt)
        co_return std::nullopt;
    co_return asset;
}

