/*
 * Puts a loaded list of assets into the order the grid shows. The loaded order is kept if it can
 * stand; otherwise the list goes through a stable sort by the chosen field, or through a seeded
 * shuffle when that field is random. The shuffle depends on nothing but the seed and the number of
 * assets, and no state is kept between calls.
 */
#include "grid_ordering.h"

#include <algorithm>

namespace GridOrdering {

quint64 SeededDraw::next()
{
    // SplitMix64: every seed, 0 included, starts a full-period sequence.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

quint64 SeededDraw::upTo(quint64 bound)
{
    // bound + 1 would wrap to 0 here, and the modulo below would divide by zero.
    if (bound == ~quint64(0))
        return next();
    const quint64 range = bound + 1;
    // Draws at or above the last whole multiple of the range would favour the low values.
    const quint64 limit = ~quint64(0) - (~quint64(0) % range);
    quint64 x = next();
    // With bound 9 the range is 10 and the limit is 18446744073709551610, so the six values from
    // there to the top are drawn again.
    while (x >= limit)
        x = next();
    return x % range;
}

QList<int> shuffledIndices(int count, int seed)
{
    QList<int> indices(count);
    for (int i = 0; i < count; ++i)
        indices[i] = i;
    SeededDraw draw{quint64(qint64(seed))};
    // Fisher-Yates from the end: each position swaps with one at or below it, itself included.
    // Another direction or number of draws would change the order a given seed stands for.
    for (int i = count - 1; i >= 1; --i)
        std::swap(indices[i], indices[int(draw.upTo(quint64(i)))]);
    return indices;
}

bool canUseExistingOrder(const CenterControlState &control, const AssetFilter &filter, bool pageBacked)
{
    // Tested before the filter, so a recently-used view is still shuffled when the random field is
    // chosen.
    if (control.sortField.is(StandardSortField::random))
        return false;
    if (filter.is<AssetFilter_RecentlyUsed>() || filter.is<AssetFilter_Recent>() || filter.is<AssetFilter_Random>())
        return true;
    if (!pageBacked || control.sortField.asCustom())
        return false;
    if (control.sortField.is(StandardSortField::dateAdded))
        return !control.sortAscending;
    return false;
}

namespace {

// Negative, zero or positive as a orders before, with or after b, ascending.
int compareBy(StandardSortField field, const Asset &a, const Asset &b)
{
    const auto cmp = [](const auto &x, const auto &y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (field) {
    case StandardSortField::dateAdded:
        return cmp(a.importedAt, b.importedAt);
    case StandardSortField::dateModified:
        return cmp(a.modifiedAt, b.modifiedAt);
    case StandardSortField::name:
        return cmp(a.filename, b.filename); // by UTF-16 code units: upper case first
    case StandardSortField::fileSize:
        return cmp(a.fileSize, b.fileSize);
    case StandardSortField::rating:
        return cmp(int(a.rating.value_or(0)), int(b.rating.value_or(0)));
    // An asset without a deletion date compares as an empty text, so it comes first when
    // ascending.
    case StandardSortField::dateDeleted:
        return cmp(a.deletedAt.value_or(QString()), b.deletedAt.value_or(QString()));
    case StandardSortField::random:
        return 0;
    }
    return 0;
}

} // namespace

QList<Asset> sortAssets(const QList<Asset> &assets, const CenterControlState &control)
{
    QList<Asset> sorted = assets;
    const SortFieldStandard *standard = control.sortField.asStandard();
    if (!standard) // a custom property: the engine ordered it, the client keeps that
        return sorted;
    const StandardSortField field = standard->field;
    const bool ascending = control.sortAscending;
    // Stable, so equal keys keep the loaded order in both directions.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Asset &a, const Asset &b) {
        const int c = compareBy(field, a, b);
        // Negating c < 0 for descending would call equal items ordered and break the strict
        // ordering std::stable_sort needs. Ratings A3, B5, C3 give B, A, C descending and A, C, B
        // ascending.
        return ascending ? c < 0 : c > 0;
    });
    return sorted;
}

} // namespace GridOrdering

QList<Asset> orderAssetsForGrid(const QList<Asset> &assets, const CenterControlState &control, const AssetFilter &filter,
                                bool pageBacked)
{
    using namespace GridOrdering;
    if (canUseExistingOrder(control, filter, pageBacked))
        return assets;
    if (!control.sortField.is(StandardSortField::random))
        return sortAssets(assets, control);
    const QList<int> order = shuffledIndices(int(assets.size()), control.randomSeed);
    QList<Asset> shuffled;
    shuffled.reserve(assets.size());
    for (int i : order)
        shuffled.append(assets[i]);
    // Descending shows the same shuffle backwards, not a new one.
    if (!control.sortAscending)
        std::reverse(shuffled.begin(), shuffled.end());
    return shuffled;
}
