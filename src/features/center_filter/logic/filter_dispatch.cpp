/*
 * Decides what a click on a kind button opens. The kind id goes through menuOf, which gives the
 * menu. When that is the value dialog, valueDialogOf looks the id up in a second table for the QML
 * type, and opensSomething combines both answers into whether there is anything to open. Both
 * tables are constant and keyed by the exact, case-sensitive id.
 */
#include "features/center_filter/logic/filter_dispatch.h"

#include <QHash>

namespace FilterDispatch {

namespace {

const QHash<QString, FilterMenu> &menus()
{
    // Built on the first call and shared by later ones, so callers get a reference and no copy of
    // the table.
    static const QHash<QString, FilterMenu> table = {
        {QStringLiteral("Color"), FilterMenu::color},
        {QStringLiteral("Reaction"), FilterMenu::reaction},
        {QStringLiteral("Tags"), FilterMenu::tags},
        {QStringLiteral("Folder"), FilterMenu::folders},
        {QStringLiteral("Shape"), FilterMenu::shapes},
        {QStringLiteral("Rating"), FilterMenu::rating},
        {QStringLiteral("Favorite"), FilterMenu::favorite},
        {QStringLiteral("Types"), FilterMenu::types},
        {QStringLiteral("Dimensions"), FilterMenu::valueDialog},
        {QStringLiteral("Duration"), FilterMenu::valueDialog},
        {QStringLiteral("FileSize"), FilterMenu::valueDialog},
        {QStringLiteral("DateAdded"), FilterMenu::valueDialog},
        {QStringLiteral("DateModified"), FilterMenu::valueDialog},
        {QStringLiteral("Description"), FilterMenu::valueDialog},
    };
    return table;
}

// Kind id → QML type of its value dialog. The "custom_" kinds share the row "custom_".
const QHash<QString, QString> &valueDialogs()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Dimensions"), QStringLiteral("DimensionsFilterDialog")},
        {QStringLiteral("Duration"), QStringLiteral("DurationFilterDialog")},
        {QStringLiteral("FileSize"), QStringLiteral("FileSizeFilterDialog")},
        {QStringLiteral("DateAdded"), QStringLiteral("DateRangeFilterDialog")},
        {QStringLiteral("DateModified"), QStringLiteral("DateRangeFilterDialog")},
        {QStringLiteral("Description"), QStringLiteral("TextSearchFilterDialog")},
        {QStringLiteral("custom_"), QString()},
    };
    return table;
}

} // namespace

// The prefix is tested before the lookup because the part after "custom_" varies by field and
// can't be listed as rows. An id in neither group, such as "Foo", gives generic.
FilterMenu menuOf(const QString &kindId)
{
    if (kindId.startsWith(QLatin1String("custom_")))
        return FilterMenu::valueDialog;
    return menus().value(kindId, FilterMenu::generic);
}

// Asks menuOf first, so "Color" gives an empty text without reaching the dialog table. A fixed
// kind listed as valueDialog in menus() needs a row in valueDialogs() too, or opensSomething is
// false for it.
QString valueDialogOf(const QString &kindId)
{
    if (menuOf(kindId) != FilterMenu::valueDialog)
        return {};
    return valueDialogs().value(kindId.startsWith(QLatin1String("custom_")) ? QStringLiteral("custom_") : kindId);
}

bool opensSomething(const QString &kindId)
{
    return menuOf(kindId) != FilterMenu::valueDialog || !valueDialogOf(kindId).isEmpty();
}

QString menuName(FilterMenu menu)
{
    switch (menu) {
    case FilterMenu::generic: return QStringLiteral("generic");
    case FilterMenu::favorite: return QStringLiteral("favorite");
    case FilterMenu::rating: return QStringLiteral("rating");
    case FilterMenu::reaction: return QStringLiteral("reaction");
    case FilterMenu::color: return QStringLiteral("color");
    case FilterMenu::tags: return QStringLiteral("tags");
    case FilterMenu::folders: return QStringLiteral("folders");
    case FilterMenu::shapes: return QStringLiteral("shapes");
    case FilterMenu::types: return QStringLiteral("types");
    case FilterMenu::valueDialog: return QStringLiteral("valueDialog");
    }
    // The switch has no default, so a compiler can warn about a new enumerator without a case.
    // This line serves values outside the enumerators.
    return QStringLiteral("generic");
}

} // namespace FilterDispatch
