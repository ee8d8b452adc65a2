/*
 * Decides which assets a set of filter chips lets through. GridCriteria::build turns the chips
 * into a FilterCriteria, using tag names from the tag list, and applyFilterCriteria runs
 * passesFilterCriteria on the assets. The groups of conditions (shape, rating, tags, folders,
 * bounds, dates, text, types) are joined by AND, and a group without conditions lets the asset
 * pass. In tags, folders and shapes an asset must meet one entry of the any list, all of the all
 * list and none of the exclude list.
 */
#include "grid_criteria.h"

#include "core/tags/tags_scope.h"

#include <QDateTime>
#include <QSet>
#include <cmath>

namespace {

constexpr double kSquareLow = 0.8;
constexpr double kSquareHigh = 1.2;
// An absolute difference between ratios, so it is relatively wider for portrait shapes than for
// landscape ones.
constexpr double kAspectTolerance = 0.05;
constexpr qint64 kOneDaySeconds = 86400;

double ratioOf(const Asset &asset)
{
    // A height of 0 would give infinity or NaN, so callers check the dimensions first.
    return double(asset.width.value_or(0)) / double(asset.height.value_or(0));
}

bool shapeHolds(AssetShape shape, double ratio)
{
    // The three shapes cover all ratios without overlap, and both limits belong to square: 1000 ×
    // 800 is 1.25 and horizontal, 960 × 800 is 1.2 and square.
    switch (shape) {
    case AssetShape::horizontal:
        return ratio > kSquareHigh;
    case AssetShape::vertical:
        return ratio < kSquareLow;
    case AssetShape::square:
        return ratio >= kSquareLow && ratio <= kSquareHigh;
    }
    return false;
}

// Engine times are ISO-8601 texts; one that does not read passes the date tests.
std::optional<QDateTime> parseTime(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
}

bool withinDays(const QString &text, const std::optional<QDateTime> &from, const std::optional<QDateTime> &to)
{
    if (!from && !to)
        return true;
    const auto t = parseTime(text);
    if (!t)
        return true;
    if (from && *t < *from)
        return false;
    // The end is a picked day: the whole of that day is in.
    if (to && *t > to->addSecs(kOneDaySeconds))
        return false;
    return true;
}

// Only the entries are lower-cased here; the second argument has to arrive in lower case or it may
// never match.
bool containsIgnoringCase(const QStringList &list, const QString &lowered)
{
    for (const QString &entry : list)
        if (entry.toLower() == lowered)
            return true;
    return false;
}

// A criteria entry may be a tag id or a tag name, since ids without a known name stay ids. Ids
// match exactly, names without regard to case.
struct TagSets {
    QSet<QString> ids;
    QSet<QString> names; // lower-cased
    bool matches(const QString &entry) const { return ids.contains(entry) || names.contains(entry.toLower()); }
};

TagSets tagSetsOf(const Asset &asset)
{
    TagSets sets;
    for (const auto &group : asset.groupedTags.entries()) {
        for (const Tag &tag : group.second) {
            sets.ids.insert(tag.id);
            sets.names.insert(tag.name.toLower());
        }
    }
    // These come as names alone, so an entry that is still an id can't match through them.
    if (asset.tagNames)
        for (const QString &name : *asset.tagNames)
            sets.names.insert(name.toLower());
    return sets;
}

template<class Pred>
bool anyOf(const QStringList &list, Pred pred)
{
    return std::any_of(list.cbegin(), list.cend(), pred);
}

template<class Pred>
bool allOf(const QStringList &list, Pred pred)
{
    return std::all_of(list.cbegin(), list.cend(), pred);
}

bool passesTags(const Asset &asset, const FilterCriteria &c)
{
    if (c.anyTags.isEmpty() && c.allTags.isEmpty() && c.excludeTags.isEmpty())
        return true;
    const TagSets sets = tagSetsOf(asset);
    const auto match = [&](const QString &e) { return sets.matches(e); };
    // The empty check is needed because any_of is false on an empty list and would reject
    // everything; all_of is true on one and needs no guard.
    if (!c.anyTags.isEmpty() && !anyOf(c.anyTags, match))
        return false;
    if (!allOf(c.allTags, match))
        return false;
    return !anyOf(c.excludeTags, match);
}

bool passesFolders(const Asset &asset, const FilterCriteria &c)
{
    if (c.anyFolderIds.isEmpty() && c.allFolderIds.isEmpty() && c.excludeFolderIds.isEmpty() && c.folderIds.isEmpty())
        return true;
    QSet<QString> ids;
    for (const Folder &f : asset.folders)
        ids.insert(f.id);
    const auto in = [&](const QString &id) { return ids.contains(id); };
    if (!c.anyFolderIds.isEmpty() && !anyOf(c.anyFolderIds, in))
        return false;
    if (!allOf(c.allFolderIds, in))
        return false;
    if (anyOf(c.excludeFolderIds, in))
        return false;
    // folderIds counts only when the any and all lists are empty, and the exclude list has already
    // been applied. With folderIds A and excludeFolderIds B, an asset in both folders is out.
    if (c.anyFolderIds.isEmpty() && c.allFolderIds.isEmpty() && !c.folderIds.isEmpty())
        return anyOf(c.folderIds, in);
    return true;
}

bool passesShapes(const Asset &asset, const FilterCriteria &c)
{
    if (c.shape) {
        if (asset.width.value_or(0) < 1 || asset.height.value_or(0) < 1)
            return false;
        if (!shapeHolds(*c.shape, ratioOf(asset)))
            return false;
    }
    if (c.anyShapes.isEmpty() && c.allShapes.isEmpty() && c.excludeShapes.isEmpty())
        return true;
    // Without dimensions no shape can be tested, so the asset is out even when only excludeShapes
    // is set.
    if (asset.width.value_or(0) == 0 || asset.height.value_or(0) == 0)
        return false;
    const auto holds = [&](const QString &s) { return checkShapeString(asset, s); };
    if (!c.anyShapes.isEmpty() && !anyOf(c.anyShapes, holds))
        return false;
    if (!allOf(c.allShapes, holds))
        return false;
    return !anyOf(c.excludeShapes, holds);
}

bool passesBounds(const Asset &asset, const FilterCriteria &c)
{
    // Missing dimensions count as 0: they fail a minimum above 0 and pass a maximum of 0 or more.
    // All limits are inclusive.
    const qint32 w = asset.width.value_or(0);
    const qint32 h = asset.height.value_or(0);
    if ((c.minWidth && w < *c.minWidth) || (c.maxWidth && w > *c.maxWidth) || (c.minHeight && h < *c.minHeight)
        || (c.maxHeight && h > *c.maxHeight))
        return false;
    const double d = asset.duration.value_or(0.0);
    // A missing duration counts as 0, so a minimum of 5 drops it, while a NaN duration skips the
    // duration limits.
    if (!std::isnan(d) && ((c.minDuration && d < *c.minDuration) || (c.maxDuration && d > *c.maxDuration)))
        return false;
    return !((c.minFileSize && asset.fileSize < *c.minFileSize) || (c.maxFileSize && asset.fileSize > *c.maxFileSize));
}

bool passesText(const Asset &asset, const FilterCriteria &c)
{
    if (!c.descriptionQuery || c.descriptionQuery->isEmpty())
        return true;
    // A missing description is treated as empty text, which a non-empty query can't match in
    // either mode.
    const QString description = asset.description.value_or(QString()).toLower();
    const QString query = c.descriptionQuery->toLower();
    return c.descriptionExact.value_or(false) ? description == query : description.contains(query);
}

bool passesTypes(const Asset &asset, const FilterCriteria &c)
{
    // MIME types compare exactly, case included, unlike the extensions below.
    if (!c.includeMimeTypes.isEmpty() && !c.includeMimeTypes.contains(asset.mimeType))
        return false;
    if (c.excludeMimeTypes.contains(asset.mimeType))
        return false;
    if (c.includeExtensions.isEmpty() && c.excludeExtensions.isEmpty())
        return true;
    // Carries no dot, so the criteria have to list extensions as "jpg", not ".jpg".
    const QString ext = extensionOf(asset.filename);
    if (!c.includeExtensions.isEmpty() && !containsIgnoringCase(c.includeExtensions, ext))
        return false;
    return !containsIgnoringCase(c.excludeExtensions, ext);
}

} // namespace

bool ratingHolds(const FilterCriteria &c, int rating)
{
    const QString &mode = c.ratingMode;
    // These two modes need no wanted number, so they come before the check that lets everything
    // pass when none is set.
    if (mode == QLatin1String("rated"))
        return rating > 0;
    if (mode == QLatin1String("unrated"))
        return rating == 0;
    if (!c.rating)
        return true;
    const int wanted = *c.rating;
    if (mode == QLatin1String("exact"))
        return rating == wanted;
    if (mode == QLatin1String("gt"))
        return rating > wanted;
    // An unrated asset arrives as 0, so "lt" and "max" with 3 include it.
    if (mode == QLatin1String("lt"))
        return rating < wanted;
    if (mode == QLatin1String("max"))
        return rating <= wanted;
    if (mode == QLatin1String("neq"))
        return rating != wanted;
    return rating >= wanted; // "min" and any mode we do not know
}

QString extensionOf(const QString &fileName)
{
    // Only the last dot counts: "a.tar.GZ" gives "gz". A name without a dot is returned whole, and
    // one ending in a dot gives empty text.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

namespace GridCriteria {

FilterCriteria buildWithTags(const QList<ActiveCenterFilter> &chips, const QList<Tag> &tags)
{
    QHash<QString, QString> names;
    names.reserve(tags.size());
    for (const Tag &tag : tags)
        names.insert(tag.id, tag.name);
    return FilterCriteria::fromChips(chips, names);
}

FilterCriteria build(const QList<ActiveCenterFilter> &chips, const AppScope &scope)
{
    // Reading starts the tag list's first load; until it answers the ids stay ids.
    const auto &tags = TagsScope::of(scope).allTagsProvider()->state();
    return buildWithTags(chips, tags.hasValue() ? tags.value() : QList<Tag>());
}

// Takes the shape chips and ignores the others; no shape chip gives nullopt rather than criteria
// that pass everything.
std::optional<FilterCriteria> shapeOnly(const QList<ActiveCenterFilter> &chips)
{
    FilterCriteria c;
    for (const ActiveCenterFilter &chip : chips)
        if (chip.type == QLatin1String("shape"))
            c.anyShapes.append(chip.value);
    return c.anyShapes.isEmpty() ? std::nullopt : std::optional<FilterCriteria>(c);
}

} // namespace GridCriteria

// Accepts the three names in exactly this spelling or a ratio "a:b"; other text matches no asset.
// For "16:9" (1.778), 1366 × 768 (1.779) passes and 1920 × 1200 (1.6) doesn't.
bool checkShapeString(const Asset &asset, const QString &shape)
{
    if (asset.width.value_or(0) <= 0 || asset.height.value_or(0) <= 0)
        return false;
    const double ratio = ratioOf(asset);
    if (shape == QLatin1String("Horizontal"))
        return shapeHolds(AssetShape::horizontal, ratio);
    if (shape == QLatin1String("Vertical"))
        return shapeHolds(AssetShape::vertical, ratio);
    if (shape == QLatin1String("Square"))
        return shapeHolds(AssetShape::square, ratio);
    const QStringList parts = shape.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool okA = false, okB = false;
    const double a = parts[0].toDouble(&okA);
    const double b = parts[1].toDouble(&okB);
    // The negated comparison refuses a NaN divisor as well as zero and negative ones.
    if (!okA || !okB || !(b > 0))
        return false;
    return std::abs(ratio - a / b) < kAspectTolerance;
}

bool passesFilterCriteria(const Asset &asset, const FilterCriteria &c)
{
    // The checks only read their input, so their order affects cost but not the result. A missing
    // rating is passed on as 0, the value "unrated" looks for.
    return passesShapes(asset, c) && (!c.ratingNarrows() || ratingHolds(c, asset.rating.value_or(0)))
        && passesTags(asset, c) && passesFolders(asset, c) && passesBounds(asset, c)
        && withinDays(asset.importedAt, c.dateAddedFrom, c.dateAddedTo)
        && withinDays(asset.modifiedAt, c.dateModifiedFrom, c.dateModifiedTo) && passesText(asset, c)
        && passesTypes(asset, c);
}

QList<Asset> applyFilterCriteria(const QList<Asset> &assets, const FilterCriteria &criteria)
{
    // Without active filters the list is returned as it is, sharing its data instead of testing
    // each asset; otherwise the kept assets stay in their order.
    if (!criteria.hasActiveFilters())
        return assets;
    QList<Asset> kept;
    for (const Asset &asset : assets)
        if (passesFilterCriteria(asset, criteria))
            kept.append(asset);
    return kept;
}
