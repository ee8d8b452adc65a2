// The engine calls the grid's loads make, as one replaceable set: the application uses the
// engine's, a test hands in its own and answers them in any order.
#pragma once

#include "engine_types_assets.h"
#include "engine_types_filters.h"
#include "engine_types_smart_folders.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>
#include <optional>

struct AssetGridCalls {
    // One page of the filter's result narrowed by the search text (absent or empty: no search).
    std::function<QCoro::Task<AssetGridPage>(AssetFilter filter, std::optional<QString> searchQuery,
                                             std::optional<QStringList> searchColumns, quint32 limit, quint32 offset)>
        gridPage;
    std::function<QCoro::Task<QList<Asset>>(AssetFilter filter, std::optional<QString> searchQuery,
                                            std::optional<QStringList> searchColumns)>
        filteredAssets;
    std::function<QCoro::Task<QList<Asset>>(QList<SmartFolderQuery> queries)> smartFolderAssets;
    std::function<QCoro::Task<QList<SmartFolder>>()> allSmartFolders;
    std::function<QCoro::Task<QList<Asset>>(QString groupId, std::optional<QString> sortBy, bool ascending,
                                            std::optional<QList<CustomPropertyFilter>> conditions)>
        tagGroupAssets;

    static AssetGridCalls engine();
};
