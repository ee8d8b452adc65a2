// The query plans of a first grid page for every AssetFilter variant and of a smart folder's
// first page for every rule field: each walks an index in the page's order (or searches one),
// never reads the whole assets table and never sorts the whole result. A change that loses
// an index fails here.
#include "store_fixture.h"

#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/smart_folder_store.h"
#include "store/tag_store.h"

#include <set>
#include <variant>

namespace qe::test {
namespace {

class PlanFiltersTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_folder = createFolder(lib(), "F", std::nullopt).id;
        m_otherFolder = createFolder(lib(), "G", std::nullopt).id;
        Tag t;
        t.name = "T";
        m_tag = createTag(lib(), t, {}, {});
        t.name = "U";
        m_otherTag = createTag(lib(), t, {}, {});
        addAsset("a.png", 1);
    }

    std::vector<std::string> planOf(const Sql &query)
    {
        Sql explain("EXPLAIN QUERY PLAN ");
        explain << query;
        std::vector<std::string> lines;
        auto st = explain.prepare(lib().db());
        while (st.step())
            lines.push_back(st.text(3));
        return lines;
    }

    static std::string joined(const std::vector<std::string> &lines)
    {
        std::string out;
        for (const auto &l : lines)
            out += "  " + l + "\n";
        return out;
    }

    // No full read of the assets table and, unless allowed, no sort of the whole result.
    void expectIndexed(const std::vector<std::string> &plan, const std::vector<std::string> &expected, bool sorts)
    {
        const std::string text = joined(plan);
        for (const auto &line : plan) {
            EXPECT_FALSE(line == "SCAN a" || line.rfind("SCAN a ", 0) == 0 && line.find("USING") == std::string::npos)
                << "full scan of the assets:\n" << text;
            if (!sorts)
                EXPECT_EQ(line.find("TEMP B-TREE FOR ORDER BY"), std::string::npos) << "sorts the result:\n" << text;
        }
        for (const auto &e : expected)
            EXPECT_NE(text.find(e), std::string::npos) << "expected \"" << e << "\" in:\n" << text;
    }

    std::string m_folder, m_otherFolder, m_tag, m_otherTag;
};

constexpr const char *kLiveOrder = "SCAN a USING INDEX assets_live_order";
constexpr const char *kKindIndex = "SEARCH a USING INDEX assets_live_kind (kind=?)";
constexpr const char *kTagMembers = "SEARCH m USING COVERING INDEX tag_assets_latest (tag_id=? AND live=?)";
constexpr const char *kFolderMembers = "SEARCH m USING COVERING INDEX folder_assets_latest (folder_id=? AND live=?)";

TEST_F(PlanFiltersTest, EveryFilterVariantWalksAnIndexForItsFirstPage)
{
    struct Case {
        AssetFilter filter;
        std::vector<std::string> expected;
        bool sorts = false;
    };
    const TextList none;
    const std::vector<Case> cases = {
        {{AssetFilter_All{}}, {kLiveOrder}},
        {{AssetFilter_Images{}}, {kKindIndex}},
        {{AssetFilter_Videos{}}, {kKindIndex}},
        {{AssetFilter_Audios{}}, {kKindIndex}},
        {{AssetFilter_Documents{}}, {kKindIndex}},
        {{AssetFilter_Sources{}}, {kKindIndex}},
        {{AssetFilter_RawPhotos{}}, {kKindIndex}},
        {{AssetFilter_Fonts{}}, {kKindIndex}},
        {{AssetFilter_Model3d{}}, {kKindIndex}},
        {{AssetFilter_Others{}}, {kKindIndex}},
        {{AssetFilter_Uncategorized{}}, {kLiveOrder}},
        {{AssetFilter_Untagged{}}, {kLiveOrder}},
        {{AssetFilter_RecentlyUsed{}}, {"SCAN rv USING COVERING INDEX recent_views_by_order", "SEARCH a USING INTEGER PRIMARY KEY"}},
        // Random order is a sort by definition; it still reads a live index, not the table.
        {{AssetFilter_Random{}}, {"SCAN a USING INDEX"}, true},
        {{AssetFilter_AllTags{}}, {kLiveOrder}},
        {{AssetFilter_Trash{}}, {"USING INDEX assets_trash_order"}},
        {{AssetFilter_Automations{}}, {kLiveOrder}},
        {{AssetFilter_ByFolderId{m_folder}}, {"folder_assets_latest (folder_id=? AND live=?)",
                                               "SEARCH a USING INTEGER PRIMARY KEY"}},
        {{AssetFilter_ByTagId{m_tag}}, {"tag_assets_latest (tag_id=? AND live=?)",
                                        "SEARCH a USING INTEGER PRIMARY KEY"}},
        {{AssetFilter_Favorites{}}, {kLiveOrder}},
        {{AssetFilter_ByReactions{{"❤️"}}}, {kLiveOrder}},
        {{AssetFilter_ByReactions{{"none"}}}, {kLiveOrder}},
        {{AssetFilter_AnyReaction{}}, {kLiveOrder}},
        {{AssetFilter_Recent{}}, {"SEARCH a USING INDEX assets_live_order (imported_at>?)"}},
        {{AssetFilter_ByFileType{"video"}}, {kKindIndex}},
        {{AssetFilter_HighlyRated{}}, {kLiveOrder}},
        // A search starts from the full-text index's hits and orders them: its cost follows the
        // hits, which a walk in import order probing the index row by row could never beat.
        {{AssetFilter_Search{"harbor night", {}}}, {"asset_search VIRTUAL TABLE", "SEARCH a USING INTEGER PRIMARY KEY"}, true},
        {{AssetFilter_ByColors{{"#ff0000"}, ColorFilterMode::any, std::nullopt}}, {kLiveOrder}},
        // Tags and folders walk their members' order indexes: one id's alone, several merged
        // (each walk in order, no sort); only a list of exclusions walks the library.
        {{AssetFilter_ByTags{{m_tag}, {m_tag}, {"x"}}}, {kTagMembers, "SEARCH a USING INTEGER PRIMARY KEY"}},
        {{AssetFilter_ByTags{{m_tag, m_otherTag}, {}, {}}}, {"MERGE (UNION ALL)", kTagMembers}},
        {{AssetFilter_ByTags{{}, {m_tag, m_otherTag}, {}}}, {kTagMembers}},
        {{AssetFilter_ByTags{{}, {}, {m_tag}}}, {kLiveOrder}},
        {{AssetFilter_ByFolders{{m_folder}, {m_folder}, {"x"}}}, {kFolderMembers, "SEARCH a USING INTEGER PRIMARY KEY"}},
        {{AssetFilter_ByFolders{{m_folder, m_otherFolder}, {}, {m_otherFolder}}}, {kFolderMembers}},
        {{AssetFilter_ByFolders{{m_folder, m_otherFolder, "x"}, {}, {}}}, {"MERGE (UNION ALL)", kFolderMembers}},
        {{AssetFilter_ByShapes{{"square"}, {}, {"panorama"}}}, {kLiveOrder}},
        {{AssetFilter_ByDimensions{10, 5000, 10, 5000}}, {kLiveOrder}},
        {{AssetFilter_ByDuration{1.0, 100.0}}, {kLiveOrder}},
        {{AssetFilter_ByFileSize{1, 1000000}}, {kLiveOrder}},
        {{AssetFilter_ByDateAdded{"2026-01-01", "2026-02-01"}}, {"SEARCH a USING INDEX assets_live_order (imported_at>? AND imported_at<?)"}},
        {{AssetFilter_ByDateModified{"2026-01-01", "2026-02-01"}}, {kLiveOrder}},
        {{AssetFilter_ByDescription{"sea", false}}, {kLiveOrder}},
        {{AssetFilter_ByNote{"sea", true}}, {kLiveOrder}},
        {{AssetFilter_ByUrl{"https://example.org", true}}, {kLiveOrder}},
        {{AssetFilter_ByRating{4, RatingMode::min}}, {kLiveOrder}},
        {{AssetFilter_ByRating{5, RatingMode::exact}}, {kLiveOrder}},
        {{AssetFilter_ByRating{0, RatingMode::exact}}, {kLiveOrder}},
        {{AssetFilter_ByMimeTypes{{"image/*"}, {"image/gif"}}}, {kLiveOrder}},
    };
    std::vector<bool> covered(std::variant_size_v<decltype(AssetFilter::value)>, false);
    for (const auto &c : cases) {
        covered[c.filter.value.index()] = true;
        SCOPED_TRACE("variant " + std::to_string(c.filter.value.index()));
        expectIndexed(planOf(firstPageQuery(lib(), c.filter, 300)), c.expected, c.sorts);
    }
    for (size_t i = 0; i < covered.size(); ++i)
        EXPECT_TRUE(covered[i]) << "no plan case for filter variant " << i;
}

// A total no counter keeps is counted over the same indexes: a modified-time range from its
// covering index (which also names the newest match), tags and folders over their members.
TEST_F(PlanFiltersTest, TotalsWithoutACounterReadAnIndex)
{
    const std::vector<std::pair<AssetFilter, std::vector<std::string>>> cases = {
        {{AssetFilter_ByDateModified{"2026-01-01", "2026-02-01"}},
         {"SEARCH a USING COVERING INDEX assets_live_modified_order (modified_at>? AND modified_at<?)"}},
        {{AssetFilter_ByDateModified{std::nullopt, "2026-02-01"}},
         {"SEARCH a USING COVERING INDEX assets_live_modified_order (modified_at<?)"}},
        {{AssetFilter_ByTags{{m_tag, m_otherTag}, {}, {"x"}}}, {kTagMembers}},
        {{AssetFilter_ByFolders{{}, {m_folder, m_otherFolder}, {}}}, {kFolderMembers}},
        // A colour's matches in one pass over the colour table, each looked up once.
        {{AssetFilter_ByColors{{"#ff0000"}, ColorFilterMode::any, std::nullopt}},
         {"SEARCH a USING INTEGER PRIMARY KEY (rowid=?)", "SCAN c"}},
    };
    for (const auto &[filter, expected] : cases) {
        SCOPED_TRACE("variant " + std::to_string(filter.value.index()));
        expectIndexed(planOf(totalQuery(lib(), filter)), expected, false);
    }
}

TEST_F(PlanFiltersTest, EverySmartFolderRuleFieldWalksAnIndexForItsFirstPage)
{
    struct Case {
        FieldType field;
        Operator op;
        std::string value;
        std::string expected = kLiveOrder;
        bool sorts = false;
    };
    const std::vector<Case> cases = {
        {FieldType::rating, Operator::gte, "3"},
        {FieldType::isFavorite, Operator::eq, "true"},
        {FieldType::reaction, Operator::listAny, "❤️"},
        {FieldType::mediaType, Operator::listAny, "image", kKindIndex},
        {FieldType::tag, Operator::listAny, m_tag},
        {FieldType::filename, Operator::contains, "IMG"},
        {FieldType::extension_, Operator::eq, "jpg"},
        {FieldType::folder, Operator::listAny, m_folder},
        {FieldType::color, Operator::eq, "#ff0000"},
        {FieldType::dateImported, Operator::gte, "2026-01-01", "SEARCH a USING INDEX assets_live_order (imported_at>?)"},
        {FieldType::dateModified, Operator::lte, "2026-01-01"},
        {FieldType::width, Operator::gt, "100"},
        {FieldType::height, Operator::lt, "100"},
        {FieldType::fileSize, Operator::gt, "1000"},
        {FieldType::shape, Operator::eq, "square"},
        {FieldType::duration, Operator::gt, "10"},
        {FieldType::description, Operator::contains, "sea"},
        {FieldType::title, Operator::startsWith, "sea"},
        {FieldType::notes, Operator::isNotEmpty, ""},
        {FieldType::tagCount, Operator::gt, "1"},
        {FieldType::folderCount, Operator::eq, "0"},
        {FieldType::colorCount, Operator::gt, "2"},
        // As above: a search orders its hits.
        {FieldType::searchText, Operator::contains, "harbor night", "asset_search VIRTUAL TABLE", true},
    };
    std::set<FieldType> covered;
    for (const auto &c : cases) {
        covered.insert(c.field);
        SCOPED_TRACE(nameOf(c.field));
        SmartFolderQuery query;
        query.rules.push_back(SmartFolderRule{Conjunction::and_, c.field, c.op, c.value});
        Sql page("SELECT a.seq FROM assets a WHERE a.deleted_at IS NULL AND (");
        page << smartQueryCondition(lib(), query) << ") ORDER BY a.imported_at DESC, a.seq DESC LIMIT 300";
        expectIndexed(planOf(page), {c.expected}, c.sorts);
    }
    EXPECT_EQ(covered.size(), size_t(FieldType::searchText) + 1) << "a rule field without a plan case";
}

} // namespace
} // namespace qe::test
