// What a click on a kind button opens: one table keyed by kind id. The value-dialog kinds
// (dimensions, duration, file size, the two dates, the comment text and the "custom_" kinds) are
// rows of the value-dialog table; a "custom_" kind opens the dialog of its field's type, and
// without a definition in the catalogue it opens nothing and its button is not shown.
#pragma once

#include <QString>
#include <optional>

enum class FilterMenu { generic, favorite, rating, reaction, color, tags, folders, shapes, types, valueDialog };

namespace FilterDispatch {

FilterMenu menuOf(const QString &kindId);
// The value dialog a kind opens: the name of its QML type, or empty when there is none. A
// "custom_" kind names its field's type (`fieldType`; none: the field is not defined here).
QString valueDialogOf(const QString &kindId, const std::optional<QString> &fieldType = std::nullopt);
// Whether clicking the kind opens something, so its button may be shown.
bool opensSomething(const QString &kindId, const std::optional<QString> &fieldType = std::nullopt);
// The menu's name as the bar's QML knows it ("favorite", "tags", …, "generic", "valueDialog").
QString menuName(FilterMenu menu);

} // namespace FilterDispatch
