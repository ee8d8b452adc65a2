/*
 * Flattens the filter chips into one FilterCriteria and tells whether the result narrows anything.
 * fromChips walks the chips once and branches on the type text, which is case-sensitive; types
 * without a branch are passed over. Lists grow with each chip, while single values follow a
 * first-wins or last-wins rule depending on the type. Tag ids are replaced by names after the
 * walk, and hasActiveFilters then looks only at the finished criteria.
 */
#include "core/models/center_filter.h"

namespace {

// An absent list adds nothing, and duplicates are kept.
void addAll(QStringList &to, const std::optional<QStringList> &from)
{
    if (from)
        to += *from;
}

// An entry without a known name falls back to itself, so names already in the list and unknown ids
// pass through unchanged.
void resolveNames(QStringList &entries, const QHash<QString, QString> &names)
{
    for (QString &entry : entries)
        entry = names.value(entry, entry);
}

std::optional<AssetShape> shapeNamed(const QString &value)
{
    if (value == QLatin1String("Horizontal"))
        return AssetShape::horizontal;
    if (value == QLatin1String("Vertical"))
        return AssetShape::vertical;
    if (value == QLatin1String("Square"))
        return AssetShape::square;
    return std::nullopt;
}

} // namespace

FilterCriteria FilterCriteria::fromChips(const QList<ActiveCenterFilter> &chips, const QHash<QString, QString> &tagNames)
{
    FilterCriteria c;
    // Flags record that a chip of the type was seen. Testing the fields would not do: a first
    // Dimensions chip with no limits still counts, and a second one is ignored.
    bool dimensions = false, duration = false, fileSize = false, added = false, modified = false, description = false;
    for (const ActiveCenterFilter &chip : chips) {
        const QString &t = chip.type;
        if (t == QLatin1String("color")) {
            // A filled colour list takes precedence over the value. Otherwise the value counts
            // only if it starts with '#', so "red" adds nothing.
            if (chip.colors && !chip.colors->isEmpty())
                c.colors += *chip.colors;
            else if (chip.value.startsWith(QLatin1Char('#')))
                c.colors.append(chip.value);
        } else if (t == QLatin1String("shape")) {
            // The last recognised shape wins; an unknown name leaves the earlier one in place.
            if (const auto shape = shapeNamed(chip.value))
                c.shape = shape;
            addAll(c.anyShapes, chip.anyShapes);
            addAll(c.allShapes, chip.allShapes);
            addAll(c.excludeShapes, chip.excludeShapes);
        } else if (t == QLatin1String("tag")) {
            addAll(c.anyTags, chip.anyTagIds);
            addAll(c.allTags, chip.allTagIds);
            // Presence decides, not content: a chip with value "a" and an empty excluded list adds
            // nothing to anyTags, while without that list it adds "a".
            if (chip.excludeTagIds)
                c.excludeTags += *chip.excludeTagIds;
            else if (!chip.value.isEmpty())
                c.anyTags.append(chip.value);
        } else if (t == QLatin1String("folder")) {
            addAll(c.anyFolderIds, chip.anyFolderIds);
            addAll(c.allFolderIds, chip.allFolderIds);
            if (chip.excludeFolderIds) {
                c.excludeFolderIds += *chip.excludeFolderIds;
            } else if (!chip.value.isEmpty()) {
                // The single folder goes into both lists, so code reading either one sees it.
                c.folderIds.append(chip.value);
                c.anyFolderIds.append(chip.value);
            }
        } else if (t == QLatin1String("rating")) {
            // Each rating chip overwrites the one before. Text that is no number clears the rating
            // but still sets the mode: "4" followed by an empty value with mode "rated" leaves no
            // star count and "rated".
            bool ok = false;
            const int rating = chip.value.toInt(&ok);
            c.rating = ok ? std::optional<int>(rating) : std::nullopt;
            c.ratingMode = chip.mode.value_or(QStringLiteral("min"));
        } else if (t == QLatin1String("type")) {
            addAll(c.includeMimeTypes, chip.includeMimeTypes);
            addAll(c.excludeMimeTypes, chip.excludeMimeTypes);
            addAll(c.includeExtensions, chip.includeExtensions);
            addAll(c.excludeExtensions, chip.excludeExtensions);
        } else if (t == QLatin1String("Dimensions") && !dimensions) {
            dimensions = true;
            c.minWidth = chip.minWidth;
            c.maxWidth = chip.maxWidth;
            c.minHeight = chip.minHeight;
            c.maxHeight = chip.maxHeight;
        } else if (t == QLatin1String("Duration") && !duration) {
            duration = true;
            c.minDuration = chip.minDuration;
            c.maxDuration = chip.maxDuration;
        } else if (t == QLatin1String("FileSize") && !fileSize) {
            fileSize = true;
            c.minFileSize = chip.minFileSize;
            c.maxFileSize = chip.maxFileSize;
        } else if (t == QLatin1String("DateAdded") && !added) {
            added = true;
            c.dateAddedFrom = chip.dateFrom;
            c.dateAddedTo = chip.dateTo;
        } else if (t == QLatin1String("DateModified") && !modified) {
            modified = true;
            c.dateModifiedFrom = chip.dateFrom;
            c.dateModifiedTo = chip.dateTo;
        } else if (t == QLatin1String("Description") && !description) {
            description = true;
            c.descriptionQuery = chip.textQuery;
            c.descriptionExact = chip.exactMatch;
        } else if ((t == QLatin1String("favorite") || t == QLatin1String("Favorite")) && !c.favorite) {
            // The optional itself marks the first chip as seen, even when it holds false. Any
            // value other than "true", in whatever case, gives false.
            c.favorite = chip.value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
    }
    // Resolved after the walk, so an id in any tag list reads as the name it is matched by.
    resolveNames(c.anyTags, tagNames);
    resolveNames(c.allTags, tagNames);
    resolveNames(c.excludeTags, tagNames);
    return c;
}

// Tests whether a rating is present, not its size, so a rating of 0 narrows as well.
bool FilterCriteria::ratingNarrows() const
{
    return rating || ratingMode == QLatin1String("rated") || ratingMode == QLatin1String("unrated");
}

bool FilterCriteria::hasActiveFilters() const
{
    // Holds pointers so the lists are not copied. A new list field must be added here, or a filter
    // using only that list would read as inactive.
    for (const QStringList *list : {&colors, &anyTags, &allTags, &excludeTags, &folderIds, &anyFolderIds, &allFolderIds,
                                    &excludeFolderIds, &anyShapes, &allShapes, &excludeShapes, &includeMimeTypes,
                                    &excludeMimeTypes, &includeExtensions, &excludeExtensions}) {
        if (!list->isEmpty())
            return true;
    }
    // Optionals count by presence: a minWidth of 0 or a favorite of false is an active filter. The
    // description needs non-empty text, and descriptionExact alone does not count.
    return shape || ratingNarrows() || minWidth || maxWidth || minHeight || maxHeight || minDuration || maxDuration
        || minFileSize || maxFileSize || dateAddedFrom || dateAddedTo || dateModifiedFrom || dateModifiedTo || favorite
        || (descriptionQuery && !descriptionQuery->isEmpty());
}
