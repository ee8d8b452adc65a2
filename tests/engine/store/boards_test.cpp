// Boards on a temporary library through the engine's calls: each board is an asset of the
// library, its saves are checked against the revision they were read at, and it is protected,
// trashed and deleted with its item.
#include "store_fixture.h"

#include "engine_types_boards.h"
#include "store/asset_edit.h"
#include "store/board_store.h"
#include "store/folder_store.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace qe::test {
namespace {

// These ids are looked up by name once, when the program starts, so the tests below share one
// spelling of each function name.
const Fn kCreateBoard = harness::functionId("createBoard");
const Fn kGetBoard = harness::functionId("getBoard");
const Fn kListBoards = harness::functionId("listBoards");
const Fn kMigrateBoards = harness::functionId("migrateLegacyBoards");
const Fn kSaveBoard = harness::functionId("saveBoard");

using Boards = std::vector<EngineBoard>;

// The helpers go through the engine's interface with the open library's id as first argument, so a
// test gets the answers a client would get. A test that needs another library's id, or a refusal,
// uses callError with arguments of its own instead.
class BoardsTest : public StoreTest {
protected:
    // Read afresh on each use, since one test loads the library again half way and must not go on
    // with an id taken from the closed one.
    std::string libId() { return lib().id(); }
    EngineBoard create(const std::string &title) { return call<EngineBoard>(kCreateBoard, libId(), title); }
    // An unknown board, a board deleted for good and a board hidden by a locked folder come back
    // as an empty optional, not as an error; the tests below rely on that difference from a
    // refused save.
    std::optional<EngineBoard> get(const std::string &id) { return call<std::optional<EngineBoard>>(kGetBoard, libId(), id); }
    Boards list() { return call<Boards>(kListBoards, libId()); }
    // A save as the client reads it: the answer carries no items, the stored ones being those sent.
    EngineBoard save(const EngineBoard &b)
    {
        // The answer carries the new revision and edit time. A test that saves again must send
        // this returned board, because a copy with the older revision is refused.
        EngineBoard saved = call<EngineBoard>(kSaveBoard, libId(), b);
        EXPECT_TRUE(saved.items.empty()) << "a save's answer carries its items";
        // With the sent items put back, the result can be compared whole with what get() reads,
        // which then proves that the stored items equal the ones sent.
        saved.items = b.items;
        return saved;
    }
    std::vector<std::string> listedIds()
    {
        // The ids keep the order of the listing, so a comparison with a TextList also checks the
        // order once more than one board is listed.
        std::vector<std::string> out;
        for (const auto &b : list())
            out.push_back(b.id);
        return out;
    }
    int64_t scalar(const std::string &sql, const std::string &arg)
    {
        // For SQL with one text parameter and one integer column. The step is not checked for a
        // row, so the query has to yield one even when nothing matches, as count(*) does.
        auto st = lib().db().prepare(sql.c_str());
        st.bind(1, arg);
        st.step();
        return st.int64(0);
    }
    static EngineBoardItem item(const std::string &id, const std::string &asset, double x = 140, double y = 160)
    {
        // The fields are filled by position and four of them are numbers, so reordering the struct
        // would swap values here without a compile error.
        return EngineBoardItem{id, asset, x, y, 240, 180};
    }
};

TEST_F(BoardsTest, ACreatedBoardIsAnAssetOfTheLibrary)
{
    const EngineBoard board = create("Moodboard");
    EXPECT_EQ(board.title, "Moodboard");
    // Revisions start at 1 and an accepted save adds one, so the later tests expect 2 after a
    // first save and 3 after a second.
    EXPECT_EQ(board.revision, 1);
    EXPECT_EQ(board.viewport, (BoardViewport{0, 0, 1}));
    EXPECT_TRUE(board.items.empty());
    // A new board has not been edited, so both times must be the same text, not two clock
    // readings. The closing Z marks UTC in ISO 8601.
    EXPECT_EQ(board.createdAt, board.updatedAt);
    EXPECT_EQ(board.createdAt.back(), 'Z');

    // The board's id is also the id of its asset. With no file to point at or to hash, the path
    // and the hash are built from that id, which keeps them distinct between boards.
    const auto asset = call<std::optional<Asset>>(kGetAssetById, board.id);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->mimeType, "application/x-quonta-board");
    EXPECT_EQ(asset->filePath, "quonta://board/" + board.id);
    EXPECT_EQ(asset->fileHash, "board:" + board.id);
    EXPECT_EQ(asset->filename, "Moodboard.board");
    EXPECT_EQ(ids(call<std::vector<Asset>>(kGetAllAssets)), TextList{board.id});

    EXPECT_EQ(listedIds(), TextList{board.id});
    const auto read = get(board.id);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, board);
    EXPECT_FALSE(get("no-such-board"));

    for (const std::string blank : {"", "   ", "\t\n"})
        EXPECT_EQ(callError(kCreateBoard, libId(), blank), "A board needs a title") << "'" << blank << "'";
    // The three refused titles must leave nothing behind, so the one board made at the start is
    // still the whole list.
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(BoardsTest, EveryCallNamesTheOpenLibrary)
{
    const EngineBoard board = create("Mine");
    const std::string other = "another-library";
    const std::string refused = "Not the open library: " + other;
    EXPECT_EQ(callError(kCreateBoard, other, std::string("x")), refused);
    EXPECT_EQ(callError(kGetBoard, other, board.id), refused);
    EXPECT_EQ(callError(kListBoards, other), refused);
    EXPECT_EQ(callError(kMigrateBoards, other), refused);
    EXPECT_EQ(callError(kSaveBoard, other, board), refused);
    // The board sent to the other library was valid and at the current revision, so a save that
    // ignored the library id would have moved it to 2.
    EXPECT_EQ(get(board.id)->revision, 1);
}

TEST_F(BoardsTest, SavesChainRevisionsAndAStaleOneWritesNothing)
{
    const std::string a = addAsset("a.png", 1);
    const std::string b = addAsset("b.png", 2);
    EngineBoard board = create("Plan");
    board.items = {item("board-item-1", a), item("board-item-2", b, 420)};
    const EngineBoard first = save(board);
    EXPECT_EQ(first.revision, 2);
    EXPECT_EQ(first.items, board.items);
    // Two writes can fall in the same millisecond, hence not strictly greater. The times are text
    // in a fixed ISO form, so comparing them as strings follows the order in time.
    EXPECT_GE(first.updatedAt, board.updatedAt);

    // The copy takes over revision 2 from the first save, which is what lets this second save
    // through.
    EngineBoard moved = first;
    moved.items[1].x = 700;
    moved.viewport = BoardViewport{-40, 12.5, 2};
    const EngineBoard second = save(moved);
    EXPECT_EQ(second.revision, 3);
    EXPECT_EQ(second.items[1].x, 700);
    EXPECT_EQ(second.viewport, moved.viewport);

    // A save made from the first copy (another window, or a repository of its own) is refused.
    EngineBoard stale = first;
    // This copy still says revision 2 while the library is at 3. Both the items and the title are
    // changed, so a save that wrote one part before refusing would show in one of the two checks
    // below.
    stale.items.clear();
    stale.title = "Overwritten";
    EXPECT_EQ(callError(kSaveBoard, libId(), stale), "Board changed elsewhere; reload it");
    EXPECT_EQ(*get(board.id), second);
    EXPECT_EQ(call<std::optional<Asset>>(kGetAssetById, board.id)->title, std::optional<std::string>("Plan"));

    EngineBoard unknown = second;
    // The rest of the board is current, revision included, so the refusal can come from the id
    // alone.
    unknown.id = "gone";
    EXPECT_EQ(callError(kSaveBoard, libId(), unknown), "Board not found: gone");
}

// What a save answers is what a fresh read finds, after a move and after a pan; and items the
// library holds at a revision this process saved before, yet different (a restored or copied
// library opened again), are written over when a save brings other ones.
TEST_F(BoardsTest, ASaveAnswersWhatTheLibraryHolds)
{
    const std::string a = addAsset("a.png", 1);
    EngineBoard board = create("Plan");
    board.items = {item("i1", a), item("i2", a, 420)};
    board = save(board);
    EXPECT_EQ(*get(board.id), board);
    // The items stay as they were here, so this save takes the path that leaves item rows alone
    // and must still answer correctly.
    board.viewport = BoardViewport{5, 6, 1.5};
    board = save(board);
    EXPECT_EQ(*get(board.id), board);

    // The row is changed behind the board's back: i1 moves from 140 to 999 while the revision
    // stays at 3, the number the last save answered.
    lib().db().exec("UPDATE board_items SET x = 999 WHERE item_id = 'i1'");
    call<Unit>(harness::functionId("loadLibrary"), libraryFolder().string());
    // The board sent has i1 at 140. If the save compared it with items remembered for revision 3,
    // it would see no difference and leave 999 in the library.
    const EngineBoard again = save(board);
    EXPECT_EQ(again.items, board.items);
    EXPECT_EQ(get(board.id)->items, board.items);
}

// A pan or zoom leaves the item rows as they are, yet every window still hears that the board
// changed; a move after it rewrites them.
TEST_F(BoardsTest, AViewportStepWritesNoItemAndTellsTheWindows)
{
    const std::string a = addAsset("a.png", 1);
    EngineBoard board = create("Plan");
    board.items = {item("i1", a), item("i2", a, 420), item("i3", a, 700)};
    board = save(board);
    // Every row written to board_items from here on, counted by the connection the saves use.
    lib().db().exec("CREATE TEMP TABLE item_writes (n INTEGER)");
    // One trigger per kind of write, so rows rewritten by delete and insert are counted as well as
    // rows updated in place. A temporary trigger fires for its own connection and goes away with
    // it, so the library file is not altered.
    lib().db().exec("CREATE TEMP TRIGGER item_inserted AFTER INSERT ON main.board_items BEGIN INSERT INTO item_writes VALUES (1); END");
    lib().db().exec("CREATE TEMP TRIGGER item_deleted AFTER DELETE ON main.board_items BEGIN INSERT INTO item_writes VALUES (1); END");
    lib().db().exec("CREATE TEMP TRIGGER item_updated AFTER UPDATE ON main.board_items BEGIN INSERT INTO item_writes VALUES (1); END");
    const auto itemWrites = [&] {
        auto q = lib().db().prepare("SELECT count(*) FROM item_writes");
        q.step();
        return q.int64(0);
    };

    // Creating the board and saving its items posted events too; without them the single event
    // expected below belongs to the pan.
    harness::clearEvents();
    board.viewport = BoardViewport{-120, 48, 0.5};
    board = save(board);
    EXPECT_EQ(itemWrites(), 0);
    EXPECT_EQ(*get(board.id), board);
    const auto heard = harness::eventsOf<EngineEvent_LibraryChanged>();
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(heard[0].changes.assets_changed.size(), 1u);
    EXPECT_EQ(heard[0].changes.assets_changed[0].asset_id, board.id);

    board.items[1].x = 560;
    board = save(board);
    // The test asks for some write, not for a number, so it does not fix how many rows a move may
    // rewrite.
    EXPECT_GT(itemWrites(), 0);
    EXPECT_EQ(get(board.id)->items, board.items);
}

TEST_F(BoardsTest, ABoardThatCannotBeStoredIsRefusedWhole)
{
    const std::string a = addAsset("a.png", 1);
    EngineBoard board = create("Shapes");
    board.items = {item("i1", a)};
    board = save(board);
    // A NaN compares false with every number, so a plain range test such as "scale <= 0" lets it
    // pass. That is why it is tried apart from the zero and negative scales.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        std::function<void(EngineBoard &)> spoil;
        std::string error;
    };
    // Each case spoils one thing, so the error shows which check answered. The lambdas without a
    // capture can call item() because it is static.
    const std::vector<Case> cases = {
        {"blank title", [](EngineBoard &b) { b.title = "  "; }, "A board needs a title"},
        {"scale zero", [](EngineBoard &b) { b.viewport.scale = 0; }, "Invalid board viewport"},
        {"negative scale", [](EngineBoard &b) { b.viewport.scale = -1; }, "Invalid board viewport"},
        {"viewport not a number", [&](EngineBoard &b) { b.viewport.x = nan; }, "Invalid board viewport"},
        {"item at infinity", [&](EngineBoard &b) { b.items[0].y = inf; }, "Invalid board item geometry: i1"},
        {"item width not a number", [&](EngineBoard &b) { b.items[0].width = nan; }, "Invalid board item geometry: i1"},
        {"blank item id", [](EngineBoard &b) { b.items.push_back(item(" ", "x")); }, "A board item needs an id"},
        {"item id twice", [](EngineBoard &b) { b.items.push_back(item("i1", "x")); }, "Duplicate board item id: i1"},
    };
    for (const auto &c : cases) {
        // A fresh copy of the saved board, at its current revision, keeps one case's damage out of
        // the next and rules out a refusal for a stale revision.
        EngineBoard spoilt = board;
        c.spoil(spoilt);
        EXPECT_EQ(callError(kSaveBoard, libId(), spoilt), c.error) << c.what;
    }
    // One comparison after the whole loop is enough: a partial write by any of the cases would
    // have changed the items, the title, the viewport or the revision.
    EXPECT_EQ(*get(board.id), board);

    // An asset id is not checked: a deleted asset stays on the board, shown as unavailable.
    EngineBoard dangling = board;
    dangling.items.push_back(item("i2", "deleted-asset"));
    save(dangling);
    EXPECT_EQ(get(board.id)->items.back().assetId, "deleted-asset");
}

TEST_F(BoardsTest, TheTitleLivesOnTheItem)
{
    EngineBoard board = create("Draft");
    board.title = "Final cut";
    board = save(board);
    auto asset = call<std::optional<Asset>>(kGetAssetById, board.id);
    EXPECT_EQ(asset->title, std::optional<std::string>("Final cut"));
    // The file name follows the title with ".board" added, so renaming the board renames what the
    // asset shows.
    EXPECT_EQ(asset->filename, "Final cut.board");
    EXPECT_EQ(ids(call<std::vector<Asset>>(kSearchLibrary, std::string("final"), std::optional<TextList>())), TextList{board.id});

    // A rename in the details panel renames the board.
    call<Unit>(kUpdateTitle, board.id, OptText("Renamed elsewhere"));
    EXPECT_EQ(get(board.id)->title, "Renamed elsewhere");
    EXPECT_EQ(list().front().title, "Renamed elsewhere");
}

TEST_F(BoardsTest, TrashRestoreAndDeleteForGoodTakeTheBoardAlong)
{
    const EngineBoard board = create("Trip");
    const EngineBoard kept = create("Kept");
    EngineBoard withItem = board;
    // The board gets an item so that the delete at the end has a row in board_items to remove.
    withItem.items = {item("i1", addAsset("a.png", 1))};
    save(withItem);

    call<Unit>(kTrash, TextList{board.id});
    EXPECT_EQ(listedIds(), TextList{kept.id});
    // The listing drops a trashed board while a read by id still finds it, so the two calls are
    // checked apart.
    EXPECT_TRUE(get(board.id)) << "a trashed board is still answered";

    call<Unit>(kRestore, TextList{board.id});
    EXPECT_EQ(list().size(), 2u);

    call<Unit>(kTrash, TextList{board.id});
    call<Unit>(kDeleteForGood, TextList{board.id});
    EXPECT_FALSE(get(board.id));
    EXPECT_EQ(listedIds(), TextList{kept.id});
    // The tables are read directly because get() cannot tell: it also answers nothing when a
    // boards row is left without its asset.
    EXPECT_EQ(scalar("SELECT count(*) FROM boards WHERE id = ?", board.id), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM board_items WHERE board_id = ?", board.id), 0);
}

TEST_F(BoardsTest, ALockedFolderHidesItsBoards)
{
    const EngineBoard board = create("Secret plan");
    const EngineBoard open = create("Open plan");
    const auto folder = createFolder(lib(), "Vault", std::nullopt).id;
    addAssetsToFolder(lib(), {board.id}, folder);
    setFolderProtection(lib(), folder, "ui_only");

    EXPECT_EQ(listedIds(), TextList{open.id});
    EXPECT_FALSE(get(board.id));
    // A hidden board is refused in the same words as an id the library does not hold, though the
    // revision sent is current.
    EXPECT_EQ(callError(kSaveBoard, libId(), board), "Board not found: " + board.id);
}

TEST_F(BoardsTest, OrphansAreMendedOnceAndAtomically)
{
    // An item without its board (as a merge brings it) and a board without its item.
    NewAsset merged;
    merged.mimeType = kBoardMimeType;
    merged.filePath = "quonta://board/merged";
    merged.id = "merged";
    merged.title = "From the other library";
    addAsset("From the other library.board", 1, merged);
    // Revision 4 is a value a newly made board would not have, so it shows below that the row was
    // kept and not made again.
    lib().db().exec("INSERT INTO boards VALUES ('lost', '2026-01-01T00:00:00.000Z', '2026-01-02T00:00:00.000Z', 4, 0, 0, 1)");
    lib().db().exec("INSERT INTO board_items VALUES ('lost', 0, 'i1', 'someone', 1, 2, 3, 4)");

    call<Unit>(kMigrateBoards, libId());
    const auto mergedBoard = get("merged");
    ASSERT_TRUE(mergedBoard);
    EXPECT_EQ(mergedBoard->title, "From the other library");
    // The merged item had no board row, so it gets a new one: revision 1 and no items, with the
    // title taken from the asset.
    EXPECT_EQ(mergedBoard->revision, 1);
    EXPECT_TRUE(mergedBoard->items.empty());
    const auto lost = get("lost");
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->revision, 4);
    EXPECT_EQ(lost->items.size(), 1u);
    EXPECT_EQ(call<std::optional<Asset>>(kGetAssetById, std::string("lost"))->mimeType, kBoardMimeType);

    // Once per library: an orphan made later is left alone, and a second call succeeds.
    lib().db().exec("INSERT INTO boards VALUES ('later', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', 1, 0, 0, 1)");
    call<Unit>(kMigrateBoards, libId());
    // The row is still in the table, but with no asset beside it the board is not answered.
    EXPECT_FALSE(get("later"));
}

TEST_F(BoardsTest, AFailedMigrationChangesNothingAndIsTriedAgain)
{
    lib().db().exec("INSERT INTO boards VALUES ('lost', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', 1, 0, 0, 1)");
    // The item cannot come back (a write that fails half way through the migration).
    lib().db().exec("CREATE TEMP TRIGGER refuse_items BEFORE INSERT ON assets BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    // callError gives this text when no error came back, so the test asks for some failure without
    // fixing its wording.
    EXPECT_NE(callError(kMigrateBoards, libId()), "(call succeeded)");
    // The mark that the migration was done must be undone with the rest, or the second call below
    // would skip the lost board.
    EXPECT_EQ(scalar("SELECT count(*) FROM meta WHERE key = ?", "boards_migrated"), 0);
    lib().db().exec("DROP TRIGGER refuse_items");
    call<Unit>(kMigrateBoards, libId());
    EXPECT_TRUE(get("lost"));
}

// A board's item and a region asset have no file: the operations on files leave them alone.
TEST_F(BoardsTest, FileOperationsLeaveRowsWithoutAFileAlone)
{
    NewAsset sized;
    sized.width = 400;
    sized.height = 300;
    const std::string source = addAsset("source.png", 1, sized);
    const NewSpatialSelection shape{source, SpatialCoordinateSpace::normalizedSource,
                                    {SpatialSelectionGeometry_Rectangle{0.1, 0.1, 0.5, 0.5}}, SemanticAuthority::manual, {}};
    const std::string region = call<std::string>(harness::functionId("createNamedRegion"), shape, std::string("Corner"),
                                                 uuidV4(), OptText());
    const std::string board = create("Paper").id;
    for (const std::string &id : {board, region}) {
        SCOPED_TRACE(id == board ? "a board's item" : "a region asset");
        const std::string path = call<std::optional<Asset>>(kGetAssetById, id)->filePath;
        EXPECT_TRUE(isVirtualAssetPath(path)) << path;
        struct Case {
            const char *what;
            std::function<void()> run;
        };
        // The cases run in this order on the same asset. The rename sets the name that is checked
        // after the loop, so the steps after it must leave the name alone too.
        const std::vector<Case> cases = {
            {"missing-file check", [&] { refreshMissingFlags(lib()); }},
            {"referenced-file check", [&] { call<TextList>(kVerifyReferenced); }},
            {"file rename", [&] { call<Unit>(kRenameFile, id, std::string("Paper v2.board")); }},
            {"move into the library", [&] { call<Unit>(kMoveToManaged, id); }},
            {"relink", [&] {
                 const fs::path file = root() / "elsewhere.png";
                 // The temporary stream closes at the end of the statement, so the file is
                 // complete before the relink is asked for and the refusal cannot come from a
                 // missing file.
                 std::ofstream(file) << "png";
                 const auto reply = harness::call(harness::functionId("relinkAssetStream"), std::to_string(harness::openPort()),
                                                  id, file.string());
                 EXPECT_EQ(harness::errorOf(reply), "This asset has no file to relink: " + id);
             }},
            {"pack", [&] {
                 const auto reply = harness::call(harness::functionId("exportAsQuontaPack"), TextList{id},
                                                  (root() / (id + ".quontapack")).string());
                 EXPECT_EQ(reply.action, 0) << harness::errorOf(reply);
             }},
        };
        for (const auto &c : cases) {
            c.run();
            const auto asset = call<std::optional<Asset>>(kGetAssetById, id);
            ASSERT_TRUE(asset) << c.what;
            EXPECT_FALSE(asset->isMissing) << c.what;
            // Even the rename must keep the path: it changes the shown file name, while the
            // virtual path is tied to the asset.
            EXPECT_EQ(asset->filePath, path) << c.what;
        }
        EXPECT_EQ(call<std::optional<Asset>>(kGetAssetById, id)->filename, "Paper v2.board");
        for (const auto &managed : managedFiles(lib()))
            EXPECT_NE(managed.assetId, id) << "listed among the files";
    }
    EXPECT_TRUE(get(board));
    // Deleted for good, neither takes a file with it (there is none to take) and the source stays.
    call<Unit>(kDeleteForGood, TextList{board, region});
    EXPECT_TRUE(call<std::optional<Asset>>(kGetAssetById, source));
}

} // namespace
} // namespace qe::test
