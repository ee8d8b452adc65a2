// The tag editor's rules as plain functions: a custom field's value from what was typed or
// picked, the field's shown text, and what a save changes in the parents and aliases.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace tagedit {

// The stored value of a field of `type` for the typed text: a number (or null when it does not
// parse) for "number", the text for "text" and any other type.
QJsonValue typedValue(const QString &type, const QString &text);
// A picked date as stored by "date" and "age" fields.
inline QString dateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
// The earliest and latest dates the picker offers.
inline QDate firstDate() { return QDate(1900, 1, 1); }
inline QDate lastDate() { return QDate(2100, 1, 1); }

// What a save adds and removes: the ids (or aliases) now held and not loaded, in the current
// order, and those loaded and no longer held, in the loaded order.
struct Diff {
    QStringList added;
    QStringList removed;
    bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
};
Diff diff(const QStringList &loaded, const QStringList &current);

// The alias list after adding `typed`: trimmed, and only when it is not empty and not already
// there (case counts).
QStringList withAlias(QStringList aliases, const QString &typed);

// The custom data decoded from the tag's stored text; empty unless it is a JSON object.
QJsonObject decodeCustomData(const QString &text);

} // namespace tagedit
