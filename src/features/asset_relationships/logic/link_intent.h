// One way of linking an anchor asset to others (a role preset in one of two directions), and
// the plan of mutual reference links inside a selection.
#pragma once

#include "relationship_roles.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class RelationshipLinkIntent {
public:
    RelationshipLinkIntent(RelationshipRolePreset preset, bool reverse) : m_preset(preset), m_reverse(reverse) {}

    RelationshipRolePreset preset() const { return m_preset; }
    // False: the anchor is the source of every link; true: each chosen asset is, the anchor the target.
    bool reverse() const { return m_reverse; }
    // "link_add_version", "link_as_screenshotArchive".
    QString actionId() const;
    const RelationshipRoleDefinition &definition() const { return RelationshipRoleCatalog::definition(m_preset); }

    // The intent of one of the 22 ids, none for any other text.
    static std::optional<RelationshipLinkIntent> fromAction(const QString &actionId);
    // The forward intents the anchor offers, each kept only when it takes every one of `others`.
    static QList<RelationshipLinkIntent> available(const Asset &anchor, const QList<Asset> &others = {});
    bool accepts(const Asset &anchor, const Asset &other) const;

    bool operator==(const RelationshipLinkIntent &o) const { return m_preset == o.m_preset && m_reverse == o.m_reverse; }

private:
    RelationshipRolePreset m_preset;
    bool m_reverse;
};

// The message key of an intent: "add_" or "as_", then "archive" for every archive preset or
// the preset's name ("add_archive", "as_region").
QString linkIntentKey(const RelationshipLinkIntent &intent);
// The kind a picker and its texts use: the preset's name, "archive" for the archive presets.
QString linkIntentKind(const RelationshipLinkIntent &intent);

struct ReferenceAssetPair {
    QString first; // the smaller id by code-unit order
    QString second;
    static ReferenceAssetPair of(const QString &a, const QString &b);
    bool operator==(const ReferenceAssetPair &o) const { return first == o.first && second == o.second; }
};
inline size_t qHash(const ReferenceAssetPair &pair, size_t seed = 0)
{
    return qHashMulti(seed, pair.first, pair.second);
}

namespace ReferenceLinkPlan {
// Every pair of the distinct ids, sorted: (a, b), (a, c), (b, c) for c, a, b.
QList<ReferenceAssetPair> allPairs(const QSet<QString> &ids);
QList<ReferenceAssetPair> missingPairs(const QSet<QString> &selected, const QSet<ReferenceAssetPair> &existing);
} // namespace ReferenceLinkPlan
