/*
 * Turns an asset's tag data into the short texts its card shows. tagCount and topTags prefer the
 * flat fields and walk groupedTags only without them. customPropertyChips works from groupedTags
 * and takes the map that groupsByName builds, because a field's description sits in the group's
 * JSON schema and its value in the tag's own JSON. None of them keeps state between calls.
 */
#include "card_tags.h"

#include "card_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace card_tags {

int tagCount(const Asset &asset)
{
    // A count that is present is the answer even when it is 0; the lists are not consulted then.
    if (asset.tagCount)
        return int(*asset.tagCount);
    if (asset.tagNames)
        return int(asset.tagNames->size());
    int total = 0;
    for (const auto &entry : asset.groupedTags)
        total += int(entry.second.size());
    return total;
}

QStringList topTags(const Asset &asset)
{
    // A flat list that is present but empty gives no names, without falling back to the groups.
    if (asset.tagNames)
        return asset.tagNames->mid(0, 3);
    QStringList names;
    for (const auto &entry : asset.groupedTags)
        for (const Tag &tag : entry.second) {
            // Checked before adding, so a fourth tag ends both loops.
            if (names.size() == 3)
                return names;
            names << tag.name;
        }
    return names;
}

QHash<QString, TagGroup> groupsByName(const QList<TagGroup> &groups)
{
    QHash<QString, TagGroup> out;
    for (const TagGroup &group : groups)
        out.insert(group.name, group);
    return out;
}

QStringList customPropertyChips(const Asset &asset, const QHash<QString, TagGroup> &groups)
{
    QStringList chips;
    if (groups.isEmpty())
        return chips;
    for (const auto &entry : asset.groupedTags) {
        const auto group = groups.constFind(entry.first);
        if (group == groups.constEnd() || !group->customFieldsSchema)
            continue;
        const QJsonDocument schema = QJsonDocument::fromJson(group->customFieldsSchema->toUtf8());
        if (!schema.isArray())
            continue;
        QList<QJsonObject> shown;
        // Only the JSON boolean true marks a field; the string "true" or the number 1 does not.
        for (const QJsonValue &field : schema.array())
            if (field.isObject() && field.toObject().value(QStringLiteral("show_on_card")) == QJsonValue(true))
                shown << field.toObject();
        if (shown.isEmpty())
            continue;
        for (const Tag &tag : entry.second) {
            if (!tag.customData || tag.customData->isEmpty())
                continue;
            const QJsonDocument values = QJsonDocument::fromJson(tag.customData->toUtf8());
            if (!values.isObject())
                continue;
            const QJsonObject object = values.object();
            for (const QJsonObject &field : std::as_const(shown)) {
                const QJsonValue idValue = field.value(QStringLiteral("id"));
                // The id is the key into the tag's values, so a field without a string id has
                // nothing to look up.
                if (!idValue.isString())
                    continue;
                const QString id = idValue.toString();
                const QString label = field.value(QStringLiteral("name")).isString()
                                          ? field.value(QStringLiteral("name")).toString() : id;
                const QString type = field.value(QStringLiteral("type")).isString()
                                         ? field.value(QStringLiteral("type")).toString() : QStringLiteral("text");
                const QJsonValue member = object.value(id);
                // Only a missing or null value is skipped here: false and 0 still make a chip.
                if (member.isUndefined() || member.isNull())
                    continue;
                QString text;
                if (member.isString())
                    text = member.toString();
                else if (member.isDouble())
                    text = QString::number(member.toDouble());
                else if (member.isBool())
                    text = member.toBool() ? QStringLiteral("true") : QStringLiteral("false");
                else if (member.isArray())
                    text = QString::fromUtf8(QJsonDocument(member.toArray()).toJson(QJsonDocument::Compact));
                else
                    text = QString::fromUtf8(QJsonDocument(member.toObject()).toJson(QJsonDocument::Compact));
                if (text.isEmpty())
                    continue;
                // A field with the id "size", no name, no type and the value 3 gives the label
                // "size" and passes "text" and "3" to propertyValue.
                chips << label + QStringLiteral(": ") + card_texts::propertyValue(type, text);
                // The limit counts across groups, tags and fields, so the third chip ends all
                // three loops.
                if (chips.size() == 3)
                    return chips;
            }
        }
    }
    return chips;
}

} // namespace card_tags
