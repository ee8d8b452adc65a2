/*
 * Reads and changes an asset's relationships by sending requests under /api/assets and checking
 * the replies strictly. The path to the loopback API runs through request(), which opens and sends
 * through m_binding, decodes the JSON and throws a LoopbackFailure for a refused or malformed
 * reply. The other methods build its segments and body, then check that the value returned has the
 * shape and ids they asked for. asset() also asks m_engine directly, outside the binding, and so
 * checks the binding again afterwards.
 */
#include "relationship_repository.h"

#include "api/assets/read.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QString kBindingExpired = QStringLiteral("Relationship library binding expired");

LoopbackFailure formatFailure(const QString &message)
{
    return LoopbackFailure(LoopbackFailure::Kind::format, message);
}

// A text as a JSON string literal.
QByteArray jsonString(const QString &text)
{
    // QJsonDocument holds only an object or array, so the text is wrapped in an array and the two
    // brackets are cut off: a"b is written as ["a\"b"] and comes back as "a\"b", quotes included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QByteArray relationshipCreateBody(const QString &targetAssetId, const QString &relationshipType, const QString &role)
{
    // Joined by hand because a QJsonObject keeps its keys sorted and would put is_primary first.
    // Only the three texts vary, and each must pass through jsonString to be escaped.
    return "{\"target_asset_id\":" + jsonString(targetAssetId) + ",\"relationship_type\":" + jsonString(relationshipType) +
           ",\"role\":" + jsonString(role) + ",\"show_target_in_grid\":true,\"is_primary\":false}";
}

// m_engine is declared before m_binding, so it is already filled when its two sources are handed
// on here. The declarations must keep that order.
CanonicalRelationshipRepository::CanonicalRelationshipRepository(QString baseUrl, QString libraryId, Engine engine)
    : m_engine(std::move(engine)),
      m_binding(std::move(baseUrl), std::move(libraryId), {.currentLibraryId = m_engine.currentLibraryId, .headers = m_engine.headers},
                kBindingExpired)
{
    // Only assetById gets its default here; the other two fields went to the binding as given,
    // empty or not.
    if (!m_engine.assetById)
        m_engine.assetById = [](QString id) { return api::getAssetById(std::move(id)); };
}

CanonicalRelationshipRepository::~CanonicalRelationshipRepository() = default;

void CanonicalRelationshipRepository::close()
{
    m_binding.close();
}

QCoro::Task<QJsonValue> CanonicalRelationshipRepository::request(QByteArray method, QStringList segments, QByteArray body, QString query)
{
    // Each id is one path segment, whatever it holds.
    QString path = QStringLiteral("/api/assets");
    // An id such as a/b becomes a%2Fb, so it cannot add a level to the path. The encoded form is
    // plain ASCII, which makes fromLatin1 lossless.
    for (const QString &segment : std::as_const(segments))
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    auto opening = m_binding.open(method, path, query);
    LoopbackTransfer::Request request = co_await opening;
    // Without a body, as for a GET or the DELETE in detach(), no content type is set either.
    if (!body.isEmpty()) {
        request.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
        request.body = body;
    }
    LoopbackTransfer::Limits limits;
    limits.maxBytes = kReadLimit;
    limits.capMessage = QStringLiteral("Relationship response exceeds read limit");
    auto sending = m_binding.send(request, limits);
    const LoopbackTransfer::Reply reply = co_await sending;
    // Stateless makes a UTF-8 sequence cut off at the end count as an error. The conversion runs
    // when the result is assigned to the QString, so hasError() must be asked after that line.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(reply.body);
    if (decoder.hasError())
        throw formatFailure(QStringLiteral("Invalid relationship response (%1)").arg(reply.status));
    QJsonParseError error;
    // QJsonDocument reads only objects and arrays; a bare value is wrapped to be read.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // The wrapping lets through texts that are not one JSON value, hence the extra tests: an empty
    // reply becomes [], and 1,2 becomes an array of two. This comes before the status is looked
    // at, so a plain-text error page with status 502 is reported as "Invalid relationship response
    // (502)".
    if (error.error != QJsonParseError::NoError || text.trimmed().isEmpty() || document.array().size() != 1)
        throw LoopbackFailure(LoopbackFailure::Kind::http, QStringLiteral("Invalid relationship response (%1)").arg(reply.status));
    const QJsonValue value = document.array().first();
    if (reply.status >= 200 && reply.status < 300) {
        // A write passes only with an object whose success is the JSON value true; 1 or "true"
        // fails despite a 2xx status. What a GET returns is left for the caller to check.
        if (method != "GET" && !(value.isObject() && value.toObject().value(QLatin1String("success")) == QJsonValue(true)))
            throw formatFailure(QStringLiteral("Relationship command did not confirm success"));
        co_return value;
    }
    // A null message counts as none, so the whole reply text is shown instead.
    if (value.isObject() && value.toObject().contains(QLatin1String("message")) && !value.toObject().value(QLatin1String("message")).isNull()) {
        const QJsonValue message = value.toObject().value(QLatin1String("message"));
        // A message that is not a string is shown as compact JSON: {"message":{"code":5}} gives
        // {"code":5}, with the wrapping brackets cut off.
        throw LoopbackFailure(LoopbackFailure::Kind::http, message.isString() ? message.toString()
                                                                              : QString::fromUtf8(QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    }
    throw LoopbackFailure(LoopbackFailure::Kind::http, text);
}

QCoro::Task<QList<AssetRelation>> CanonicalRelationshipRepository::relationships(QString assetId)
{
    QList<AssetRelation> ordered;
    // Maps a relation's id to its index in ordered, so a repeat is found without a search.
    QHash<QString, qsizetype> at;
    for (const QString side : {QStringLiteral("incoming"), QStringLiteral("outgoing")}) {
        auto listing = request("GET", {assetId, QStringLiteral("relationships"), side});
        const QJsonValue list = co_await listing;
        if (!list.isArray())
            throw formatFailure(QStringLiteral("Invalid relationship list"));
        for (const QJsonValue &entry : list.toArray()) {
            const QJsonValue record = entry.toObject().value(QLatin1String("relationship"));
            if (!entry.isObject() || !record.isObject())
                throw formatFailure(QStringLiteral("Invalid relationship record"));
            const AssetRelation relation = AssetRelation::fromJson(record.toObject());
            const bool incoming = side == QLatin1String("incoming");
            // The asset must be the target in the incoming list and the source in the outgoing
            // one. A single record that breaks this fails the whole read instead of being dropped.
            if ((incoming ? relation.targetAssetId : relation.sourceAssetId) != assetId)
                throw formatFailure(QStringLiteral("Mismatched relationship direction"));
            // A link of the asset to itself is in both lists: once, where it came first.
            if (const auto it = at.constFind(relation.id); it != at.constEnd()) {
                // The later record replaces the earlier one but keeps its place in the order.
                ordered[*it] = relation;
            } else {
                at.insert(relation.id, ordered.size());
                ordered.append(relation);
            }
        }
    }
    co_return ordered;
}

QCoro::Task<std::optional<Asset>> CanonicalRelationshipRepository::asset(QString assetId)
{
    auto reading = request("GET", {assetId});
    const QJsonValue identity = co_await reading;
    // A missing or non-text id reads as an empty string here, so it fails the comparison for any
    // real id.
    if (!identity.isObject() || identity.toObject().value(QLatin1String("id")).toString() != assetId)
        throw formatFailure(QStringLiteral("Mismatched asset identity"));
    auto fetching = m_engine.assetById(assetId);
    const std::optional<Asset> asset = co_await fetching;
    // assetById does not go through m_binding, so the library may have been switched while it ran;
    // without this check an asset from another library could be returned.
    m_binding.check();
    if (asset && asset->id != assetId)
        throw formatFailure(QStringLiteral("Mismatched bridge asset identity"));
    if (asset && asset->deletedAt)
        co_return std::nullopt;
    co_return asset;
}

QCoro::Task<void> CanonicalRelationshipRepository::attach(QString sourceAssetId, QString targetAssetId, QString relationshipType, QString role)
{
    // Sends the same request as createLink() but needs no id back; request() has already confirmed
    // success.
    auto creating = request("POST", {sourceAssetId, QStringLiteral("relationships")}, relationshipCreateBody(targetAssetId, relationshipType, role));
    co_await creating;
}

QCoro::Task<AssetRelation> CanonicalRelationshipRepository::createLink(QString sourceAssetId, QString targetAssetId, QString relationshipType,
                                                                       QString role)
{
    auto creating = request("POST", {sourceAssetId, QStringLiteral("relationships")}, relationshipCreateBody(targetAssetId, relationshipType, role));
    const QJsonValue receipt = co_await creating;
    // The reply is known to be an object here, since request() lets a write through only with
    // success set. Only the id is taken from it.
    const QJsonValue id = receipt.toObject().value(QLatin1String("relationship_id"));
    if (!id.isString() || id.toString().isEmpty())
        throw formatFailure(QStringLiteral("Missing relationship receipt"));
    AssetRelation made;
    made.id = id.toString();
    made.sourceAssetId = sourceAssetId;
    made.targetAssetId = targetAssetId;
    made.relationshipType = relationshipType;
    made.role = role;
    // These two values repeat what relationshipCreateBody sends and must change with it:
    // RelationshipLinkSession::undo() compares them with the engine's record and refuses to remove
    // a link that differs.
    made.isPrimary = false;
    made.showTargetInGrid = true;
    co_return made;
}

QCoro::Task<void> CanonicalRelationshipRepository::detach(AssetRelation relation)
{
    // The route hangs on the link's source asset, even when the link was listed for its target.
    auto removing = request("DELETE", {relation.sourceAssetId, QStringLiteral("relationships"), relation.id});
    co_await removing;
}

QCoro::Task<void> CanonicalRelationshipRepository::editRole(AssetRelation relation, QString role)
{
    // Only the role is sent; an empty one goes as "" and is not left out.
    const QByteArray body = "{\"role\":" + jsonString(role) + "}";
    auto editing = request("PATCH", {relation.sourceAssetId, QStringLiteral("relationships"), relation.id}, body);
    co_await editing;
}
