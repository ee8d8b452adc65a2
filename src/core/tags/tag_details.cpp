/*
 * Turns stored custom data into pairs of field name and display text, and maps group and tag ids
 * to names. The field definitions come from the schemas of the given groups, taken in the order of
 * groupIds, and each definition picks its value by id out of one shared JSON object. Malformed
 * JSON or a definition of the wrong shape empties the whole result, while absent groups, schemas
 * or values are merely skipped.
 */
#include "core/tags/tag_details.h"

#include "quonta_core/property_formatter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The text form of a JSON value as the details show it: texts as they are, null as "null".
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // The bound is 2^53, up to which a double holds every whole number exactly and the cast to
        // qint64 cannot overflow. So 5.0 shows as "5", with no decimal point.
        if (d == std::floor(d) && std::abs(d) < 9.007199254740992e15)
            return QString::number(qint64(d));
        // Seventeen significant digits are enough to tell any two doubles apart.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

// Thrown and caught only inside tagCustomProperties, as a way out of its nested loops.
struct DecodeError {};

} // namespace

TagCustomProperties tagCustomProperties(const QStringList &groupIds, const std::optional<QString> &customData,
                                        const QList<TagGroup> &groups)
{
    if (!customData || customData->isEmpty() || groupIds.isEmpty())
        return {};
    try {
        QJsonParseError error{};
        const auto valuesDoc = QJsonDocument::fromJson(customData->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !valuesDoc.isObject())
            throw DecodeError{};
        const QJsonObject values = valuesDoc.object();
        TagCustomProperties result;
        for (const QString &groupId : groupIds) {
            auto group = std::find_if(groups.begin(), groups.end(), [&](const TagGroup &g) { return g.id == groupId; });
            // A group id that no group has, or a group without a schema, adds no fields and is not
            // an error.
            if (group == groups.end() || !group->customFieldsSchema)
                continue;
            const auto schemaDoc = QJsonDocument::fromJson(group->customFieldsSchema->toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || !schemaDoc.isArray())
                throw DecodeError{};
            for (const QJsonValue &definitionValue : schemaDoc.array()) {
                if (!definitionValue.isObject())
                    throw DecodeError{};
                const QJsonObject definition = definitionValue.toObject();
                const QJsonValue id = definition.value(QStringLiteral("id"));
                const QJsonValue name = definition.value(QStringLiteral("name"));
                const QJsonValue type = definition.value(QStringLiteral("type"));
                // Must come before the type check below: a missing or null id or name skips just
                // this definition, whereas an id such as 7 is present but not a string and
                // abandons everything.
                if (id.isUndefined() || id.isNull() || name.isUndefined() || name.isNull())
                    continue;
                if (!id.isString() || !name.isString() || !(type.isUndefined() || type.isNull() || type.isString()))
                    throw DecodeError{};
                // Tests for the key, not the value: a field stored as null passes and reaches the
                // formatter as "null", while one never stored is left out.
                if (!values.contains(id.toString()))
                    continue;
                const QString formatted = PropertyFormatter::format(type.isString() ? type.toString() : QStringLiteral("text"),
                                                                    textForm(values.value(id.toString())));
                // Pairs are unique by name, not by id. If two groups both define "Size" with
                // values 1 and 2, the first keeps its place in the list and ends up with the text
                // for 2.
                auto existing = std::find_if(result.begin(), result.end(), [&](const auto &p) { return p.first == name.toString(); });
                if (existing != result.end())
                    existing->second = formatted;
                else
                    result.append({name.toString(), formatted});
            }
        }
        return result;
    } catch (const DecodeError &) {
        // Pairs gathered before the error are dropped too, so callers see either the full list or
        // an empty one.
        return {};
    }
}

QStringList namesOf(const QStringList &ids, const QList<TagGroup> &groups)
{
    QStringList out;
    for (const QString &id : ids) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const TagGroup &g) { return g.id == id; });
        // An unknown id stands in for its own name, so the output matches `ids` in length and
        // order.
        out.append(it != groups.end() ? it->name : id);
    }
    return out;
}

QStringList namesOf(const QStringList &ids, const QList<Tag> &tags)
{
    QStringList out;
    for (const QString &id : ids) {
        auto it = std::find_if(tags.begin(), tags.end(), [&](const Tag &t) { return t.id == id; });
        out.append(it != tags.end() ? it->name : id);
    }
    return out;
}
