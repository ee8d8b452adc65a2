/*
 * Binds the grid's calls to the engine's api functions. Each lambda packs its arguments into a
 * request and hands back the task without waiting for it. Only gridPage chooses between two
 * functions, by whether there is a search text.
 */
#include "asset_grid_calls.h"

#include "api/assets/grid_page.h"
#include "api/assets/read.h"
#include "api/filters/queries.h"
#include "api/smart_folders.h"

AssetGridCalls AssetGridCalls::engine()
{
    return {
        .gridPage = [](AssetFilter filter, std::optional<QString> searchQuery, std::optional<QStringList> columns,
                       quint32 limit, quint32 offset) {
            // An absent and an empty text both take the plain page call, and the columns are
            // dropped, as they matter only to a search.
            if (!searchQuery || searchQuery->isEmpty())
                return api::getAssetGridPage({.filter = std::move(filter), .limit = limit, .offset = offset});
            return api::getFilteredAssetPage({.filter = std::move(filter),
                                              .limit = limit,
                                              .offset = offset,
                                              .searchColumns = std::move(columns),
                                              .searchQuery = std::move(searchQuery)});
        },
        .filteredAssets = [](AssetFilter filter, std::optional<QString> searchQuery, std::optional<QStringList> columns) {
            return api::getFilteredAssets(
                {.filter = std::move(filter), .searchColumns = std::move(columns), .searchQuery = std::move(searchQuery)});
        },
        .smartFolderAssets = [](QList<SmartFolderQuery> queries) { return api::executeSmartFolderQueries(std::move(queries)); },
        .allSmartFolders = [] { return api::getAllSmartFolders(); },
        .tagGroupAssets = [](QString groupId, std::optional<QString> sortBy, bool ascending,
                             std::optional<QList<CustomPropertyFilter>> conditions) {
            // Designated initialisers must follow the order in which the request declares its
            // fields, not that of the parameters, so the conditions come first here although they
            // are the last parameter.
            return api::getAssetsForTagGroup({.customFilters = std::move(conditions),
                                              .groupId = std::move(groupId),
                                              .sortAscending = ascending,
                                              .sortBy = std::move(sortBy)});
        },
    };
}
