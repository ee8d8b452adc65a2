// How the relationship inspector names a relation: its direction seen from one asset, its role,
// and which relations of a neighbourhood it lists for an asset, in what order. Pure.
#pragma once

#include "asset_relation.h"

#include <QList>

class AppLocalizations;

// The role preset's label, else the raw role, else "No role".
QString relationRoleLabel(const AppLocalizations &texts, const AssetRelation &relation);
// "Parent", "Child · primary parent link", "Peer", …; the relationship type for a relation
// with no direction from `assetId`.
QString relationDirectionLabel(const AppLocalizations &texts, const AssetRelation &relation, const QString &assetId);
// The relations touching `assetId` with a direction, by direction (parent, child, peer,
// derivation source, derived output), each direction in the given order.
QList<AssetRelation> inspectedRelations(const QList<AssetRelation> &relations, const QString &assetId);
