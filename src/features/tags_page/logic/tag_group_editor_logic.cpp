/*
 * Converts between a tag group's stored texts and the values its editor works with. Unreadable
 * input yields a neutral result, such as no colour, 0 or an empty schema, rather than an
 * exception. The schema goes from decodeSchema() through saveField(), which changes the array in
 * place, to encodeSchema().
 */
#include "tag_group_editor_logic.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace taggroupedit {

std::optional<QColor> parseGroupColor(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString hex = *text;
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    // "#102030" becomes "FF102030", which is opaque. Eight digits after the "#" would make ten,
    // too many for 32 bits, and so give no colour.
    if (hash >= 0)
        hex.replace(hash, 1, QStringLiteral("FF"));
    bool ok = false;
    const quint32 argb = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgba(argb);
}

QString groupColorText(const std::optional<QColor> &color)
{
    if (!color || !color->isValid())
        return QString();
    // The alpha is dropped, so a colour written here is read back as opaque.
    return QStringLiteral("#%1%2%3")
        .arg(color->red(), 2, 16, QLatin1Char('0'))
        .arg(color->green(), 2, 16, QLatin1Char('0'))
        .arg(color->blue(), 2, 16, QLatin1Char('0'));
}

qint32 parseDisplayOrder(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // " 7 " gives 7; "7.5" and numbers beyond the range of int give 0.
    return ok ? value : 0;
}

QJsonArray decodeSchema(const std::optional<QString> &text, QString *error)
{
    if (!text || text->isEmpty())
        return {};
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &parse);
    if (!doc.isArray()) {
        // Valid JSON of another kind has no parse error to quote, hence the fixed text.
        if (error)
            *error = parse.error != QJsonParseError::NoError ? parse.errorString() : QStringLiteral("not a list");
        return {};
    }
    QJsonArray fields;
    // Entries that are not objects are left out, so positions in the result can differ from those
    // in the stored list.
    for (const QJsonValue &v : doc.array())
        if (v.isObject())
            fields.append(v);
    return fields;
}

QString encodeSchema(const QJsonArray &fields)
{
    return QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
}

QJsonObject newField(qint64 nowMs)
{
    // The blank name means saveField() refuses the field until one is typed.
    return {{QStringLiteral("id"), QString::number(nowMs)},
            {QStringLiteral("name"), QString()},
            {QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("show_on_card"), false}};
}

bool saveField(QJsonArray &fields, int index, QJsonObject field, const QString &name, const QString &type)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    field.insert(QStringLiteral("name"), trimmed);
    field.insert(QStringLiteral("type"), type);
    // An index past the end appends as well. `field` is a copy that keeps its other keys, such as
    // its id.
    if (index < 0 || index >= fields.size())
        fields.append(field);
    else
        fields.replace(index, field);
    return true;
}

const QStringList &fieldTypes()
{
    static const QStringList types{QStringLiteral("text"), QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("age"),
                                   QStringLiteral("boolean")};
    return types;
}

} // namespace taggroupedit
