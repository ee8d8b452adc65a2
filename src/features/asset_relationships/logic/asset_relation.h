// One relationship between two assets as the loopback API gives it, and how its far end stands
// to a given asset.
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

enum class RelationDirection { parent, child, peer, derivationSource, derivationOutput };

QString textForm(RelationDirection direction); // "RelationDirection.parent"

struct AssetRelation {
    QString id;
    QString sourceAssetId;
    QString targetAssetId;
    QString relationshipType; // "related", "child", "derivation" or any other text, carried
    std::optional<QString> role;
    bool isPrimary = false;
    bool showTargetInGrid = false;

    // Fails (LoopbackFailure, format) naming the first key that is missing or empty ("id",
    // "source_asset_id", "target_asset_id", "relationship_type"), or a role that is no text.
    static AssetRelation fromJson(const QJsonObject &object);

    // The target when `assetId` is the source, else the source.
    QString other(const QString &assetId) const;
    // None for a link of an asset to itself, an asset at neither end, or another type.
    std::optional<RelationDirection> direction(const QString &assetId) const;

    // The six fields a link keeps (the id aside): what Undo compares.
    bool sameLinkAs(const AssetRelation &other) const;
};
