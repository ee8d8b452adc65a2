/*
 * Turns the stored text of a colour rule or a search-text rule into typed values and back. Text
 * that does not parse as JSON is taken whole, as one colour or one query, so callers have no read
 * error to handle. Colours pass through one normaliser, which lets equal colours compare equal as
 * text. Search scopes are checked against one catalogue, whose order also sets the order of the
 * active columns.
 */
#include "rule_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {

QString compact(const QJsonDocument &doc)
{
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

} // namespace

QString encodeSmartFolderColorRuleValue(const QList<SmartFolderColorRuleEntry> &entries)
{
    if (entries.isEmpty())
        return {};
    // QJsonObject sorts its keys ("hex" before "tolerance" either way), so the order holds.
    QJsonArray array;
    for (const SmartFolderColorRuleEntry &e : entries)
        array.append(QJsonObject{{QStringLiteral("hex"), e.hex}, {QStringLiteral("tolerance"), e.tolerance}});
    return compact(QJsonDocument(array));
}

// The "#" may stand anywhere, but only the first goes: " #ff8800 " gives "FF8800", while
// "##ff8800" keeps one and is refused, as is the short form "#abc".
std::optional<QString> normalizeSmartFolderColorHex(const QString &text)
{
    QString t = text.trimmed();
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        t.remove(hash, 1);
    t = t.toUpper();
    static const QRegularExpression six(QStringLiteral("^[0-9A-F]{6}$"));
    if (!six.match(t).hasMatch())
        return std::nullopt;
    return t;
}

QList<SmartFolderColorRuleEntry> parseSmartFolderColorRuleValue(const QString &value)
{
    QList<SmartFolderColorRuleEntry> out;
    const QString t = value.trimmed();
    if (t.isEmpty())
        return out;
    QJsonParseError error;
    // A bare JSON text is wrapped so that Qt's parser reads it too.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + t.toUtf8() + "]", &error);
    QJsonArray items;
    // A plain FF8800 is no JSON, so it becomes the one item as it stands. A stored list is an
    // array inside the wrapping array and is unpacked.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        items.append(t);
    else if (const QJsonValue v = doc.array().at(0); v.isArray())
        items = v.toArray();
    else
        items.append(v);
    QSet<QString> seen;
    for (const QJsonValue &item : std::as_const(items)) {
        QString candidate;
        int tolerance = 0;
        if (item.isString()) {
            candidate = item.toString();
        } else if (item.isObject()) {
            const QJsonObject o = item.toObject();
            // A missing or null hex leaves the candidate empty, which the normaliser refuses
            // below; a hex of another type is skipped here.
            const QJsonValue hex = o.value(QStringLiteral("hex"));
            if (hex.isString())
                candidate = hex.toString();
            else if (!hex.isUndefined() && !hex.isNull())
                continue;
            // Clamped while still a double, because casting one beyond the range of int is
            // undefined: 12.5 gives 13 and 1e12 gives 100. A tolerance that is no number stays 0.
            if (const QJsonValue tol = o.value(QStringLiteral("tolerance")); tol.isDouble() && std::isfinite(tol.toDouble()))
                tolerance = int(std::clamp(std::round(tol.toDouble()), 0.0, 100.0));
        } else {
            continue;
        }
        const std::optional<QString> hex = normalizeSmartFolderColorHex(candidate);
        // Compared after normalising, so "#ff8800" and "FF8800" count as one colour.
        if (!hex || seen.contains(*hex))
            continue;
        seen.insert(*hex);
        out.append({*hex, std::clamp(tolerance, 0, 100)});
    }
    return out;
}

QStringList allSmartFolderSearchScopes()
{
    return {QStringLiteral("title"),      QStringLiteral("description"), QStringLiteral("url"),
            QStringLiteral("prompts"),    QStringLiteral("folder_descriptions"), QStringLiteral("groups"),
            QStringLiteral("reactions"),  QStringLiteral("rating"),      QStringLiteral("dimensions"),
            QStringLiteral("file_size"),  QStringLiteral("dates"),       QStringLiteral("duration"),
            QStringLiteral("filename"),   QStringLiteral("tags"),        QStringLiteral("aliases"),
            QStringLiteral("folders"),    QStringLiteral("notes"),       QStringLiteral("tag_descriptions"),
            QStringLiteral("metadata")};
}

QStringList activeSmartFolderSearchScopes(const QHash<QString, bool> &scopeMap)
{
    QStringList out;
    // Walks the catalogue and not the map, because a QHash has no dependable order; an empty map
    // gives every column.
    for (const QString &id : allSmartFolderSearchScopes())
        if (scopeMap.value(id, true))
            out.append(id);
    return out;
}

SmartFolderSearchRuleValue SmartFolderSearchRuleValue::fromJson(const QString &value)
{
    const SmartFolderSearchRuleValue plain{value, allSmartFolderSearchScopes()};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(value.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return plain;
    const QJsonObject o = doc.object();
    SmartFolderSearchRuleValue out;
    const QJsonValue query = o.value(QStringLiteral("query"));
    if (query.isString())
        out.query = query.toString();
    else if (!query.isUndefined() && !query.isNull())
        return plain;
    const QJsonValue scopes = o.value(QStringLiteral("scopes"));
    // Only a missing scopes entry, or one that is no array, means all columns; an empty array
    // stays an empty list.
    if (!scopes.isArray()) {
        out.scopes = allSmartFolderSearchScopes();
        return out;
    }
    const QStringList known = allSmartFolderSearchScopes();
    // The kept names stay in the document's order, not the catalogue's.
    for (const QJsonValue &s : scopes.toArray())
        if (s.isString() && known.contains(s.toString()) && !out.scopes.contains(s.toString()))
            out.scopes.append(s.toString());
    return out;
}

QString SmartFolderSearchRuleValue::encode() const
{
    QJsonObject o{{QStringLiteral("query"), query}, {QStringLiteral("scopes"), QJsonArray::fromStringList(scopes)}};
    return compact(QJsonDocument(o));
}

// An absent argument keeps the current member; a present but empty one replaces it, so a query can
// be cleared.
SmartFolderSearchRuleValue SmartFolderSearchRuleValue::copyWith(std::optional<QString> q, std::optional<QStringList> s) const
{
    return {q.value_or(query), s.value_or(scopes)};
}
