// Reads on their own connections: a long count holds up neither a grid page nor a write, a
// read scope sees one committed state, and a write transaction sees its own changes.
#include "store_fixture.h"

#include "store/asset_edit.h"
#include "store/filter_query.h"
#include "store/search_index.h"

#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

namespace qe::test {
namespace {

using namespace std::chrono_literals;

class ScaleReadsTest : public StoreTest {
protected:
    int64_t countLive()
    {
        auto st = lib().db().prepare("SELECT count(*) FROM assets WHERE deleted_at IS NULL");
        st.step();
        return st.int64(0);
    }
};

// A count that stays inside SQLite until the test lets it go.
struct Latch {
    std::promise<void> entered;
    std::shared_future<void> release;
    static void hold(sqlite3_context *ctx, int, sqlite3_value **)
    {
        auto *latch = static_cast<Latch *>(sqlite3_user_data(ctx));
        static thread_local bool once = false;
        if (!once) {
            once = true;
            latch->entered.set_value();
            // Bounded: a broken store fails the test instead of hanging it.
            latch->release.wait_for(120s);
        }
        sqlite3_result_int(ctx, 1);
    }
};

TEST_F(ScaleReadsTest, SlowCountHoldsUpNeitherAPageNorAWrite)
{
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(addAsset("a" + std::to_string(i) + ".png", i));
    Latch latch;
    std::promise<void> releaser;
    latch.release = releaser.get_future().share();
    auto entered = latch.entered.get_future();

    auto slowCount = std::async(std::launch::async, [&] {
        ReadScope read(lib().db());
        if (!read.handle())
            throw std::runtime_error("no read connection was lent");
        sqlite3_create_function_v2(read.handle(), "hold_count", 0, SQLITE_UTF8, &latch, &Latch::hold, nullptr, nullptr, nullptr);
        auto st = lib().db().prepare("SELECT count(*) FROM assets WHERE hold_count()");
        st.step();
        const int64_t n = st.int64(0);
        st.reset();
        sqlite3_create_function_v2(read.handle(), "hold_count", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
        return n;
    });
    ASSERT_EQ(entered.wait_for(60s), std::future_status::ready);

    // While the count is inside SQLite: a page, the sidebar counts and a write all answer.
    auto page = std::async(std::launch::async, [&] {
        return call<AssetGridPage>(kGridPage, AssetFilter{AssetFilter_All{}}, uint32_t(0), uint32_t(10));
    });
    const bool pageAnswered = page.wait_for(60s) == std::future_status::ready;
    auto write = std::async(std::launch::async, [&] {
        call<Unit>(kSetFavorite, ids[3], true);
        return call<std::vector<FilterWithCount>>(kFiltersWithCounts);
    });
    const bool writeAnswered = write.wait_for(60s) == std::future_status::ready;
    releaser.set_value();
    ASSERT_TRUE(pageAnswered) << "the grid page waited for the count";
    ASSERT_TRUE(writeAnswered) << "the write waited for the count";
    const auto answered = page.get();
    EXPECT_EQ(answered.totalCount, 30);
    EXPECT_EQ(answered.assets.size(), 10u);
    const auto filters = write.get();
    const auto favorites = std::find_if(filters.begin(), filters.end(), [](const auto &f) { return f.name == "Favorites"; });
    ASSERT_NE(favorites, filters.end());
    EXPECT_EQ(favorites->count, 1);
    ASSERT_EQ(slowCount.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(slowCount.get(), 30);
}

TEST_F(ScaleReadsTest, ReadScopeSeesOneStateAndWritesSeeTheirOwn)
{
    addAsset("a.png", 1);
    {
        ReadScope read(lib().db());
        ASSERT_NE(read.handle(), nullptr);
        EXPECT_EQ(countLive(), 1);
        // Another thread's commit is not part of this scope's state...
        std::thread([&] { addAsset("b.png", 2); }).join();
        EXPECT_EQ(countLive(), 1);
        {
            // ...nor of a nested scope, which shares it.
            ReadScope inner(lib().db());
            EXPECT_EQ(inner.handle(), read.handle());
            EXPECT_EQ(countLive(), 1);
        }
        // A write from inside a read scope goes to the write connection.
        const std::string c = addAsset("c.png", 3);
        EXPECT_FALSE(c.empty());
    }
    EXPECT_EQ(countLive(), 3);
    lib().db().transaction([&] {
        addAsset("d.png", 4);
        ReadScope read(lib().db());
        EXPECT_EQ(read.handle(), nullptr);
        EXPECT_EQ(countLive(), 4);
        EXPECT_EQ(countAssets(lib(), AssetFilter{AssetFilter_All{}}), 4);
    });
    EXPECT_EQ(call<AssetGridPage>(kGridPage, AssetFilter{AssetFilter_All{}}, uint32_t(0), uint32_t(2)).totalCount, 4);
}

// Search text over the limits answers a clear error instead of holding the library.
TEST_F(ScaleReadsTest, SearchTextOverTheLimitsIsRefusedClearly)
{
    addAsset("harbor night.png", 1, NewAsset{.title = std::string("harbor at night")});
    const OptText none;
    const std::optional<TextList> scopes;
    struct Case {
        std::string query;
        std::string error;
    };
    const std::vector<Case> cases = {
        {std::string(kMaxSearchCharacters + 1, 'x'), "The search text is too long"},
        {std::string(20000, 'y'), "The search text is too long"},
        {[] {
             std::string s;
             for (size_t i = 0; i <= kMaxSearchWords; ++i)
                 s += "w" + std::to_string(i) + " ";
             return s;
         }(),
         "The search text has too many words"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.substr(0, 40));
        EXPECT_NE(callError(kSearchLibrary, c.query, scopes).find(c.error), std::string::npos);
        EXPECT_NE(callError(kFilteredAssets, AssetFilter{AssetFilter_All{}}, OptText(c.query), scopes).find(c.error),
                  std::string::npos);
        EXPECT_NE(callError(kGridPage, AssetFilter{AssetFilter_Search{c.query, {}}}, uint32_t(0), uint32_t(10)).find(c.error),
                  std::string::npos);
    }
    // Within the limits, odd text still searches.
    for (const std::string &q : std::vector<std::string>{"harbor night", "\"harbor", "a\"b ' night", std::string(kMaxSearchCharacters, 'h')})
        EXPECT_NO_THROW(call<std::vector<Asset>>(kSearchLibrary, q, scopes)) << q;
    EXPECT_EQ(call<std::vector<Asset>>(kSearchLibrary, std::string("harbor night"), scopes).size(), 1u);
}

} // namespace
} // namespace qe::test
