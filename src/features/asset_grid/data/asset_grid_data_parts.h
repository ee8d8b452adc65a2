// What the grid notifier's parts share: small readings of filters and asset lists.
#pragma once

#include "engine_types_assets.h"
#include "engine_types_filters.h"

#include <QSet>
#include <QStringList>

namespace grid_data {

template<class... T>
bool isOneOf(const AssetFilter &filter)
{
    return (filter.is<T>() || ...);
}

inline QStringList idsOf(const QList<Asset> &assets)
{
    QStringList ids;
    ids.reserve(assets.size());
    for (const Asset &a : assets)
        ids.append(a.id);
    return ids;
}

inline QSet<QString> idSetOf(const QList<Asset> &assets)
{
    QSet<QString> ids;
    ids.reserve(assets.size());
    for (const Asset &a : assets)
        ids.insert(a.id);
    return ids;
}

} // namespace grid_data
