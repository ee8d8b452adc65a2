// What the media context rail shows, without a view: the entries read from the loopback API's
// relationship lists and suggestions, their kinds and display categories (labels, legend
// colours, order), the role labels, the category filter and the Linked tab's sections.
#pragma once

#include "engine_types_assets.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace context_rail {

// An entry's kind: a stored link as seen from the open asset (incoming: the open asset is the
// link's target), or `related`, a suggestion.
enum class LinkKind { source, child, explicitRelated, derivationSource, derivationOutput, linked, related };

// Display categories in their order; the first ten describe stored links, the last six the
// reasons of a suggestion.
enum class Category {
    source, archive, capture, clip, version, reference, derivation, explicitRelated, flow, linked,
    sharedTags, sharedFolders, sharedColors, sameDomain, sameType, nameMatch
};
inline constexpr int kCategoryCount = 16;

int sortRank(Category category);
QColor legendColor(Category category);
// The message that labels the category ("contextRailCategoryPeer").
QString labelMessage(Category category);
// A stable text for views and tests ("sharedTags").
QString categoryKey(Category category);
std::optional<Category> categoryFromKey(const QString &key);

struct Entry {
    QString assetId;
    QString title;    // the asset's title, else its file name
    QString mimeType;
    Asset asset;
    QString relationshipType = QStringLiteral("related_suggestion");
    std::optional<QString> relationshipId;
    std::optional<QString> sourceAssetId;
    std::optional<QString> targetAssetId;
    bool showTargetInGrid = true;
    std::optional<QString> role;
    LinkKind kind = LinkKind::related;
    double score = 0;
    double matchPercent = 0;
    double colorScore = 0;
    QStringList signalCodes; // a suggestion's reason codes, in reply order
};

// An asset record from an API object; none without a usable id.
std::optional<Asset> assetFromJson(const QJsonObject &object, const QString &fallbackName);

// The entries of a decoded suggestions or relationship list; elements of another shape, and
// assets without an id, are skipped one by one. `incoming`: the links that end at the open asset.
QList<Entry> relatedEntries(const QJsonArray &array);
QList<Entry> relationshipEntries(const QJsonArray &array, bool incoming);

// The categories of a suggestion's reasons in their fixed order, whatever the reply's order;
// empty for a stored link.
QList<Category> relatedCategories(const Entry &entry);
Category category(const Entry &entry);
// A suggestion's reason categories (`nameMatch` alone when it has none); a link's category.
QList<Category> categories(const Entry &entry);

// The distinct categories of the entries, by sort rank.
QList<Category> availableCategories(const QList<Entry> &entries);
// The selection when it is available, else none (all).
std::optional<Category> effectiveCategory(std::optional<Category> selected, const QList<Category> &available);
// The suggestions of the category in reply order (all without one); for `sharedColors` closest
// colours first, then by score.
QList<Entry> filteredRelated(const QList<Entry> &entries, std::optional<Category> category);
// The Related tab's tiles: the filtered suggestions at or above the minimum match, the first
// `maxShown` of them.
QList<Entry> shownRelated(const QList<Entry> &entries, std::optional<Category> category, double minMatchPercent, int maxShown);

// The role's label, the same in every language; none for an absent or empty role.
std::optional<QString> roleLabel(const std::optional<QString> &role, const QString &mimeType);

// One section of the Linked tab: a fixed title message, or the link-flow section of a preset
// (`preset`, a `linkFlowSection` key), over the indexes of its entries in the given list.
struct Section {
    QString titleMessage;
    QString preset;
    QList<int> entries;
};
// The sections of the entries shown, in order, empty ones left out; `anySource`: the tab's whole
// result (before the category filter) holds an incoming child link.
QList<Section> linkedSections(const QList<Entry> &shown, bool anySource);

// The English match texts: "87% match" for a list tile, "87%" for the reason chip.
QString matchText(double matchPercent);
QString matchChipText(double matchPercent);

} // namespace context_rail
