#include "core/models/center_filter.h"

namespace {

bool hasNoLists(const std::optional<QStringList> &a, const std::optional<QStringList> &b,
                const std::optional<QStringList> &c)
{
    return !a && !b && !c;
}

QStringList resolved(const QStringList &ids, const QHash<QString, QString> &names)
{
    QStringList out;
    out.reserve(ids.size());
    for (const QString &id : ids)
        out.append(names.value(id, id));
    return out;
}

} // namespace

FilterCriteria FilterCriteria::fromChips(const QList<ActiveCenterFilter> &chips, const QHash<QString, QString> &tagNames)
{
    FilterCriteria c;
    bool dimensions = false, duration = false, fileSize = false, added = false, modified = false, description = false;
    for (const ActiveCenterFilter &chip : chips) {
        const QString &t = chip.type;
        if (t == QLatin1String("color")) {
            if (chip.colors)
                c.colors += *chip.colors;
            else if (chip.value.startsWith(QLatin1Char('#')))
                c.colors.append(chip.value);
        } else if (t == QLatin1String("tag")) {
            if (hasNoLists(chip.anyTagIds, chip.allTagIds, chip.excludeTagIds)) {
                if (!chip.value.isEmpty())
                    c.anyTags.append(tagNames.value(chip.value, chip.value));
            } else {
                c.anyTags += resolved(chip.anyTagIds.value_or(QStringList()), tagNames);
                c.allTags += resolved(chip.allTagIds.value_or(QStringList()), tagNames);
                c.excludeTags += resolved(chip.excludeTagIds.value_or(QStringList()), tagNames);
            }
        } else if (t == QLatin1String("folder")) {
            if (hasNoLists(chip.anyFolderIds, chip.allFolderIds, chip.excludeFolderIds)) {
                if (!chip.value.isEmpty()) {
                    c.folderIds.append(chip.value);
                    c.anyFolderIds.append(chip.value);
                }
            } else {
                c.anyFolderIds += chip.anyFolderIds.value_or(QStringList());
                c.allFolderIds += chip.allFolderIds.value_or(QStringList());
                c.excludeFolderIds += chip.excludeFolderIds.value_or(QStringList());
            }
        } else if (t == QLatin1String("shape")) {
            if (hasNoLists(chip.anyShapes, chip.allShapes, chip.excludeShapes)) {
                if (!chip.value.isEmpty())
                    c.shape = chip.value;
            } else {
                c.anyShapes += chip.anyShapes.value_or(QStringList());
                c.allShapes += chip.allShapes.value_or(QStringList());
                c.excludeShapes += chip.excludeShapes.value_or(QStringList());
            }
        } else if (t == QLatin1String("rating")) {
            bool ok = false;
            const int rating = chip.value.toInt(&ok);
            c.rating = ok ? std::optional<int>(rating) : std::nullopt;
            c.ratingMode = chip.mode.value_or(QStringLiteral("min"));
        } else if (t == QLatin1String("type")) {
            c.includeMimeTypes += chip.includeMimeTypes.value_or(QStringList());
            c.excludeMimeTypes += chip.excludeMimeTypes.value_or(QStringList());
            c.includeExtensions += chip.includeExtensions.value_or(QStringList());
            c.excludeExtensions += chip.excludeExtensions.value_or(QStringList());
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
            c.favorite = chip.value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
    }
    return c;
}

bool FilterCriteria::hasActiveFilters() const
{
    for (const QStringList *list : {&colors, &anyTags, &allTags, &excludeTags, &folderIds, &anyFolderIds, &allFolderIds,
                                    &excludeFolderIds, &anyShapes, &allShapes, &excludeShapes, &includeMimeTypes,
                                    &excludeMimeTypes, &includeExtensions, &excludeExtensions}) {
        if (!list->isEmpty())
            return true;
    }
    return shape || rating || minWidth || maxWidth || minHeight || maxHeight || minDuration || maxDuration || minFileSize
        || maxFileSize || dateAddedFrom || dateAddedTo || dateModifiedFrom || dateModifiedTo || favorite
        || (descriptionQuery && !descriptionQuery->isEmpty());
}
