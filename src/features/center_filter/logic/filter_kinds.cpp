/*
 * Builds the list of filter kinds the bar can offer and answers questions about them. The
 * catalogue starts from a constant table of built-in kinds and appends the kinds read from a JSON
 * schema, whose keys carry the "custom_" prefix. Keys then tie everything together: find looks
 * definitions up by key, filterTypeOf turns a key into the type that chips carry, and the pinned
 * list is a plain list of keys. The functions keep no state between calls; the pinned helpers take
 * a list and return a new one, so the caller has to store the result.
 */
#include "features/center_filter/logic/filter_kinds.h"

#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace FilterKinds {

namespace {

// The label is a pointer to a member function, so the table can stay constant while the text is
// fetched from whichever AppLocalizations object is passed at call time.
struct FixedKind {
    const char *key;
    QString (AppLocalizations::*label)() const;
    const char *icon;
    const char *sameInEveryLanguage; // the label without texts, or nullptr for the empty text
};

// Row order is the order of the fixed part of the catalogue. The keys are matched as exact text by
// filterTypeOf and by the dispatch table, so renaming one here means renaming it there as well.
const FixedKind kFixed[] = {
    {"Color", &AppLocalizations::filterKindColor, "palette", nullptr},
    {"Reaction", &AppLocalizations::filterKindReaction, "add_reaction", nullptr},
    {"Tags", &AppLocalizations::filterKindTags, "local_offer", nullptr},
    {"Folder", &AppLocalizations::filterKindFolder, "folder", nullptr},
    {"Shape", &AppLocalizations::filterKindShape, "category", nullptr},
    {"Rating", &AppLocalizations::filterKindRating, "star", nullptr},
    {"Favorite", &AppLocalizations::filterKindFavorite, "favorite", "Favorite"},
    {"Types", &AppLocalizations::filterKindTypes, "description", "Types"},
    {"Dimensions", &AppLocalizations::filterKindDimensions, "aspect_ratio", "Dimensions"},
    {"Duration", &AppLocalizations::filterKindDuration, "timer", nullptr},
    {"FileSize", &AppLocalizations::filterKindFileSize, "data_usage", nullptr},
    {"DateAdded", &AppLocalizations::filterKindDateAdded, "calendar_today", nullptr},
    {"DateModified", &AppLocalizations::filterKindDateModified, "edit_calendar", nullptr},
    {"Description", &AppLocalizations::filterKindDescription, "comment", nullptr},
};

// The comparison is case-sensitive, and an unknown type gets the text icon, the same one as
// "text".
QString iconForFieldType(const QString &type)
{
    if (type == QLatin1String("number"))
        return QStringLiteral("numbers");
    if (type == QLatin1String("date"))
        return QStringLiteral("calendar_month");
    if (type == QLatin1String("boolean"))
        return QStringLiteral("check_box");
    if (type == QLatin1String("select"))
        return QStringLiteral("list");
    return QStringLiteral("text_fields");
}

// The text form of a JSON value: texts as they are, numbers without a needless ".0".
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A number equal to its whole part is printed as an integer: 3.0 gives "3", while 2.5
        // differs from 2 and gives "2.5".
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return {};
    default:
        // Arrays and objects become compact JSON, so an option written as [1, 2] reads "[1,2]".
        return QString::fromUtf8(QJsonDocument(value.isArray() ? QJsonDocument(value.toArray())
                                                               : QJsonDocument(value.toObject()))
                                     .toJson(QJsonDocument::Compact));
    }
}

} // namespace

QList<FilterDefinition> fixedDefinitions(const AppLocalizations *texts)
{
    QList<FilterDefinition> out;
    for (const FixedKind &k : kFixed) {
        // Calls the row's label function on the texts object. Without one, the row's fixed label
        // is used, and a null there becomes an empty name.
        QString label = texts ? (texts->*k.label)()
                              : (k.sameInEveryLanguage ? QString::fromLatin1(k.sameInEveryLanguage) : QString());
        out.append({QString::fromLatin1(k.key), label, QString::fromLatin1(k.icon), QStringLiteral("system"), std::nullopt});
    }
    return out;
}

// Two kinds of bad input are treated differently. An element that is no object or has no usable id
// is skipped and reading goes on, while a name or type of the wrong JSON type ends the reading
// with the definitions gathered so far. The error text is written on failure and is not cleared on
// success, so a caller reusing the string must empty it first.
QList<FilterDefinition> customFieldDefinitions(const QString &schemaJson, const AppLocalizations *texts, QString *error)
{
    QList<FilterDefinition> out;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(schemaJson.toUtf8(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (error)
            *error = parse.errorString();
        return out;
    }
    // Valid JSON that is no array, such as an object, gives an empty list and leaves the error as
    // it was.
    if (!doc.isArray())
        return out;
    for (const QJsonValue &element : doc.array()) {
        if (!element.isObject())
            continue;
        const QJsonObject field = element.toObject();
        // The id may be a text or a number: 5 and "5" both give the key "custom_5" and so count as
        // the same field. A missing, null or empty id skips the element.
        const QString fieldId = textForm(field.value(QStringLiteral("id")));
        if (fieldId.isEmpty())
            continue;
        const QJsonValue name = field.value(QStringLiteral("name"));
        const QJsonValue type = field.value(QStringLiteral("type"));
        // Missing and null both mean not given, and the defaults below fill in. A number such as 7
        // as the name stops the reading.
        if ((!name.isNull() && !name.isUndefined() && !name.isString())
            || (!type.isNull() && !type.isUndefined() && !type.isString())) {
            if (error)
                *error = QStringLiteral("field %1: name and type must be texts").arg(fieldId);
            return out;
        }
        FilterDefinition def;
        def.key = QStringLiteral("custom_") + fieldId;
        def.name = name.isString() ? name.toString() : (texts ? texts->filterCustomField() : QString());
        def.type = type.isString() ? type.toString() : QStringLiteral("text");
        def.icon = iconForFieldType(def.type);
        const QJsonValue options = field.value(QStringLiteral("options"));
        // Options are taken for select fields alone. For other types, or when options is no array,
        // the member stays unset, which differs from a select with an empty list.
        if (def.type == QLatin1String("select") && options.isArray()) {
            QStringList list;
            for (const QJsonValue &option : options.toArray())
                list.append(textForm(option));
            def.options = list;
        }
        bool replaced = false;
        // Keeps keys unique: ids 5, 6, 5 give custom_5 with the last element's data, then
        // custom_6.
        for (FilterDefinition &existing : out)
            if (existing.key == def.key) {
                existing = def;
                replaced = true;
            }
        if (!replaced)
            out.append(def);
    }
    return out;
}

// No error pointer is passed on, so a schema that fails to parse leaves just the fixed kinds,
// without a message.
QList<FilterDefinition> catalogue(const AppLocalizations *texts, const std::optional<QString> &schemaJson)
{
    QList<FilterDefinition> out = fixedDefinitions(texts);
    if (schemaJson && !schemaJson->isEmpty())
        out += customFieldDefinitions(*schemaJson, texts);
    return out;
}

// The pointer refers into the list given, so it is valid while that list lives and is not changed.
// Don't call this with a temporary list and keep the result.
const FilterDefinition *find(const QList<FilterDefinition> &catalogue, const QString &key)
{
    for (const FilterDefinition &def : catalogue)
        if (def.key == key)
            return &def;
    return nullptr;
}

// Must agree with the type texts stored in chips, since isActive compares them exactly: "Folder"
// gives "folder", but "FileSize" stays "FileSize".
QString filterTypeOf(const QString &kindId)
{
    if (kindId == QLatin1String("Tags"))
        return QStringLiteral("tag");
    if (kindId == QLatin1String("Types"))
        return QStringLiteral("type");
    static const QStringList lowered = {QStringLiteral("Color"), QStringLiteral("Reaction"), QStringLiteral("Folder"),
                                        QStringLiteral("Shape"), QStringLiteral("Rating"), QStringLiteral("Favorite")};
    if (lowered.contains(kindId))
        return kindId.toLower();
    return kindId;
}

bool isActive(const QString &kindId, const QList<ActiveCenterFilter> &chips)
{
    const QString type = filterTypeOf(kindId);
    for (const ActiveCenterFilter &chip : chips)
        if (chip.type == type)
            return true;
    return false;
}

QStringList defaultPinned()
{
    return {QStringLiteral("Tags"), QStringLiteral("Folder"), QStringLiteral("Color"),
            QStringLiteral("Types"), QStringLiteral("Shape"), QStringLiteral("Rating")};
}

QStringList parsePinned(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty())
        return defaultPinned();
    return stored->split(QLatin1Char(','));
}

// The inverse of parsePinned as long as no id contains a comma. An empty list becomes an empty
// text, which parsePinned reads as the default list.
QString storedPinned(const QStringList &pinned)
{
    return pinned.join(QLatin1Char(','));
}

QStringList togglePinned(QStringList pinned, const QString &id)
{
    const qsizetype at = pinned.indexOf(id);
    if (at >= 0)
        pinned.removeAt(at);
    else
        pinned.append(id);
    return pinned;
}

QStringList reorderPinned(QStringList pinned, int oldIndex, int newIndex)
{
    // Taking the item out moves later positions down by one, so a target behind it is lowered
    // first. With A, B, C, moving 0 to 3 becomes 0 to 2 and gives B, C, A; moving 2 to 0 needs no
    // change and gives C, A, B. The range check comes after this step, so a target equal to the
    // list size is accepted when moving backwards in the list.
    if (oldIndex < newIndex)
        --newIndex;
    if (oldIndex < 0 || oldIndex >= pinned.size() || newIndex < 0 || newIndex >= pinned.size())
        return pinned;
    const QString moved = pinned.takeAt(oldIndex);
    pinned.insert(newIndex, moved);
    return pinned;
}

bool matchesPinSearch(const QList<FilterDefinition> &catalogue, const QString &kindId, const QString &search)
{
    if (search.isEmpty())
        return true;
    // A definition with an empty name is searched by that empty name, not by its id, so a
    // non-empty search does not match it.
    const FilterDefinition *def = find(catalogue, kindId);
    return (def ? def->name : kindId).toLower().contains(search.toLower());
}

} // namespace FilterKinds
