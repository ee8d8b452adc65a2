// The counts the rating, shape and type pickers show. Each counts with the grid's own tests, so
// the number beside a row is what the grid keeps once that row is chosen.
#pragma once

#include "core/models/center_filter.h"
#include "engine_types_assets.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace PickerCounts {

// The assets a rating row for `stars` in `mode` keeps, from the engine's counts per rating (0
// for unrated): the sum of every bucket the grid's rating test keeps.
qint64 ratingRow(const QMap<int, qint64> &counts, int stars, const QString &mode);

struct ShapeCounts {
    qint64 horizontal = 0;
    qint64 vertical = 0;
    qint64 square = 0;
    bool operator==(const ShapeCounts &) const = default;
};
// The orientations among the grid's result before its chips, narrowed by the chips' criteria
// except shapes, tags, types and the favourite flag; assets without both sides are not counted.
ShapeCounts shapes(const QList<Asset> &assets, const std::optional<FilterCriteria> &criteria);

struct ExtensionStat {
    QString extension;
    qint64 count = 0;
    bool operator==(const ExtensionStat &) const = default;
};
// The file-name extensions among the grid's result before its chips, most frequent first (ties
// in the order first met): the extension the type chips compare.
QList<ExtensionStat> extensions(const QList<Asset> &assets);

} // namespace PickerCounts
