// Keys of the tag detail families.
#pragma once

#include "engine_types_tags.h"

#include <QStringList>
#include <optional>

// A tag as a family key: equal when every field is equal, lists by their elements.
struct TagKey {
    Tag tag;
    bool operator==(const TagKey &o) const { return deepEquals(tag, o.tag); }
};
inline size_t qHash(const TagKey &key, size_t seed = 0) { return qHash(key.tag, seed); }

struct TagCustomPropertiesKey {
    QStringList groupIds;
    std::optional<QString> customData;
    bool operator==(const TagCustomPropertiesKey &) const = default;
};
inline size_t qHash(const TagCustomPropertiesKey &key, size_t seed = 0)
{
    return qHash(key.groupIds, seed) ^ (key.customData ? qHash(*key.customData, seed) : 0);
}

// Property name to display value, in schema order.
using TagCustomProperties = QList<std::pair<QString, QString>>;

// The custom properties of a tag with those groups and that custom data; empty when anything in
// the data or a schema does not decode.
TagCustomProperties tagCustomProperties(const QStringList &groupIds, const std::optional<QString> &customData,
                                        const QList<TagGroup> &groups);
// Names of the given ids, the id itself where no record has it.
QStringList namesOf(const QStringList &ids, const QList<TagGroup> &groups);
QStringList namesOf(const QStringList &ids, const QList<Tag> &tags);
