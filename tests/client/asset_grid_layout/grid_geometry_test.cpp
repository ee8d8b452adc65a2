// Where the layouts put each asset: tile sizes by zoom, list rows, square grid cells, masonry
// columns and justified rows, and which tiles a scroll range meets.
#include "features/asset_grid/layout/justified_layout.h"
#include "features/asset_grid/layout/masonry_layout.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

GridItemSize sized(int w, int h) { return {w, h}; }
GridItemSize ratio(double r) { return {int(r * 1000), 1000}; }

} // namespace

TEST(GridSizes, FollowTheZoomLevel)
{
    struct Case {
        double zoom, tile, row, cardWidth, cardHeight, spacing;
    };
    for (const Case &c : {Case{0, 100, 48, 140, 150, 8}, Case{0.45, 322.75, 93, 212.9, 210.75, 11.6},
                          Case{1, 1200, 148, 500, 450, 16}}) {
        SCOPED_TRACE(c.zoom);
        EXPECT_DOUBLE_EQ(gridTileExtent(c.zoom), c.tile);
        EXPECT_DOUBLE_EQ(listRowHeight(c.zoom), c.row);
        const SubfolderGridSizes folders = subfolderGridSizes(c.zoom);
        EXPECT_NEAR(folders.maxCardWidth, c.cardWidth, 1e-9);
        EXPECT_NEAR(folders.cardHeight, c.cardHeight, 1e-9);
        EXPECT_NEAR(folders.spacing, c.spacing, 1e-9);
    }
}

TEST(ListLayout, RowsTouchAndStackFromTheTop)
{
    const PrecomputedListLayout layout = computePrecomputedListLayout(3, 640, 93);
    ASSERT_EQ(layout.tiles().size(), 3);
    EXPECT_EQ(layout.tiles()[0], (TileGeometry{0, 0, 0, 640, 93}));
    EXPECT_EQ(layout.tiles()[1], (TileGeometry{1, 0, 93, 640, 93}));
    EXPECT_EQ(layout.tiles()[2], (TileGeometry{2, 0, 186, 640, 93}));
    EXPECT_DOUBLE_EQ(layout.totalHeight(), 279);
    for (const auto &empty : {computePrecomputedListLayout(0, 640, 93), computePrecomputedListLayout(3, 0, 93)}) {
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_EQ(empty.totalHeight(), 0);
    }
}

TEST(VisibleRange, ANegativeStartCountsFromTheTop)
{
    const PrecomputedListLayout layout = computePrecomputedListLayout(10, 500, 100);
    EXPECT_EQ(layout.visibleIndexes(-250, 50), (QList<int>{0}));
    EXPECT_EQ(layout.visibleIndexes(-250, -10), QList<int>{});
    // Edges count: a tile ending exactly at the start and one starting exactly at the end meet.
    EXPECT_EQ(layout.visibleIndexes(200, 300), (QList<int>{1, 2, 3}));
    EXPECT_EQ(layout.visibleIndexes(950, 5000), (QList<int>{9}));
}

TEST(VisibleRange, FindsWhatAFullScanFinds)
{
    // Masonry with some very tall tiles: a tall tile early in the list still meets a range far below.
    QRandomGenerator random(7);
    QList<GridItemSize> sizes;
    for (int i = 0; i < 400; ++i)
        sizes.append(i % 37 == 0 ? sized(100, 4000) : sized(100 + random.bounded(900), 100 + random.bounded(900)));
    const PrecomputedMasonryLayout layout = computePrecomputedMasonryLayout(sizes, 1000, 300);
    for (int k = 0; k < 200; ++k) {
        const double start = random.bounded(int(layout.totalHeight())) - 500.0;
        const double end = start + random.bounded(3000);
        QList<int> scanned;
        for (const TileGeometry &tile : layout.tiles())
            if (tile.top <= end && tile.top + tile.height >= std::max(start, 0.0))
                scanned.append(tile.index);
        ASSERT_EQ(layout.visibleIndexes(start, end), scanned) << start << ".." << end;
    }
}

TEST(UniformGrid, SquareCellsAtMostTheTileWide)
{
    const PrecomputedTileLayout layout = computeUniformGridLayout(5, 1000, 300);
    ASSERT_EQ(layout.tiles().size(), 5);
    EXPECT_EQ(layout.tiles()[3], (TileGeometry{3, 756, 0, 244, 244}));
    EXPECT_EQ(layout.tiles()[4], (TileGeometry{4, 0, 252, 244, 244}));
    EXPECT_DOUBLE_EQ(layout.totalHeight(), 496);
    // Narrower than one tile: one column as wide as the view.
    EXPECT_EQ(computeUniformGridLayout(1, 90, 300).tiles()[0], (TileGeometry{0, 0, 0, 90, 90}));
}

TEST(Masonry, ColumnsFromTheMaximumWidth)
{
    const PrecomputedMasonryLayout layout = computePrecomputedMasonryLayout(QList<GridItemSize>(4, sized(10, 10)), 1000, 300);
    QList<double> lefts;
    for (const TileGeometry &tile : layout.tiles()) {
        lefts.append(tile.left);
        EXPECT_DOUBLE_EQ(tile.width, 244);
        EXPECT_DOUBLE_EQ(tile.top, 0);
    }
    EXPECT_EQ(lefts, (QList<double>{0, 252, 504, 756}));
    EXPECT_DOUBLE_EQ(layout.totalHeight(), 244);
}

TEST(Masonry, EachTileGoesToTheShortestColumnAndTiesGoLeft)
{
    // Columns 0 and 1 end at 252, columns 2 and 3 at 496: the fifth tile takes column 0, the
    // sixth column 1.
    const QList<GridItemSize> sizes{sized(1, 1), sized(1, 1), sized(1, 2), sized(1, 2), sized(1, 1), sized(1, 1)};
    const PrecomputedMasonryLayout layout = computePrecomputedMasonryLayout(sizes, 1000, 300);
    EXPECT_EQ(layout.tiles()[4], (TileGeometry{4, 0, 252, 244, 244}));
    EXPECT_EQ(layout.tiles()[5], (TileGeometry{5, 252, 252, 244, 244}));
    EXPECT_DOUBLE_EQ(layout.totalHeight(), 496); // every column now ends at 496 + 8
}

TEST(Masonry, TileHeightsFollowTheAspectRatio)
{
    struct Case {
        GridItemSize size;
        double height;
    };
    for (const Case &c : {Case{sized(100, 3000), 6000}, Case{sized(400, 100), 50}, Case{{}, 200},
                          Case{{100, std::nullopt}, 200}, Case{sized(0, 100), 200}, Case{sized(100, 0), 200}}) {
        const PrecomputedMasonryLayout layout = computePrecomputedMasonryLayout({c.size}, 200, 200);
        ASSERT_EQ(layout.tiles().size(), 1);
        EXPECT_DOUBLE_EQ(layout.tiles()[0].width, 200);
        EXPECT_DOUBLE_EQ(layout.tiles()[0].height, c.height);
        EXPECT_DOUBLE_EQ(layout.totalHeight(), c.height);
    }
    EXPECT_TRUE(computePrecomputedMasonryLayout(QList<GridItemSize>{}, 1000, 300).isEmpty());
    EXPECT_TRUE(computePrecomputedMasonryLayout({sized(1, 1)}, 0, 300).isEmpty());
}

TEST(Justified, AFourthAssetJoinsOrStartsARowByItsOverflow)
{
    // Three assets of ratio 1.5 at height 200 fill 916 of 1000.
    const QList<GridItemSize> three{ratio(1.5), ratio(1.5), ratio(1.5)};

    // Ratio 1.0 overflows by 124, less than 1.5 × 84: it joins and the row shrinks to 976 / 5.5.
    const QList<JustifiedRow> joined = computeJustifiedRows(three + QList<GridItemSize>{ratio(1.0)}, 1000, 200);
    ASSERT_EQ(joined.size(), 1);
    EXPECT_NEAR(joined[0].height, 976 / 5.5, 1e-9);
    ASSERT_EQ(joined[0].items.size(), 4);
    EXPECT_NEAR(joined[0].items[0].width, 266.18, 0.01);
    EXPECT_NEAR(joined[0].items[3].width, 177.45, 0.01);
    EXPECT_FALSE(joined[0].items[2].isLast);
    EXPECT_TRUE(joined[0].items[3].isLast);

    // Ratio 2.0 overflows by 324: the three grow to 984 / 4.5 and the fourth opens the last row,
    // which keeps the target height.
    const QList<JustifiedRow> split = computeJustifiedRows(three + QList<GridItemSize>{ratio(2.0)}, 1000, 200);
    ASSERT_EQ(split.size(), 2);
    EXPECT_NEAR(split[0].height, 984 / 4.5, 1e-9);
    EXPECT_EQ(split[0].items.size(), 3);
    EXPECT_EQ(split[1], (JustifiedRow{200, {{3, 400, true}}}));
}

TEST(Justified, EdgeRows)
{
    // A lone asset wider than the row fills it alone, never lower than 20.
    EXPECT_EQ(computeJustifiedRows({ratio(10)}, 1000, 200), (QList<JustifiedRow>{{100, {{0, 1000, true}}}}));
    EXPECT_EQ(computeJustifiedRows({ratio(100)}, 1000, 200), (QList<JustifiedRow>{{20, {{0, 2000, true}}}}));
    // Without dimensions, or with a height below 1: squares.
    EXPECT_EQ(computeJustifiedRows({GridItemSize{}, sized(5, 0)}, 1000, 200),
              (QList<JustifiedRow>{{200, {{0, 200, false}, {1, 200, true}}}}));
    // Zero-width assets take no width, only gaps: a few stay in the last row at width 0, and a
    // row that fills with gaps alone has nothing to scale and comes out empty.
    EXPECT_EQ(computeJustifiedRows(QList<GridItemSize>(2, sized(0, 100)), 1000, 200),
              (QList<JustifiedRow>{{200, {{0, 0, false}, {1, 0, true}}}}));
    EXPECT_EQ(computeJustifiedRows(QList<GridItemSize>(126, sized(0, 100)), 1000, 200), (QList<JustifiedRow>{{200, {}}}));
    EXPECT_TRUE(computeJustifiedRows(QList<GridItemSize>{}, 1000, 200).isEmpty());
}

TEST(Justified, TilesPlaceRowsEightApart)
{
    const QList<GridItemSize> sizes{ratio(1.5), ratio(1.5), ratio(1.5), ratio(2.0)};
    const PrecomputedTileLayout layout = computeJustifiedLayout(sizes, 1000, 200);
    ASSERT_EQ(layout.tiles().size(), 4);
    const double first = 984 / 4.5;
    EXPECT_NEAR(layout.tiles()[1].left, first * 1.5 + 8, 1e-9);
    EXPECT_EQ(layout.tiles()[3], (TileGeometry{3, 0, first + 8, 400, 200}));
    EXPECT_NEAR(layout.totalHeight(), first + 8 + 200 + 8, 1e-9);
    EXPECT_TRUE(computeJustifiedLayout(sizes, 0, 200).isEmpty());
    EXPECT_TRUE(computeJustifiedLayout(sizes, -5, 200).isEmpty());
    EXPECT_TRUE(computeJustifiedLayout({}, 1000, 200).isEmpty());
}
