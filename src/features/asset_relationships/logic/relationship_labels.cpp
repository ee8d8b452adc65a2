/*
 * Words a relation for the inspector and selects the relations it lists. Both the direction's
 * wording and the selection rest on AssetRelation::direction for one asset id, so a label holds
 * only for the asset it was asked for. A relation that passed the selection has a direction, so
 * its label comes from the switch and not from the raw relationship type.
 */
#include "relationship_labels.h"

#include "localization/app_localizations.h"
#include "relationship_roles.h"

#include <algorithm>

namespace {

QString inspectorText(const AppLocalizations &texts, const char *key)
{
    return texts.select(QStringLiteral("relationshipInspector"), QLatin1String(key));
}

} // namespace

QString relationRoleLabel(const AppLocalizations &texts, const AssetRelation &relation)
{
    if (!relation.role)
        return inspectorText(texts, "relationNoRoleLabel");
    if (const RelationshipRoleDefinition *definition = RelationshipRoleCatalog::forRole(*relation.role))
        return definition->label(texts);
    return *relation.role;
}

QString relationDirectionLabel(const AppLocalizations &texts, const AssetRelation &relation, const QString &assetId)
{
    const std::optional<RelationDirection> direction = relation.direction(assetId);
    if (!direction)
        return relation.relationshipType;
    switch (*direction) {
    case RelationDirection::parent:
        // isPrimary changes the wording for parent and child only.
        return inspectorText(texts, relation.isPrimary ? "directionPrimaryParent" : "directionParent");
    case RelationDirection::child:
        return inspectorText(texts, relation.isPrimary ? "directionChildPrimary" : "directionChild");
    case RelationDirection::peer:
        return inspectorText(texts, "directionPeer");
    case RelationDirection::derivationSource:
        return inspectorText(texts, "directionDerivationSource");
    case RelationDirection::derivationOutput:
        return inspectorText(texts, "directionDerivationOutput");
    }
    return relation.relationshipType;
}

QList<AssetRelation> inspectedRelations(const QList<AssetRelation> &relations, const QString &assetId)
{
    QList<AssetRelation> out;
    for (const AssetRelation &relation : relations)
        if (relation.direction(assetId))
            out.append(relation);
    // Sorts by the enum's integer values, so their order sets the order of the list. The
    // dereferences rely on the filter above; without a stable sort, relations of one direction
    // could swap places.
    std::stable_sort(out.begin(), out.end(), [&assetId](const AssetRelation &a, const AssetRelation &b) {
        return int(*a.direction(assetId)) < int(*b.direction(assetId));
    });
    return out;
}
