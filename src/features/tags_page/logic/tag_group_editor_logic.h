// The tag group editor's rules as plain functions: reading and writing the group's colour, the
// display order and the custom-field schema, the field dialog's save, and when the tab strip
// has room for the tabs' names.
#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace taggroupedit {

// The stored text with its first "#" read as "FF", parsed as hexadecimal ARGB: six digits are an
// opaque colour. Nothing for an absent or unreadable text.
std::optional<QColor> parseGroupColor(const std::optional<QString> &text);
// "#rrggbb" in lower case; "" without a colour.
QString groupColorText(const std::optional<QColor> &color);
// The order field as an integer; 0 when it does not parse.
qint32 parseDisplayOrder(const QString &text);

// The schema's field objects; empty for an absent, empty or unreadable text or one that is not a
// list (`error` then says why, for the log).
QJsonArray decodeSchema(const std::optional<QString> &text, QString *error = nullptr);
QString encodeSchema(const QJsonArray &fields);
// A new field made at `nowMs` (milliseconds since the epoch).
QJsonObject newField(qint64 nowMs);
// The field dialog's Save: the trimmed name and the type written into `field`, which is appended
// (`index` < 0) or put in place; false, and nothing changed, for a blank name.
bool saveField(QJsonArray &fields, int index, QJsonObject field, const QString &name, const QString &type);
// The five value types in the order the type list offers them.
const QStringList &fieldTypes();

// From 520 px on, the tabs show their names beside their icons.
inline bool tabsShowNames(qreal stripWidth) { return stripWidth >= 520; }

} // namespace taggroupedit
