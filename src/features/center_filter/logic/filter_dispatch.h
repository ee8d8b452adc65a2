// What a click on a kind button opens: one table keyed by kind id. The value-dialog kinds
// (dimensions, duration, file size, the two dates, the comment text and the "custom_" kinds) are
// rows of the value-dialog table; a row without a dialog opens nothing, and its kind's button is
// not shown until its dialog is connected there.
#pragma once

#include <QString>

enum class FilterMenu { generic, favorite, rating, reaction, color, tags, folders, shapes, types, valueDialog };

namespace FilterDispatch {

FilterMenu menuOf(const QString &kindId);
// The value dialog a kind opens: the name of its QML type, or empty while none is connected.
QString valueDialogOf(const QString &kindId);
// Whether clicking the kind opens something, so its button may be shown.
bool opensSomething(const QString &kindId);
// The menu's name as the bar's QML knows it ("favorite", "tags", …, "generic", "valueDialog").
QString menuName(FilterMenu menu);

} // namespace FilterDispatch
