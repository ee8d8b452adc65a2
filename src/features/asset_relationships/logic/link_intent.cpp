/*
 * Names, parses and filters the ways an anchor can be linked to other assets, and works out which
 * reference pairs a selection still lacks. An intent's action id is built from its direction and
 * preset, and reading one back compares it with the ids built the same way. Whether an intent fits
 * is decided by RelationshipRoleCatalog, with the two assets swapped for a reversed one. The pair
 * functions rely on each pair being stored smaller id first.
 */
#include "link_intent.h"

#include <algorithm>

namespace {

// fromAction() recognises only the presets listed here: 11 presets in two directions make the 22
// ids. A new preset has to be added for its id to be read back.
constexpr RelationshipRolePreset kAllPresets[] = {
    RelationshipRolePreset::archive, RelationshipRolePreset::screenshotArchive, RelationshipRolePreset::htmlArchive,
    RelationshipRolePreset::pdfArchive, RelationshipRolePreset::mhtmlArchive, RelationshipRolePreset::clip,
    RelationshipRolePreset::region, RelationshipRolePreset::version, RelationshipRolePreset::input,
    RelationshipRolePreset::output, RelationshipRolePreset::reference,
};

} // namespace

QString RelationshipLinkIntent::actionId() const
{
    return QStringLiteral("link_") + (m_reverse ? QStringLiteral("as") : QStringLiteral("add")) + QLatin1Char('_') + presetName(m_preset);
}

std::optional<RelationshipLinkIntent> RelationshipLinkIntent::fromAction(const QString &actionId)
{
    // Each candidate's id is built and compared whole, so actionId() alone defines the format.
    // Matching is exact, including case.
    for (const RelationshipRolePreset preset : kAllPresets)
        for (const bool reverse : {false, true})
            if (RelationshipLinkIntent(preset, reverse).actionId() == actionId)
                return RelationshipLinkIntent(preset, reverse);
    return std::nullopt;
}

bool RelationshipLinkIntent::accepts(const Asset &anchor, const Asset &other) const
{
    // An asset cannot be linked to itself, and neither end may be in the Trash.
    if (anchor.id == other.id || anchor.deletedAt || other.deletedAt)
        return false;
    // Reversed, the other asset is the anchor of the rules.
    const auto candidates = m_reverse ? RelationshipRoleCatalog::availableForLink(other, anchor)
                                      : RelationshipRoleCatalog::availableForLink(anchor, other);
    return std::any_of(candidates.begin(), candidates.end(), [this](const RelationshipRoleDefinition &d) { return d.preset == m_preset; });
}

QList<RelationshipLinkIntent> RelationshipLinkIntent::available(const Asset &anchor, const QList<Asset> &others)
{
    using P = RelationshipRolePreset;
    const RelationshipAnchorKind kind = RelationshipRoleCatalog::fromAsset(anchor);
    QList<RelationshipLinkIntent> out;
    // This order is the order of the result. The screenshot, HTML, PDF and MHTML archive presets
    // are left out, so archive is the only archive preset offered.
    for (const P preset : {P::reference, P::version, P::input, P::output, P::region, P::clip, P::archive}) {
        if (!RelationshipRoleCatalog::allowedForAnchor(preset, kind))
            continue;
        const RelationshipLinkIntent intent(preset, false);
        // With no others all_of is true, so each preset that passed the anchor test is kept. With
        // several, one refusal drops the intent.
        if (std::all_of(others.begin(), others.end(), [&](const Asset &other) { return intent.accepts(anchor, other); }))
            out.append(intent);
    }
    return out;
}

QString linkIntentKind(const RelationshipLinkIntent &intent)
{
    return isArchivePreset(intent.preset()) ? QStringLiteral("archive") : presetName(intent.preset());
}

QString linkIntentKey(const RelationshipLinkIntent &intent)
{
    return (intent.reverse() ? QStringLiteral("as_") : QStringLiteral("add_")) + linkIntentKind(intent);
}

ReferenceAssetPair ReferenceAssetPair::of(const QString &a, const QString &b)
{
    // Both argument orders give the same pair: of("c", "a") and of("a", "c") are both (a, c), so
    // equality and hashing ignore which id came first.
    return a < b ? ReferenceAssetPair{a, b} : ReferenceAssetPair{b, a};
}

namespace ReferenceLinkPlan {

QList<ReferenceAssetPair> allPairs(const QSet<QString> &ids)
{
    // A QSet has no fixed order; sorting makes the result repeatable and puts the smaller id
    // first, as in ReferenceAssetPair::of().
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QList<ReferenceAssetPair> pairs;
    // Starting j after i leaves out self-pairs and mirrored ones: 4 ids give 3 + 2 + 1 = 6 pairs,
    // and fewer than two ids give none.
    for (qsizetype i = 0; i < sorted.size(); ++i)
        for (qsizetype j = i + 1; j < sorted.size(); ++j)
            pairs.append({sorted[i], sorted[j]});
    return pairs;
}

QList<ReferenceAssetPair> missingPairs(const QSet<QString> &selected, const QSet<ReferenceAssetPair> &existing)
{
    QList<ReferenceAssetPair> out;
    // The existing pairs must have been made smaller id first, as of() does; a pair stored as (b,
    // a) does not match (a, b), which would then be listed as missing.
    for (const ReferenceAssetPair &pair : allPairs(selected))
        if (!existing.contains(pair))
            out.append(pair);
    return out;
}

} // namespace ReferenceLinkPlan
