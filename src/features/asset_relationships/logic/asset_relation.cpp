/*
 * Turns a relationship's JSON into an AssetRelation and answers how its two ends stand to each
 * other. fromJson() is strict about the ids, the type and the role, throwing a format failure, but
 * reads a missing flag as false. direction() and other() look from one given asset towards the far
 * end, so the same link gives different answers from its two sides.
 */
#include "asset_relation.h"

#include "core/services/loopback_transfer.h"

#include <QJsonValue>

QString textForm(RelationDirection direction)
{
    switch (direction) {
    case RelationDirection::parent: return QStringLiteral("RelationDirection.parent");
    case RelationDirection::child: return QStringLiteral("RelationDirection.child");
    case RelationDirection::peer: return QStringLiteral("RelationDirection.peer");
    case RelationDirection::derivationSource: return QStringLiteral("RelationDirection.derivationSource");
    case RelationDirection::derivationOutput: return QStringLiteral("RelationDirection.derivationOutput");
    }
    // Reached only for a value outside the enumerators; the result is then a null string.
    return {};
}

namespace {

QString requiredText(const QJsonObject &object, const char *key)
{
    // A missing key gives an undefined value, which fails the same test as a number, null or empty
    // text; the failure's message is the key itself.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty())
        throw LoopbackFailure(LoopbackFailure::Kind::format, QString::fromLatin1(key));
    return value.toString();
}

} // namespace

AssetRelation AssetRelation::fromJson(const QJsonObject &object)
{
    AssetRelation r;
    r.id = requiredText(object, "id");
    r.sourceAssetId = requiredText(object, "source_asset_id");
    r.targetAssetId = requiredText(object, "target_asset_id");
    r.relationshipType = requiredText(object, "relationship_type");
    // An absent or null role leaves the optional empty, while an empty text is kept as a role of
    // its own.
    const QJsonValue role = object.value(QLatin1String("role"));
    if (role.isString())
        r.role = role.toString();
    else if (!role.isUndefined() && !role.isNull())
        throw LoopbackFailure(LoopbackFailure::Kind::format, QStringLiteral("role"));
    // Only the JSON value true counts: 1 or the text "true" do not.
    r.isPrimary = object.value(QLatin1String("is_primary")) == QJsonValue(true);
    r.showTargetInGrid = object.value(QLatin1String("show_target_in_grid")) == QJsonValue(true);
    return r;
}

QString AssetRelation::other(const QString &assetId) const
{
    return assetId == sourceAssetId ? targetAssetId : sourceAssetId;
}

std::optional<RelationDirection> AssetRelation::direction(const QString &assetId) const
{
    // Without the first test a self-link would count as seen from its source and get a direction.
    if (sourceAssetId == targetAssetId || (assetId != sourceAssetId && assetId != targetAssetId))
        return std::nullopt;
    const bool fromSource = assetId == sourceAssetId;
    if (relationshipType == QLatin1String("related"))
        return RelationDirection::peer;
    // The answer names the far end, not the given asset. For a "child" link from A to B,
    // direction(A) is child and direction(B) is parent; a "derivation" link from A to B likewise
    // gives derivationOutput for A and derivationSource for B.
    if (relationshipType == QLatin1String("child"))
        return fromSource ? RelationDirection::child : RelationDirection::parent;
    if (relationshipType == QLatin1String("derivation"))
        return fromSource ? RelationDirection::derivationOutput : RelationDirection::derivationSource;
    return std::nullopt;
}

bool AssetRelation::sameLinkAs(const AssetRelation &o) const
{
    // The roles are compared as optionals, so no role and an empty role are different links.
    return sourceAssetId == o.sourceAssetId && targetAssetId == o.targetAssetId && relationshipType == o.relationshipType &&
           role == o.role && isPrimary == o.isPrimary && showTargetInGrid == o.showTargetInGrid;
}
