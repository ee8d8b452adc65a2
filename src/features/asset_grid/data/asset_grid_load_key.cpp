/*
 * Turns everything a filtered load depends on into one text, so that the same view asked for twice
 * finds the same kept result. Small helpers write optional lists, numbers, dates and maps as text,
 * an absent value becoming empty text. These texts make up one key per filter chip, the chip keys
 * follow the load's own inputs in the load key, and the mode and search columns are added last.
 * Nothing here holds state. A value left out of the text cannot tell two loads apart, so a new
 * input that changes results has to be added to it.
 */
#include "asset_grid_load_key.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>

namespace {

QString listKey(const std::optional<QStringList> &list)
{
    // The list's order counts: "a", "b" gives "a,b" and the reverse gives "b,a". An absent list
    // and an empty one both give empty text.
    return list ? list->join(QLatin1Char(',')) : QString();
}

QString intKey(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QString();
}

QString realKey(const std::optional<double> &v)
{
    // Seventeen significant digits tell any two different doubles apart. With the default six,
    // 1234.5678 and 1234.5679 would both read 1234.57 and share a key.
    return v ? QString::number(*v, 'g', 17) : QString();
}

QString textKey(const std::optional<QString> &v)
{
    return v.value_or(QString());
}

QString valueText(const QVariant &value)
{
    if (value.canConvert<QString>() && value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QVariantMap)
        return value.toString();
    // Lists and maps in one stable text form.
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

QString mapKey(const std::optional<QVariantMap> &map)
{
    // An absent map and an empty one give the same text. A map holding b = 2 and a = "x" gives
    // "a=x,b=2".
    if (!map || map->isEmpty())
        return QString();
    QStringList keys = map->keys();
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (const QString &k : keys)
        parts.append(k + QLatin1Char('=') + valueText(map->value(k)));
    return parts.join(QLatin1Char(','));
}

QString dateKey(const std::optional<QDateTime> &v)
{
    // Milliseconds are written too, so two times within one second still give different keys.
    return v ? v->toString(Qt::ISODateWithMs) : QString();
}

} // namespace

QString centerFilterKey(const ActiveCenterFilter &c)
{
    // Absent fields keep their place as empty text, because the position tells which field a value
    // belongs to: a minimum width of 100 alone gives "100|" for the two width fields, a maximum of
    // 100 alone gives "|100".
    const QStringList fields{
        c.id, c.type, c.label, c.value, textKey(c.colorHex), listKey(c.colors), textKey(c.mode),
        intKey(c.tolerance ? std::optional<qint64>(*c.tolerance) : std::nullopt),
        listKey(c.anyTagIds), listKey(c.allTagIds), listKey(c.excludeTagIds),
        listKey(c.anyFolderIds), listKey(c.allFolderIds), listKey(c.excludeFolderIds),
        listKey(c.anyShapes), listKey(c.allShapes), listKey(c.excludeShapes),
        listKey(c.includeMimeTypes), listKey(c.excludeMimeTypes),
        listKey(c.includeExtensions), listKey(c.excludeExtensions),
        intKey(c.minWidth ? std::optional<qint64>(*c.minWidth) : std::nullopt),
        intKey(c.maxWidth ? std::optional<qint64>(*c.maxWidth) : std::nullopt),
        intKey(c.minHeight ? std::optional<qint64>(*c.minHeight) : std::nullopt),
        intKey(c.maxHeight ? std::optional<qint64>(*c.maxHeight) : std::nullopt),
        realKey(c.minDuration), realKey(c.maxDuration), intKey(c.minFileSize), intKey(c.maxFileSize),
        dateKey(c.dateFrom), dateKey(c.dateTo), textKey(c.textQuery),
        c.exactMatch ? (*c.exactMatch ? QStringLiteral("true") : QStringLiteral("false")) : QString(),
        listKey(c.reactions), textKey(c.customFieldId), textKey(c.customFieldType), mapKey(c.customCriteria)};
    // A reminder for debug builds: whoever adds a field to the list must change this number as
    // well.
    Q_ASSERT(fields.size() == 37);
    return fields.join(QLatin1Char('|'));
}

QString assetGridLoadKey(const AssetGridLoadKeyInputs &in)
{
    // The unlock generation is part of the key, so results kept before it changed are not found
    // afterwards.
    QStringList parts{in.libraryPath,
                      in.filter.toString(),
                      in.searchQuery.value_or(QString()),
                      in.includeSubfolders ? QStringLiteral("true") : QStringLiteral("false"),
                      in.forceReshuffle ? QStringLiteral("true") : QStringLiteral("false"),
                      QString::number(in.unlockGeneration)};
    // Chips come after the six fixed parts, in the order given. The same two chips the other way
    // round make another key.
    for (const ActiveCenterFilter &chip : in.centerFilters)
        parts.append(centerFilterKey(chip));
    return parts.join(QStringLiteral("||"));
}

QString withModeAndScopes(const QString &key, bool paged, const QStringList &enabledColumns)
{
    // With paging on and columns a and b, the key ends in "||paged||scopes:a,b". The mode keeps a
    // paged window and a full list of the same view apart.
    return key + (paged ? QStringLiteral("||paged") : QStringLiteral("||full")) + QStringLiteral("||scopes:")
           + enabledColumns.join(QLatin1Char(','));
}
