/*
 * Checks smart folders through the engine's call surface: storing them, evaluating their rules and
 * reading rules kept in an older form. Assets are inserted with fixed import times, given ratings,
 * tags and other properties by engine calls, then queried, and the ids returned are compared with
 * a list written newest first. Order therefore counts as much as membership in these checks. The
 * migration test also closes the library and edits its database directly, because the engine's own
 * calls take rules in their present form.
 */
#include "store_fixture.h"

#include <sqlite3.h>

namespace qe::test {
namespace {

// The struct takes the conjunction first, but here it comes last so that it can default to and_. A
// rule that stands alone or simply narrows the ones before it can then leave it out.
SmartFolderRule rule(FieldType field, Operator op, std::string value, Conjunction c = Conjunction::and_)
{
    return SmartFolderRule{c, field, op, std::move(value)};
}

class SmartFoldersTest : public StoreTest {
protected:
    // Sends the rules as one query and keeps the ids in the order the engine returned them.
    // Comparing two lists is sensitive to order, so a change in the default sort breaks these
    // tests even when the right assets match.
    TextList run(std::vector<SmartFolderRule> rules)
    {
        return ids(call<std::vector<Asset>>(kExecuteQuery, SmartFolderQuery{std::move(rules)}));
    }
};

TEST_F(SmartFoldersTest, StoredAsSent)
{
    // The parent id names no folder in this library. Creation must accept it and store it
    // unchanged, and the delete step further down relies on that value.
    SmartFolder f{"sf-1", "Reds", SmartFolderQuery{{rule(FieldType::color, Operator::listAny, R"([{"hex":"FF0000","tolerance":20}])"),
                                                    rule(FieldType::rating, Operator::gte, "3", Conjunction::or_)}},
                  OptText("palette"), std::optional<int64_t>(0xFFFF0000), OptText("dangling-parent"), 1700000000000};
    call<Unit>(kCreateSmart, f);
    // A second create with the same id must fail and not overwrite the first. callError yields the
    // text "(call succeeded)" when there was no error, so differing from it means the call was
    // refused.
    EXPECT_NE(callError(kCreateSmart, f), "(call succeeded)");
    auto all = call<std::vector<SmartFolder>>(kAllSmart);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, f.id);
    EXPECT_EQ(all[0].query.rules, f.query.rules);
    EXPECT_EQ(all[0].parentId, f.parentId);
    EXPECT_EQ(all[0].createdAt, f.createdAt);

    f.name = "Crimson";
    // An update replaces the whole record: an icon that is absent in the sent folder is cleared in
    // the store, not kept from before.
    f.icon.reset();
    call<Unit>(kUpdateSmart, f);
    all = call<std::vector<SmartFolder>>(kAllSmart);
    EXPECT_EQ(all[0].name, "Crimson");
    EXPECT_EQ(all[0].icon, std::nullopt);

    // The child hangs under sf-1, whose own parent is dangling-parent. Deleting sf-1 must hand
    // that id on to the child, although no such folder exists, and must not delete the child along
    // with it.
    SmartFolder child{"sf-2", "Child", {}, {}, {}, OptText("sf-1"), 1};
    call<Unit>(kCreateSmart, child);
    call<Unit>(kDeleteSmart, std::string("sf-1"));
    all = call<std::vector<SmartFolder>>(kAllSmart);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].parentId, OptText("dangling-parent")); // moved up to the deleted folder's parent
    // Deleting a folder that is already gone is an error, unlike the repeated removals of tag
    // aliases and group members, which succeed.
    EXPECT_NE(callError(kDeleteSmart, std::string("sf-1")), "(call succeeded)");
}

TEST_F(SmartFoldersTest, RulesCoverFieldsAndOperators)
{
    // Asset a is the oldest. Its 4000 by 1000 picture is four times as wide as high, which the
    // shape rule counts as a panorama, and its upper-case extension lets the ".jpg" case show that
    // letter case is ignored.
    const std::string a = addAsset("Sunset Beach.JPG", 0, NewAsset{.fileSize = 2000, .mimeType = "image/jpeg",
                                                                    .width = 4000, .height = 1000});
    // Asset b is taller than wide, so it is the vertical one, and it is the one asset with a
    // duration.
    const std::string b = addAsset("clip.mp4", 1, NewAsset{.fileSize = 9000, .mimeType = "video/mp4", .width = 720,
                                                           .height = 1280, .duration = 95.5});
    // Asset c has no width, height, duration, rating or reaction. It shows how each operator
    // treats a missing value.
    const std::string c = addAsset("notes.txt", 2, NewAsset{.fileSize = 10, .mimeType = "text/plain"});
    call<Unit>(kUpdateRating, a, std::optional<uint8_t>(5));
    call<Unit>(kUpdateRating, b, std::optional<uint8_t>(2));
    call<Unit>(kSetFavorite, b, true);
    call<Unit>(kAddReaction, a, std::string("🔥"));
    call<Unit>(kAddReaction, b, std::string("👍"));
    call<Unit>(kUpdateTitle, a, OptText("Golden hour"));
    call<Unit>(kUpdateNotes, c, OptText("todo list"));
    call<Unit>(kUpdateDescription, b, OptText("A short clip"));
    // Two colours give a a colorCount of 2; b and c have no palette, so they fall under listNone
    // and outside isNotEmpty.
    setAssetPalette(lib(), a, {{"#FF8800", 70.f}, {"#003366", 30.f}});
    Tag t;
    t.name = "Travel";
    const std::string travel = call<std::string>(kCreateTag, t, TextList{}, TextList{});
    // Together with the Work tag on c this gives every asset exactly one tag. That is why tagCount
    // 1 matches all three and an empty tag field matches none.
    call<Unit>(kTagAssets, TextList{a, b}, travel, std::string("General"));
    t.name = "Work";
    const std::string work = call<std::string>(kCreateTag, t, TextList{}, TextList{});
    call<Unit>(kTagAsset, c, work, std::string("General"));
    const Folder trips = call<Folder>(kCreateFolder, std::string("Trips"), OptText(), OptText());
    call<Unit>(kAddToFolder, a, trips.id);

    using F = FieldType;
    using O = Operator;
    // Each row pairs one rule with the ids it must find, newest first. A missing rating counts as
    // below any number: "lt 5" finds the unrated c as well as b, while "width lt 10" leaves c out.
    // Lists may come as a JSON array or as comma-separated text. In the colour rows FF8000 with
    // tolerance 10 finds a, whose FF8800 differs by 8 in green. Import times are one second apart,
    // so a bound at second 1 with gte keeps b and c and with lt keeps a.
    const std::vector<std::pair<SmartFolderRule, TextList>> cases = {
        {rule(F::rating, O::eq, "5"), {a}},
        {rule(F::rating, O::neq, "5"), {c, b}},
        {rule(F::rating, O::gt, "2"), {a}},
        {rule(F::rating, O::lt, "5"), {c, b}},
        {rule(F::rating, O::gte, "2"), {b, a}},
        {rule(F::rating, O::lte, "2"), {c, b}},
        {rule(F::rating, O::isEmpty, ""), {c}},
        {rule(F::rating, O::isNotEmpty, ""), {b, a}},
        {rule(F::isFavorite, O::eq, "true"), {b}},
        {rule(F::isFavorite, O::neq, "true"), {c, a}},
        {rule(F::reaction, O::eq, "🔥"), {a}},
        {rule(F::reaction, O::listAny, R"(["🔥","👍"])"), {b, a}},
        {rule(F::reaction, O::listNone, "🔥,👍"), {c}},
        {rule(F::reaction, O::listAny, "any"), {b, a}},
        {rule(F::reaction, O::isEmpty, ""), {c}},
        {rule(F::mediaType, O::listAny, "image,video"), {b, a}},
        {rule(F::mediaType, O::eq, "video/mp4"), {b}},
        {rule(F::mediaType, O::listNone, "image"), {c, b}},
        {rule(F::mediaType, O::listAll, "image,video"), {}},
        {rule(F::tag, O::listAny, R"(["travel"])"), {b, a}},
        {rule(F::tag, O::listAll, R"(["Travel","Work"])"), {}},
        {rule(F::tag, O::listNone, R"(["Travel"])"), {c}},
        {rule(F::tag, O::eq, "Work"), {c}},
        {rule(F::tag, O::contains, "rav"), {b, a}},
        {rule(F::tag, O::isEmpty, ""), {}},
        {rule(F::folder, O::listAny, R"(["Trips"])"), {a}},
        {rule(F::folder, O::isEmpty, ""), {c, b}},
        {rule(F::filename, O::contains, "beach"), {a}},
        {rule(F::filename, O::notContains, "beach"), {c, b}},
        {rule(F::filename, O::startsWith, "CLIP"), {b}},
        {rule(F::filename, O::endsWith, ".txt"), {c}},
        {rule(F::filename, O::eq, "notes.txt"), {c}},
        {rule(F::filename, O::neq, "notes.txt"), {b, a}},
        {rule(F::extension_, O::eq, ".jpg"), {a}},
        {rule(F::color, O::listAny, R"([{"hex":"FF8000","tolerance":10}])"), {a}},
        {rule(F::color, O::listAll, R"([{"hex":"FF8800","tolerance":0},{"hex":"003366","tolerance":0}])"), {a}},
        {rule(F::color, O::listNone, "#ff8800"), {c, b}},
        {rule(F::color, O::isNotEmpty, ""), {a}},
        {rule(F::dateImported, O::gte, "2026-01-01T00:00:01Z"), {c, b}},
        {rule(F::dateImported, O::lt, "2026-01-01T00:00:01Z"), {a}},
        {rule(F::dateImported, O::eq, "2025-12-01"), {}},
        {rule(F::dateModified, O::gt, "2025-12-01"), {c, b, a}},
        {rule(F::width, O::gt, "1000"), {a}},
        {rule(F::height, O::gte, "1280"), {b}},
        {rule(F::width, O::isEmpty, ""), {c}},
        {rule(F::fileSize, O::lte, "2000"), {c, a}},
        {rule(F::duration, O::gt, "60"), {b}},
        {rule(F::shape, O::eq, "panorama"), {a}},
        {rule(F::shape, O::eq, "vertical"), {b}},
        {rule(F::shape, O::neq, "vertical"), {c, a}},
        {rule(F::description, O::contains, "SHORT"), {b}},
        {rule(F::title, O::startsWith, "golden"), {a}},
        {rule(F::title, O::isEmpty, ""), {c, b}},
        {rule(F::notes, O::isNotEmpty, ""), {c}},
        {rule(F::tagCount, O::eq, "1"), {c, b, a}},
        {rule(F::folderCount, O::gte, "1"), {a}},
        {rule(F::colorCount, O::eq, "2"), {a}},
        {rule(F::searchText, O::contains, R"({"query":"golden","scopes":["title"]})"), {a}},
        {rule(F::searchText, O::contains, R"({"query":"golden","scopes":[]})"), {}},
        {rule(F::searchText, O::notContains, "golden"), {c, b}},
        // A number that is none matches nothing; a rule without a value is left out.
        {rule(F::width, O::gt, "wide"), {}},
        {rule(F::width, O::gt, ""), {c, b, a}},
        {rule(F::dateImported, O::eq, ""), {c, b, a}},
        // An asset without a width, height or duration (the text file) meets no bound, as in the
        // grid's dimension and duration filters; extensions name types.
        {rule(F::width, O::lt, "10"), {}},
        {rule(F::height, O::lte, "64"), {}},
        {rule(F::duration, O::lte, "1"), {}},
        {rule(F::duration, O::lt, "1000"), {b}},
        {rule(F::width, O::neq, "1"), {c, b, a}},
        {rule(F::mediaType, O::listAny, R"([".JPG",".txt"])"), {c, a}},
    };
    // A rule run alone has nothing before it to join, so its conjunction plays no part here. The
    // message names field, operator and value because one assertion serves every row.
    for (const auto &[r, expected] : cases)
        EXPECT_EQ(run({r}), expected) << nameOf(r.field) << " " << nameOf(r.operator_) << " " << r.value;

    // An operator that does not suit the field is an error. Returning an empty list instead would
    // look like a valid query without matches.
    EXPECT_NE(callError(kExecuteQuery, SmartFolderQuery{{rule(F::rating, O::contains, "5")}}), "(call succeeded)");
}

TEST_F(SmartFoldersTest, ConjunctionsApplyLeftToRightAndChainsNarrow)
{
    // Each asset meets one condition: a is rated, b is a favourite and c has a title. The result
    // therefore shows which rules took part.
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1), c = addAsset("c.png", 2);
    call<Unit>(kUpdateRating, a, std::optional<uint8_t>(5));
    call<Unit>(kSetFavorite, b, true);
    call<Unit>(kUpdateTitle, c, OptText("x"));
    using F = FieldType;
    using O = Operator;
    // rating=5 OR favourite AND title empty: (rating=5 OR favourite) AND title empty.
    const std::vector<SmartFolderRule> rules = {rule(F::rating, O::eq, "5"),
                                                rule(F::isFavorite, O::eq, "true", Conjunction::or_),
                                                rule(F::title, O::isEmpty, "")};
    // Rating gives a, the favourite adds b, and both have an empty title, so both stay. This query
    // would give the same result if AND bound tighter than OR. The next one tells the two readings
    // apart: with AND first it would return c, but from left to right it returns nothing.
    EXPECT_EQ(run(rules), (TextList{b, a}));
    // title not empty OR rating=5 AND favourite: (c or a) and b = nothing.
    EXPECT_EQ(run({rule(F::title, O::isNotEmpty, ""), rule(F::rating, O::eq, "5", Conjunction::or_),
                   rule(F::isFavorite, O::eq, "true")}),
              TextList{});
    // A query without rules places no limit and returns the whole library.
    EXPECT_EQ(run({}), (TextList{c, b, a}));

    // Queries in a chain are joined by AND: the empty title leaves b and a, then the rating leaves
    // a. The count call takes the same chain and must agree with the number of rows.
    const std::vector<SmartFolderQuery> chain = {SmartFolderQuery{{rule(F::title, O::isEmpty, "")}},
                                                 SmartFolderQuery{{rule(F::rating, O::isNotEmpty, "")}}};
    EXPECT_EQ(ids(call<std::vector<Asset>>(kExecuteChain, chain)), TextList{a});
    EXPECT_EQ(call<int64_t>(kCountSmart, chain), 1);
    const auto rows = call<std::vector<Asset>>(kExecuteChain, chain);
    EXPECT_FALSE(rows[0].tagNames); // full rows
}

// Libraries from before rules were stored by name hold numbers; opening one rewrites them as
// names and every folder answers as before. A name or number the engine does not know is refused.
TEST_F(SmartFoldersTest, NumberedRulesMigrateToNames)
{
    const std::string a = addAsset("a.png", 0), b = addAsset("b.png", 1), c = addAsset("c.png", 2);
    call<Unit>(kUpdateRating, a, std::optional<uint8_t>(5));
    call<Unit>(kSetFavorite, b, true);
    call<Unit>(kUpdateTitle, c, OptText("x"));
    using F = FieldType;
    using O = Operator;
    // These are the rules as they must read after the migration. The second folder holds a
    // searchText rule with an empty value, which is left out of the evaluation, so the title alone
    // decides and c is found.
    const std::vector<SmartFolder> folders = {
        {"sf-1", "Good", SmartFolderQuery{{rule(F::rating, O::gte, "4"), rule(F::isFavorite, O::eq, "true", Conjunction::or_)}}, {}, {}, {}, 1},
        {"sf-2", "Titled", SmartFolderQuery{{rule(F::title, O::isNotEmpty, ""), rule(F::searchText, O::contains, "")}}, {}, {}, {}, 2},
    };
    // Their rules as the earlier engine wrote them (the first one also without a conjunction).
    const std::vector<std::pair<std::string, std::string>> numbered = {
        {"sf-1", R"([{"field":0,"operator":4,"value":"4"},{"conjunction":1,"field":1,"operator":0,"value":"true"}])"},
        {"sf-2", R"([{"conjunction":0,"field":17,"operator":14,"value":""},{"conjunction":0,"field":22,"operator":6,"value":""}])"},
    };
    // The answers are recorded while the rules are still stored by name, which gives a result to
    // compare with after the reload.
    std::vector<TextList> before;
    for (const auto &f : folders) {
        call<Unit>(kCreateSmart, f);
        before.push_back(run(f.query.rules));
    }
    EXPECT_EQ(before[0], (TextList{b, a}));
    EXPECT_EQ(before[1], TextList{c});

    const fs::path file = libraryFolder() / "quonta_library.db";
    // The engine must let go of the database before a second connection rewrites it, and the
    // migration runs when a library is opened, so it has to be closed first.
    AppState::instance().closeLibrary();
    {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
        // Winding the schema version back makes the next load treat the file as an older library.
        // Without this the numbered rules would be read as they are and not rewritten.
        std::string sql = "PRAGMA user_version = 3;";
        // The statement is joined from plain text, which works because neither the ids nor the
        // JSON above contain a single quote. New samples must keep to that.
        for (const auto &[id, rules] : numbered)
            sql += "UPDATE smart_folders SET rules = '" + rules + "' WHERE id = '" + id + "';";
        // EXPECT lets the test go on after a failure, so the handle is still closed; an ASSERT
        // would return and leave the connection open.
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    call<Unit>(harness::functionId("loadLibrary"), libraryFolder().string());

    const auto all = call<std::vector<SmartFolder>>(kAllSmart);
    ASSERT_EQ(all.size(), folders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        // The first rule of sf-1 was written without a conjunction and must come back equal to one
        // built with and_, the default.
        EXPECT_EQ(all[i].query.rules, folders[i].query.rules) << folders[i].id;
        EXPECT_EQ(ids(call<std::vector<Asset>>(kExecuteQuery, all[i].query)), before[i]) << folders[i].id;
        // Reads the stored text itself, since the engine's answer alone could not show whether the
        // row was rewritten or only translated on reading. Both samples hold at least one zero as
        // a number, such as "field":0, so finding ":0" would reveal a row left behind.
        auto row = lib().db().prepare("SELECT rules FROM smart_folders WHERE id = ?");
        row.bind(1, folders[i].id);
        ASSERT_TRUE(row.step());
        EXPECT_EQ(row.text(0).find(":0"), std::string::npos) << row.text(0);
    }
    auto row = lib().db().prepare("SELECT rules FROM smart_folders WHERE id = 'sf-1'");
    ASSERT_TRUE(row.step());
    // The rewrite keeps the order of the keys it finds and appends the missing conjunction at the
    // end. That is why the first rule ends with it and the second begins with it.
    EXPECT_EQ(row.text(0), R"([{"field":"rating","operator":"gte","value":"4","conjunction":"and"},)"
                           R"({"conjunction":"or","field":"isFavorite","operator":"eq","value":"true"}])");

    // Each sample spoils a different part of the rule, and the error must name the value that was
    // not understood, be it a name or a number.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {R"([{"conjunction":"and","field":"bogus","operator":"eq","value":""}])", "A smart folder rule names an unknown field: bogus"},
        {R"([{"conjunction":"and","field":"rating","operator":99,"value":""}])", "A smart folder rule holds an unknown operator number: 99"},
        {R"([{"conjunction":"xor","field":"rating","operator":"eq","value":""}])", "A smart folder rule names an unknown conjunction: xor"},
    };
    for (const auto &[rules, error] : refused) {
        // Writing the row directly gets past the checks of the create and update calls. Only sf-2
        // is spoiled, yet the listing of all folders has to fail: a bad rule is reported, not
        // skipped.
        auto put = lib().db().prepare("UPDATE smart_folders SET rules = ? WHERE id = 'sf-2'");
        put.bind(1, rules);
        put.run();
        EXPECT_EQ(callError(kAllSmart), error) << rules;
    }
}

} // namespace
} // namespace qe::test
