// The ways of linking assets (role presets), what each writes to the engine, and which presets
// an asset may use, alone or with a given other asset. Pure and constant.
#pragma once

#include "engine_types_assets.h"

#include <QList>
#include <QString>

class AppLocalizations;

enum class RelationshipRolePreset {
    archive,
    screenshotArchive,
    htmlArchive,
    pdfArchive,
    mhtmlArchive,
    clip,
    region,
    version,
    input,
    output,
    reference,
};
enum class RelationshipRoleGroup { child, reference };
enum class RelationshipAnchorKind { url, image, video, audio, document, model3d, generic };

QString presetName(RelationshipRolePreset preset); // "screenshotArchive"
QString textForm(RelationshipRolePreset preset);   // "RelationshipRolePreset.screenshotArchive"
QString textForm(RelationshipAnchorKind kind);
bool isArchivePreset(RelationshipRolePreset preset);

struct RelationshipRoleDefinition {
    RelationshipRolePreset preset;
    RelationshipRoleGroup group;
    QString role;
    QString relationshipType;
    QString icon; // a Material icon name

    QString label(const AppLocalizations &texts) const;
    QString description(const AppLocalizations &texts) const;
};

namespace RelationshipRoleCatalog {

// The eleven definitions, in catalogue order (the order of every list below).
const QList<RelationshipRoleDefinition> &all();
const RelationshipRoleDefinition &definition(RelationshipRolePreset preset);
// The definition whose role id is `role`, if any.
const RelationshipRoleDefinition *forRole(const QString &role);

RelationshipAnchorKind fromAsset(const Asset &asset);
QList<RelationshipRoleDefinition> availableForAsset(const Asset &anchor);
QList<RelationshipRoleDefinition> availableForLink(const Asset &anchor, const Asset &target);
bool allowedForAnchor(RelationshipRolePreset preset, RelationshipAnchorKind kind);
bool isCompatibleWithTarget(RelationshipRolePreset preset, RelationshipAnchorKind targetKind);

} // namespace RelationshipRoleCatalog
