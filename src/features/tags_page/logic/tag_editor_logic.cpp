/*
 * Pure functions that turn typed text into stored values and compare lists by linear search,
 * keeping their order.
 */
#include "tag_editor_logic.h"

#include <QJsonDocument>

namespace tagedit {

QJsonValue typedValue(const QString &type, const QString &text)
{
    if (type.toLower() != QLatin1String("number"))
        return text;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // " 3.5 " gives 3.5, while "12abc" and an empty text give null.
    return ok ? QJsonValue(number) : QJsonValue(QJsonValue::Null);
}

Diff diff(const QStringList &loaded, const QStringList &current)
{
    Diff d;
    // Loaded [a, b] and current [b, c, c] give added [c] and removed [a]; the second c is skipped.
    for (const QString &id : current)
        if (!loaded.contains(id) && !d.added.contains(id))
            d.added.append(id);
    for (const QString &id : loaded)
        if (!current.contains(id))
            d.removed.append(id);
    return d;
}

QStringList withAlias(QStringList aliases, const QString &typed)
{
    const QString alias = typed.trimmed();
    if (!alias.isEmpty() && !aliases.contains(alias))
        aliases.append(alias);
    return aliases;
}

QJsonObject decodeCustomData(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Malformed text gives a null document, which is not an object, so it also ends as an empty
    // one.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace tagedit
