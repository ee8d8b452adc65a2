// The chips of the center filter bar and the client-side criteria the grid tests assets with.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// One chip. A changed chip is a new record with the same id.
struct ActiveCenterFilter {
    QString id;
    QString type;
    QString label;
    QString value;
    std::optional<QString> colorHex;
    std::optional<QStringList> colors;
    std::optional<QString> mode;
    std::optional<int> tolerance;
    std::optional<QStringList> anyTagIds;
    std::optional<QStringList> allTagIds;
    std::optional<QStringList> excludeTagIds;
    std::optional<QStringList> anyFolderIds;
    std::optional<QStringList> allFolderIds;
    std::optional<QStringList> excludeFolderIds;
    std::optional<QStringList> anyShapes;
    std::optional<QStringList> allShapes;
    std::optional<QStringList> excludeShapes;
    std::optional<QStringList> includeMimeTypes;
    std::optional<QStringList> excludeMimeTypes;
    std::optional<QStringList> includeExtensions;
    std::optional<QStringList> excludeExtensions;
    std::optional<int> minWidth;
    std::optional<int> maxWidth;
    std::optional<int> minHeight;
    std::optional<int> maxHeight;
    std::optional<double> minDuration;
    std::optional<double> maxDuration;
    std::optional<qint64> minFileSize;
    std::optional<qint64> maxFileSize;
    std::optional<QDateTime> dateFrom;
    std::optional<QDateTime> dateTo;
    std::optional<QString> textQuery;
    std::optional<bool> exactMatch;
    std::optional<QStringList> reactions;
    std::optional<QString> customFieldId;
    std::optional<QString> customFieldType;
    std::optional<QVariantMap> customCriteria;

    bool operator==(const ActiveCenterFilter &) const = default;
};

// The shape a chip asks for by name ("Horizontal", "Vertical", "Square").
enum class AssetShape { horizontal, vertical, square };

struct FilterCriteria {
    QStringList colors;
    QStringList anyTags;
    QStringList allTags;
    QStringList excludeTags;
    QStringList folderIds;
    std::optional<AssetShape> shape;
    std::optional<int> rating;
    // "min", "exact", "gt", "lt", "max", "neq", "rated" or "unrated".
    QString ratingMode = QStringLiteral("min");
    QStringList includeMimeTypes;
    QStringList excludeMimeTypes;
    QStringList includeExtensions;
    QStringList excludeExtensions;
    QStringList anyFolderIds;
    QStringList allFolderIds;
    QStringList excludeFolderIds;
    QStringList anyShapes;
    QStringList allShapes;
    QStringList excludeShapes;
    std::optional<int> minWidth;
    std::optional<int> maxWidth;
    std::optional<int> minHeight;
    std::optional<int> maxHeight;
    std::optional<double> minDuration;
    std::optional<double> maxDuration;
    std::optional<qint64> minFileSize;
    std::optional<qint64> maxFileSize;
    std::optional<QDateTime> dateAddedFrom;
    std::optional<QDateTime> dateAddedTo;
    std::optional<QDateTime> dateModifiedFrom;
    std::optional<QDateTime> dateModifiedTo;
    std::optional<QString> descriptionQuery;
    std::optional<bool> descriptionExact;
    std::optional<bool> favorite;

    // The one flattening of the chips: each list chip adds its lists, a chip without an excluded
    // list adds its value too; the first dimension, duration, size, date, description and
    // favourite chip counts. Tag ids become tag names where `tagNames` knows them.
    static FilterCriteria fromChips(const QList<ActiveCenterFilter> &chips, const QHash<QString, QString> &tagNames);
    // "rated" and "unrated" narrow without a star count, so they count on their own; the other
    // modes only with one.
    bool hasActiveFilters() const;
    bool ratingNarrows() const;

    bool operator==(const FilterCriteria &) const = default;
};
