/*
 * Works out the sort popup's choices from the values passed in, keeping no state of its own.
 * sortPopupOptions starts from the fixed standard fields, then finds the open page's group among
 * the loaded groups and has customSortFields read its schema. A schema that cannot be read is
 * logged and leaves the custom list empty, so the standard choices remain.
 */
#include "sort_options.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLoggingCategory>

namespace {

void logSchemaFailure(const QString &error)
{
    qDebug().noquote() << QStringLiteral("Failed to parse custom fields schema for sorting: ") + error;
}

} // namespace

QList<SortFieldCustom> customSortFields(const std::optional<QString> &schema)
{
    if (!schema || schema->isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(schema->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        logSchemaFailure(error.errorString());
        return {};
    }
    if (!document.isArray()) {
        logSchemaFailure(QStringLiteral("the schema is not a list"));
        return {};
    }
    const QJsonArray entries = document.array();
    // The whole list is checked before a field is built, so one bad entry gives no fields instead
    // of a partial list: [{"id":"a","name":"A"}, 3] yields none, while an object with a numeric id
    // in place of the 3 is merely skipped below.
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            logSchemaFailure(QStringLiteral("an entry of the schema is not an object"));
            return {};
        }
    }
    QList<SortFieldCustom> fields;
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        if (!id.isString() || !name.isString())
            continue;
        fields.append(SortFieldCustom{id.toString(), name.toString()});
    }
    return fields;
}

SortPopupOptions sortPopupOptions(const AssetFilter &filter, const NavigationState &current,
                                  const std::optional<QList<TagGroup>> &groups)
{
    SortPopupOptions options;
    options.standard = {StandardSortField::dateAdded, StandardSortField::dateModified, StandardSortField::name,
                        StandardSortField::fileSize, StandardSortField::rating, StandardSortField::random};
    if (filter.is<AssetFilter_Trash>())
        options.standard.append(StandardSortField::dateDeleted);
    // Null when another kind of page is open; the standard fields are then the whole answer.
    const auto *page = std::get_if<TagGroupViewState>(&current);
    if (!page || !groups)
        return options;
    for (const TagGroup &group : *groups) {
        if (group.id == page->groupId) {
            options.custom = customSortFields(group.customFieldsSchema);
            break;
        }
    }
    return options;
}
