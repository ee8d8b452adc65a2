/*
 * Works out the pickers' numbers in free functions that keep no state between calls. Ratings are
 * summed from buckets counted beforehand, while shapes and extensions are tallied in one pass over
 * a list of assets. The rating and shape counts go through the tests of grid_criteria.h; the
 * extension tally applies no criteria.
 */
#include "features/center_filter/logic/picker_counts.h"

#include "features/asset_grid/rules/grid_criteria.h"

#include <QHash>
#include <algorithm>

namespace PickerCounts {

qint64 ratingRow(const QMap<int, qint64> &counts, int stars, const QString &mode)
{
    FilterCriteria criteria;
    criteria.rating = stars;
    criteria.ratingMode = mode;
    qint64 total = 0;
    // Keys outside 0 to 5 are dropped before the grid's test is asked, so a stray bucket can't
    // enter a total.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.key() >= 0 && it.key() <= 5 && ratingHolds(criteria, it.key()))
            total += it.value();
    return total;
}

ShapeCounts shapes(const QList<Asset> &assets, const std::optional<FilterCriteria> &criteria)
{
    const QList<Asset> *counted = &assets;
    QList<Asset> narrowed;
    if (criteria) {
        // A copy is cleared, so the caller's criteria stay as they are. What isn't cleared, such
        // as the rating, still narrows the list.
        FilterCriteria kept = *criteria;
        kept.shape.reset();
        kept.anyShapes.clear();
        kept.allShapes.clear();
        kept.excludeShapes.clear();
        kept.anyTags.clear();
        kept.allTags.clear();
        kept.excludeTags.clear();
        kept.includeMimeTypes.clear();
        kept.excludeMimeTypes.clear();
        kept.includeExtensions.clear();
        kept.excludeExtensions.clear();
        kept.favorite.reset();
        kept.colors.clear();
        narrowed = applyFilterCriteria(assets, kept);
        counted = &narrowed;
    }
    ShapeCounts out;
    for (const Asset &asset : *counted) {
        const int w = int(asset.width.value_or(0));
        const int h = int(asset.height.value_or(0));
        if (w < 1 || h < 1)
            continue;
        // Both limits belong to square: 1200 by 1000 gives 1.2 and is square, 1210 by 1000 is
        // horizontal, 790 by 1000 vertical.
        const double r = double(w) / double(h);
        if (r > 1.2)
            ++out.horizontal;
        else if (r < 0.8)
            ++out.vertical;
        else
            ++out.square;
    }
    return out;
}

QList<ExtensionStat> extensions(const QList<Asset> &assets)
{
    QList<ExtensionStat> out;
    // Each extension is read in place in its file name; only a spelling not met before is lowered
    // into a string of its own (a library holds a handful of spellings, and a hundred thousand
    // names). Lowered as extensionOf lowers it: the part after the last dot, or the whole name.
    QHash<QString, qsizetype> at;
    // The keys are views into the file names of `assets`, so they must not outlive that list.
    QHash<QStringView, qsizetype> spelled;
    for (const Asset &asset : assets) {
        const QStringView name(asset.filename);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QStringView raw = dot < 0 ? name : name.mid(dot + 1);
        auto known = spelled.constFind(raw);
        if (known == spelled.cend()) {
            const QString ext = raw.toString().toLower();
            auto found = at.constFind(ext);
            // "a.JPG" and "b.jpg" are two spellings of one entry: the second finds "jpg" in `at`
            // and reuses its index.
            const qsizetype entry = found == at.cend() ? out.size() : *found;
            if (found == at.cend()) {
                at.insert(ext, entry);
                out.append({ext, 0});
            }
            known = spelled.insert(raw, entry);
        }
        ++out[*known].count;
    }
    std::stable_sort(out.begin(), out.end(), [](const ExtensionStat &a, const ExtensionStat &b) { return a.count > b.count; });
    return out;
}

} // namespace PickerCounts
