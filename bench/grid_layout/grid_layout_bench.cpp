// The grid's geometry over 100,000 assets of mixed sizes: how long each layout takes to compute
// once, and how long finding the tiles of one viewport takes (what every scroll step pays).
// Prints medians of several runs; nothing is asserted.
#include "features/asset_grid/layout/justified_layout.h"
#include "features/asset_grid/layout/masonry_layout.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    constexpr int count = 100000;
    constexpr double width = 1600;
    const double tile = gridTileExtent(0.45);
    QRandomGenerator random(42);
    QList<GridItemSize> sizes;
    for (int i = 0; i < count; ++i)
        sizes.append(i % 50 == 0 ? GridItemSize{} : GridItemSize{200 + int(random.bounded(4000)), 200 + int(random.bounded(4000))});

    const std::pair<const char *, std::function<PrecomputedTileLayout()>> layouts[] = {
        {"list", [&] { return computePrecomputedListLayout(count, width, listRowHeight(0.45)); }},
        {"grid", [&] { return computeUniformGridLayout(count, width, tile); }},
        {"masonry", [&] { return computePrecomputedMasonryLayout(sizes, width, tile); }},
        {"justified", [&] { return computeJustifiedLayout(sizes, width, tile); }},
    };
    std::printf("%-10s %12s %16s %18s\n", "layout", "compute ms", "viewport us", "content height px");
    for (const auto &[name, compute] : layouts) {
        PrecomputedTileLayout layout;
        const double computeMs = medianMs(9, [&] { layout = compute(); });
        // A 1000 px viewport with 250 px of cache either side, at 200 places through the content.
        const double viewportMs = medianMs(9, [&] {
            for (int step = 0; step < 200; ++step) {
                const double top = layout.totalHeight() * step / 200;
                volatile auto n = layout.visibleTiles(top - 250, top + 1250).size();
                (void)n;
            }
        });
        std::printf("%-10s %12.2f %16.2f %18.0f\n", name, computeMs, viewportMs * 1000 / 200, layout.totalHeight());
    }
    return 0;
}
