// The decisions a load is built on: whether a view pages, the folder filter with its sub-folders,
// a smart folder's ancestors, and a tag group's conditions and sort.
#include "asset_grid_notifier.h"
#include "asset_grid_data_parts.h"

#include "core/assets/assets_scope.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/smart_folders/smart_folder_queries.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/utils/app_exception.h"
#include "features/asset_grid/rules/grid_criteria.h"
#include "features/asset_grid/rules/grid_shared.h"

#include <QElapsedTimer>
#include <QSet>

using namespace grid_data;

namespace {

// A custom-property value of the type the condition needs, or a failure that names the key.
template<class T>
std::optional<T> typedValue(const QVariantMap &data, const QString &key, QMetaType::Type type)
{
    // A missing key and a null value both mean that this part of the condition is not set, which
    // is no failure.
    if (!data.contains(key) || data.value(key).isNull())
        return std::nullopt;
    const QVariant v = data.value(key);
    // The stored type must match exactly, without QVariant's conversions: under "min" a double 5.0
    // passes, while an int 5 throws. The exception leaves tagGroupConditions() as well, so one bad
    // value gives up the whole list.
    if (v.typeId() != type)
        throw ArgumentError(QStringLiteral("The custom filter value \"%1\" has the wrong type").arg(key));
    return v.value<T>();
}


} // namespace

// ---- decisions

bool AssetGridDataNotifier::canUsePagedAssetGrid(const QList<ActiveCenterFilter> &centerFilters,
                                                 const CenterControlState &control, const AssetFilter &filter,
                                                 bool forceReshuffle)
{
    // A search text never decides: the engine pages a search like the filter alone. Chips do,
    // since some of their criteria are applied here to the whole result.
    if (!control.sortField.is(StandardSortField::dateAdded) || control.sortAscending)
        return false;
    if (forceReshuffle || !centerFilters.isEmpty())
        return false;
    // Folders page only as a plain union. expandSubfolderFilter() builds just that form, with
    // empty "all" and "exclude" lists, so a folder shown with its sub-folders can still page.
    if (const auto *folders = filter.as<AssetFilter_ByFolders>())
        return folders->all.isEmpty() && folders->exclude.isEmpty();
    // A filter not named here loads in full. AssetFilter_Random is one of them: its stable reload
    // needs the whole set in baseAssets.
    return isOneOf<AssetFilter_All, AssetFilter_AllTags, AssetFilter_Images, AssetFilter_Videos, AssetFilter_Audios,
                   AssetFilter_Documents, AssetFilter_Sources, AssetFilter_RawPhotos, AssetFilter_Fonts,
                   AssetFilter_Model3d, AssetFilter_Others, AssetFilter_Uncategorized, AssetFilter_Untagged,
                   AssetFilter_Trash, AssetFilter_ByFolderId, AssetFilter_ByTagId>(filter);
}

// Widens a single-folder filter to the folder and all its descendants. Other filters, a tree that
// has not loaded and a folder missing from the tree give the filter back unchanged, so the view
// then shows the folder alone.
AssetFilter AssetGridDataNotifier::expandSubfolderFilter(const AssetFilter &filter, bool includeSubfolders) const
{
    const auto *byId = filter.as<AssetFilter_ByFolderId>();
    if (!includeSubfolders || !byId)
        return filter;
    const auto *tree = FoldersScope::of(m_scope).foldersWithCountsProvider()->peek().valueOrNull();
    if (!tree)
        return filter;
    const FolderWithCount *node = FolderWithCount::findInTree(*tree, byId->folderId);
    if (!node)
        return filter;
    QStringList ids;
    // The lambda calls itself, so it needs a named std::function captured by reference. It goes
    // depth first: a folder A with the children B and D, where B holds C, gives A, B, C, D.
    const std::function<void(const FolderWithCount &)> collect = [&](const FolderWithCount &n) {
        ids.append(n.id);
        for (const FolderWithCount &child : n.children)
            collect(child);
    };
    collect(*node);
    // Only the folder itself was collected, so the simpler single-folder filter says the same.
    if (ids.size() == 1)
        return filter;
    return AssetFilter::byFolders(ids, {}, {});
}

QList<SmartFolderQuery> AssetGridDataNotifier::buildAncestorQueries(const SmartFolder &folder,
                                                                    const QList<SmartFolder> &all)
{
    return SmartFolderQueries::effective(folder, all);
}

// Gives the sort name for a tag group's query. The custom case is handled first, because
// asStandard() is dereferenced below without a check; a random sort has no name, so none is sent.
std::optional<QString> AssetGridDataNotifier::tagGroupSortName(const SortField &field)
{
    if (const auto *custom = field.asCustom())
        return custom->id;
    if (field.is(StandardSortField::random))
        return std::nullopt;
    return valueName(field.asStandard()->field);
}

// Turns the custom-property chips into engine conditions and skips the others. The property id is
// the rest of the chip's type: "custom_rating" gives "rating".
std::optional<QList<CustomPropertyFilter>> AssetGridDataNotifier::tagGroupConditions(
    const QList<ActiveCenterFilter> &centerFilters)
{
    static const QString prefix = QStringLiteral("custom_");
    QList<CustomPropertyFilter> conditions;
    for (const ActiveCenterFilter &chip : centerFilters) {
        if (!chip.type.startsWith(prefix))
            continue;
        CustomPropertyFilter c;
        c.propertyId = chip.type.mid(prefix.size());
        // A chip without a field type is read as text.
        c.propertyType = chip.customFieldType.value_or(QStringLiteral("text"));
        const QVariantMap data = chip.customCriteria.value_or(QVariantMap());
        if (c.propertyType == QLatin1String("text")) {
            c.query = typedValue<QString>(data, QStringLiteral("query"), QMetaType::QString);
            c.matchMode = typedValue<QString>(data, QStringLiteral("matchMode"), QMetaType::QString);
        } else if (c.propertyType == QLatin1String("number")) {
            // Each end is optional by itself: data with only "min" leaves max unset.
            c.min = typedValue<double>(data, QStringLiteral("min"), QMetaType::Double);
            c.max = typedValue<double>(data, QStringLiteral("max"), QMetaType::Double);
        } else if (c.propertyType == QLatin1String("date")) {
            c.startDate = typedValue<QString>(data, QStringLiteral("startDate"), QMetaType::QString);
            c.endDate = typedValue<QString>(data, QStringLiteral("endDate"), QMetaType::QString);
        } else if (c.propertyType == QLatin1String("boolean")) {
            c.value = typedValue<bool>(data, QStringLiteral("value"), QMetaType::Bool);
        } else if (c.propertyType == QLatin1String("select")) {
            // Unlike the values above, a selection of another type does not throw; it is passed
            // over and selectedValues is left alone.
            const QVariant selected = data.value(QStringLiteral("selectedValues"));
            if (selected.typeId() == QMetaType::QVariantList || selected.typeId() == QMetaType::QStringList)
                c.selectedValues = selected.toStringList();
        }
        // Added even when no value was found, or when the type matches no branch; the condition
        // then carries just its id and type.
        conditions.append(c);
    }
    // No custom chip means no conditions at all, told apart from an empty list.
    if (conditions.isEmpty())
        return std::nullopt;
    return conditions;
}
