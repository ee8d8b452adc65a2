// View keys, and the scroll memory over a scroll view of the test's own: offsets kept per view,
// restored after one frame, forgotten at the top, ignored while only the program moved a view,
// and the next page asked for 1800 px before the end.
#include "features/asset_grid/layout/grid_view_key.h"

#include "features/asset_grid/data/asset_grid_load_key.h"

#include <gtest/gtest.h>

#include <QList>
#include <memory>

TEST(GridViewKey, NamesTheViewByWhatItShows)
{
    const SortField byDate;
    const SortField byName = SortField::standard(StandardSortField::name);
    const SortField custom = SortField::custom(QStringLiteral("p1"), QStringLiteral("Price"));
    struct Case {
        AssetGridViewKeyInputs in;
        QString key;
    };
    const Case cases[] = {
        {{.smartFolderId = QStringLiteral("s1"), .tagGroupId = QStringLiteral("g"), .filterLoadKey = QStringLiteral("k"), .sortField = byName},
         QStringLiteral("smart:s1")},
        {{.tagGroupId = QStringLiteral("g"), .filterLoadKey = QStringLiteral("k"), .sortField = byName, .sortAscending = true},
         QStringLiteral("tag-group:g:standard:name:true")},
        {{.filterLoadKey = QStringLiteral("/lib||All||||false||false||3"), .sortField = byDate},
         QStringLiteral("filter:/lib||All||||false||false||3:standard:dateAdded:false")},
        {{.filterLoadKey = QStringLiteral("k"), .sortField = custom, .sortAscending = true}, QStringLiteral("filter:k:custom:p1:true")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(assetGridViewKey(c.in), c.key);
    // A folder locked or unlocked changes the load key, hence every filter view's key, and no
    // smart folder's.
    AssetGridViewKeyInputs smart{.smartFolderId = QStringLiteral("s"), .filterLoadKey = QStringLiteral("gen1")};
    AssetGridViewKeyInputs relocked = smart;
    relocked.filterLoadKey = QStringLiteral("gen2");
    EXPECT_EQ(assetGridViewKey(smart), assetGridViewKey(relocked));
    smart.smartFolderId.reset();
    relocked.smartFolderId.reset();
    EXPECT_NE(assetGridViewKey(smart), assetGridViewKey(relocked));
}

TEST(GridViewKey, FilterViewsAreNamedByTheirLoadKey)
{
    AssetGridViewInputs in;
    in.filter = AssetFilter_Trash{};
    in.libraryPath = QStringLiteral("/home/u/Photos.quonta");
    in.searchQuery = QStringLiteral("cat");
    in.includeSubfolders = true;
    in.folderUnlockGeneration = 4;
    in.sortField = SortField::standard(StandardSortField::fileSize);
    in.sortAscending = true;
    AssetGridLoadKeyInputs load;
    load.filter = in.filter;
    load.libraryPath = in.libraryPath;
    load.searchQuery = in.searchQuery;
    load.includeSubfolders = true;
    load.unlockGeneration = 4;
    EXPECT_EQ(assetGridViewKey(in), QStringLiteral("filter:") + assetGridLoadKey(load) + QStringLiteral(":standard:fileSize:true"));

    // Each lock or unlock renames every filter view, never a smart folder or a tag group page.
    AssetGridViewInputs relocked = in;
    relocked.folderUnlockGeneration = 5;
    EXPECT_NE(assetGridViewKey(in), assetGridViewKey(relocked));
    in.tagGroupId = relocked.tagGroupId = QStringLiteral("g");
    EXPECT_EQ(assetGridViewKey(in), assetGridViewKey(relocked));
    in.smartFolderId = relocked.smartFolderId = QStringLiteral("s");
    EXPECT_EQ(assetGridViewKey(in), QStringLiteral("smart:s"));
}

namespace {

// A scroll view: content of some height in a 600 px viewport; every move reports to the memory,
// as the grid's scroll listener does. Frames are drawn when the test says.
struct FakeScroll {
    double contentHeight = 20000;
    double viewport = 600;
    double offset = 0;
    bool attached = true;
    int loadMoreCalls = 0;
    QList<std::function<void()>> frameWork;
    std::unique_ptr<GridScrollMemory> memory;

    FakeScroll()
    {
        memory = std::make_unique<GridScrollMemory>(GridScrollMemory::Dependencies{
            .position = [this]() -> std::optional<GridScrollMemory::ScrollPosition> {
                if (!attached)
                    return std::nullopt;
                return GridScrollMemory::ScrollPosition{offset, maxExtent(), contentHeight - offset - viewport};
            },
            .jumpTo = [this](double to) { moveTo(to); },
            .afterFrame = [this](std::function<void()> work) { frameWork.append(std::move(work)); },
            .loadMore = [this] { ++loadMoreCalls; },
        });
    }
    double maxExtent() const { return std::max(0.0, contentHeight - viewport); }
    void moveTo(double to)
    {
        offset = to;
        memory->handleScroll();
    }
    // The user drags to `to`: the drag's notification, then the position change.
    void userScrollTo(double to)
    {
        memory->handleScrollNotification(GridScrollMemory::ScrollCause::drag, to);
        moveTo(to);
    }
    void drawFrame()
    {
        const auto work = std::exchange(frameWork, {});
        for (const auto &w : work)
            w();
    }
    // A build with a new view key, then the frame it draws.
    void show(const QString &key)
    {
        memory->syncScrollKey(key);
        drawFrame();
    }
};

const QString A = QStringLiteral("filter:A"), B = QStringLiteral("filter:B"), C = QStringLiteral("filter:C");

} // namespace

TEST(GridScrollMemory, AViewReturnsWhereTheUserLeftIt)
{
    FakeScroll s;
    s.show(A);
    s.userScrollTo(2400);
    s.memory->syncScrollKey(B);
    EXPECT_FALSE(s.memory->isRestoring()); // B was never scrolled: it opens at the top
    s.drawFrame();
    EXPECT_EQ(s.offset, 0);

    s.memory->syncScrollKey(A);
    EXPECT_TRUE(s.memory->isRestoring()); // transparent until the jump
    const int loadsBefore = s.loadMoreCalls;
    s.moveTo(19990); // a scroll while the restore is pending saves nothing and asks for nothing
    EXPECT_EQ(s.loadMoreCalls, loadsBefore);
    s.drawFrame();
    EXPECT_FALSE(s.memory->isRestoring());
    EXPECT_EQ(s.offset, 2400);
    EXPECT_EQ(s.memory->rememberedOffset(A), 2400);

    // Back again after the content became shorter: the offset is clamped to the end.
    s.show(B);
    s.contentHeight = 1600;
    s.show(A);
    EXPECT_EQ(s.offset, 1000);
}

TEST(GridScrollMemory, OnlyUserScrollsAreRemembered)
{
    FakeScroll s;
    s.show(C);
    s.moveTo(900); // the program moved C (edge scrolling, a jump): not the user's offset
    s.show(A);
    s.show(C);
    EXPECT_EQ(s.offset, 0);
    EXPECT_FALSE(s.memory->rememberedOffset(C).value_or(0) > 0);

    // A wheel notch marks the view: from then on every offset of it is kept, whoever made it.
    s.memory->markActiveScrollAsUserDriven();
    s.moveTo(700);
    s.show(A);
    s.show(C);
    EXPECT_EQ(s.offset, 700);

    // Back at the very top the view is forgotten: a later program move is not kept.
    s.userScrollTo(0);
    EXPECT_FALSE(s.memory->isUserScrolled(C));
    s.moveTo(300);
    s.show(A);
    s.show(C);
    EXPECT_EQ(s.offset, 0);

    // Nested scroll views and other notifications do not count.
    s.memory->handleScrollNotification(GridScrollMemory::ScrollCause::drag, 400, 1);
    s.memory->handleScrollNotification(GridScrollMemory::ScrollCause::other, 400);
    EXPECT_FALSE(s.memory->isUserScrolled(C));
    s.memory->handleScrollNotification(GridScrollMemory::ScrollCause::userDirection, 400);
    EXPECT_TRUE(s.memory->isUserScrolled(C));
}

TEST(GridScrollMemory, TheUserScrolledFlagTurnsOnOnce)
{
    FakeScroll s;
    int changes = 0;
    QObject::connect(s.memory.get(), &GridScrollMemory::hasUserScrolledChanged, [&] { ++changes; });
    s.memory->markActiveScrollAsUserDriven(); // before any view: only the flag
    s.show(A);
    s.memory->markActiveScrollAsUserDriven();
    EXPECT_TRUE(s.memory->hasUserScrolled());
    EXPECT_EQ(changes, 1);
}

TEST(GridScrollMemory, AsksForTheNextPageNearTheEnd)
{
    FakeScroll s;
    s.contentHeight = 10000;
    s.show(A);
    s.userScrollTo(7500); // 1900 px below the viewport
    EXPECT_EQ(s.loadMoreCalls, 0);
    s.userScrollTo(7700); // 1700 px
    EXPECT_EQ(s.loadMoreCalls, 1);
    s.attached = false;
    s.memory->handleScroll();
    EXPECT_EQ(s.loadMoreCalls, 1);
}

TEST(GridScrollMemory, AViewGoneBeforeTheFrameIsLeftAlone)
{
    FakeScroll s;
    s.show(A);
    s.userScrollTo(2400);
    s.show(B);
    s.memory->syncScrollKey(A);
    s.memory.reset();
    s.drawFrame();
    EXPECT_EQ(s.offset, 0);
}
