/*
 * Keeps boards as pairs of rows with one id: the `boards` row holds the viewport and revision, and
 * an asset row holds the title and makes the board an item of the library. Reads join the two and
 * leave out boards whose item is hidden. A save must carry the stored revision and moves it on by
 * one; it rewrites the items when they differ from the stored ones. To find that out cheaply, a
 * mutex-guarded cache keeps the items last saved in this process. The migration restores whichever
 * half of a pair is absent.
 */
#include "store/board_store.h"

#include "core/failure.h"
#include "core/util.h"
#include "store/asset_store.h"
#include "store/folder_store.h"
#include "store/store_internal.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace qe {

using detail::reindexAssets;

namespace {

// The key in `meta` whose presence marks the migration as done.
constexpr const char *kMigratedKey = "boards_migrated";
constexpr const char *kBoardEnding = ".board";

bool blank(const std::string &text)
{
    // An empty text has no such character either and counts as blank. Just these four characters
    // are considered, not other Unicode spaces.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string boardFileName(const std::string &title)
{
    return title + kBoardEnding;
}

// The title stored on the item, or its file name less the board ending when it has none.
std::string titleOf(const std::optional<std::string> &title, const std::string &filename)
{
    if (title && !title->empty())
        return *title;
    const std::string ending(kBoardEnding);
    // "Plan.board" gives "Plan". The size must be greater, not equal, so a file named just
    // ".board" keeps its name instead of yielding an empty title.
    if (filename.size() > ending.size() && filename.compare(filename.size() - ending.size(), ending.size(), ending) == 0)
        return filename.substr(0, filename.size() - ending.size());
    return filename;
}

std::vector<EngineBoardItem> itemsOf(Library &lib, const std::string &boardId)
{
    std::vector<EngineBoardItem> items;
    // The position is the item's place in the saved vector. Order is thus part of the content, and
    // saveBoard compares against a list in that same order.
    auto q = lib.db().prepare("SELECT item_id, asset_id, x, y, width, height FROM board_items WHERE board_id = ? ORDER BY position");
    q.bind(1, boardId);
    while (q.step())
        items.push_back(EngineBoardItem{q.text(0), q.text(1), q.real(2), q.real(3), q.real(4), q.real(5)});
    return items;
}

// The columns every read of a board selects, in this order.
constexpr const char *kBoardColumns = "SELECT b.id, a.title, a.filename, b.created_at, b.updated_at, b.revision, b.viewport_x, "
                                      "b.viewport_y, b.viewport_scale, a.seq, a.deleted_at FROM boards b JOIN assets a ON a.id = b.id ";

struct BoardRow {
    EngineBoard board;
    int64_t seq = 0;
    bool trashed = false;
};

// Reads by column number, so it must change together with kBoardColumns. The items are left empty,
// for the callers that need them to load.
BoardRow boardOfRow(const Statement &q)
{
    BoardRow row;
    row.board.id = q.text(0);
    row.board.title = titleOf(q.optText(1), q.text(2));
    row.board.createdAt = q.text(3);
    row.board.updatedAt = q.text(4);
    row.board.revision = q.int64(5);
    row.board.viewport = BoardViewport{q.real(6), q.real(7), q.real(8)};
    row.seq = q.int64(9);
    row.trashed = !q.isNull(10);
    return row;
}

// The board's row as the library holds it, without its items, or absent when there is none or
// its item is locked away.
std::optional<BoardRow> visibleBoardRow(Library &lib, const std::string &boardId)
{
    std::optional<BoardRow> row;
    {
        // Trashed boards are not filtered out here, unlike in listBoards. The inner block ends the
        // statement before the visibility query runs.
        auto q = lib.db().prepare((std::string(kBoardColumns) + "WHERE b.id = ?").c_str());
        q.bind(1, boardId);
        if (!q.step())
            return std::nullopt;
        row = boardOfRow(q);
    }
    if (!hiddenAssetIds(lib, {boardId}).empty())
        return std::nullopt;
    return row;
}

std::optional<BoardRow> visibleBoard(Library &lib, const std::string &boardId)
{
    auto row = visibleBoardRow(lib, boardId);
    if (row)
        row->board.items = itemsOf(lib, boardId);
    return row;
}

// The items each board was last saved with in this process, by revision. Only a save writes a
// board's items and every save moves its revision on, so a stored revision equal to the one kept
// here holds exactly these items: a pan or zoom of a large board then reads none of them back,
// and shares them rather than copying them.
using BoardItems = std::shared_ptr<const std::vector<EngineBoardItem>>;

// Holds one list per board, the one given last. The lists are immutable and shared, so one handed
// out by at() stays valid after keep() replaces it or clear() drops it.
class SavedItems {
public:
    BoardItems at(Library &lib, const std::string &boardId, int64_t revision)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_boards.find(key(lib, boardId));
        // Null means "read the table". If two saves call keep() out of order and the older
        // revision remains, the comparison fails and the result is a needless read, not wrong
        // items.
        if (it == m_boards.end() || it->second.first != revision)
            return nullptr;
        return it->second.second;
    }
    void keep(Library &lib, const std::string &boardId, int64_t revision, BoardItems items)
    {
        std::lock_guard lock(m_mutex);
        m_boards[key(lib, boardId)] = {revision, std::move(items)};
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_boards.clear();
    }

private:
    // The library's id is part of the key because the cache serves the whole process, and two
    // libraries may hold boards with the same id.
    static std::string key(Library &lib, const std::string &boardId) { return lib.id() + '/' + boardId; }
    std::mutex m_mutex;
    std::map<std::string, std::pair<int64_t, BoardItems>> m_boards;
};

SavedItems &savedItems()
{
    // Allocated once and not deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static SavedItems *kept = new SavedItems();
    return *kept;
}

void requireSavable(const EngineBoard &board)
{
    if (blank(board.title))
        throw Failure("A board needs a title");
    const auto &v = board.viewport;
    // The finite test is needed besides the comparison: NaN <= 0 is false, so a NaN scale would
    // pass the last condition alone.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.scale) || v.scale <= 0)
        throw Failure("Invalid board viewport");
}

// Only items that differ from the stored ones are checked: those were checked when stored.
void requireSavableItems(const std::vector<EngineBoardItem> &items)
{
    // Ids have to be unique within the one board being saved; the same id on another board is not
    // looked at.
    std::set<std::string> ids;
    for (const auto &item : items) {
        if (blank(item.id))
            throw Failure("A board item needs an id");
        if (!ids.insert(item.id).second)
            throw Failure("Duplicate board item id: " + item.id);
        if (!std::isfinite(item.x) || !std::isfinite(item.y) || !std::isfinite(item.width) || !std::isfinite(item.height))
            throw Failure("Invalid board item geometry: " + item.id);
    }
}

// New boards start at revision 1 with the viewport at the origin. The scale is 1 because
// requireSavable accepts just scales above zero.
void insertBoardRow(Library &lib, const std::string &id, const std::string &createdAt, const std::string &updatedAt)
{
    lib.db()
        .prepare("INSERT INTO boards (id, created_at, updated_at, revision, viewport_x, viewport_y, viewport_scale) "
                 "VALUES (?, ?, ?, 1, 0, 0, 1)")
        .bind(1, id)
        .bind(2, createdAt)
        .bind(3, updatedAt)
        .run();
}

// The asset half of a board. No file stands behind it, so path and hash are made from the id,
// which keeps them distinct between boards with the same title.
void insertBoardItem(Library &lib, const std::string &id, const std::string &title, const std::string &at)
{
    NewAsset item;
    item.id = id;
    item.filename = boardFileName(title);
    item.filePath = std::string(kVirtualAssetScheme) + "board/" + id;
    item.mimeType = kBoardMimeType;
    item.fileHash = "board:" + id;
    item.importedAt = at;
    item.modifiedAt = at;
    item.isManaged = true;
    item.title = title;
    insertAsset(lib, item);
}

} // namespace

void forgetSavedBoardItems()
{
    // Costs no data: the next save of a board finds no kept list and reads the items from the
    // table.
    savedItems().clear();
}

EngineBoard createBoard(Library &lib, const std::string &title)
{
    if (blank(title))
        throw Failure("A board needs a title");
    const std::string id = uuidV4();
    // Both halves are written in one transaction with the same time, so a failure leaves neither
    // an item without its board nor a board without its item.
    lib.db().transaction([&] {
        const std::string now = nowIso();
        insertBoardItem(lib, id, title, now);
        insertBoardRow(lib, id, now, now);
    });
    auto stored = visibleBoard(lib, id);
    if (!stored)
        throw Failure("Board not found: " + id);
    return stored->board;
}

std::optional<EngineBoard> findBoard(Library &lib, const std::string &boardId)
{
    auto row = visibleBoard(lib, boardId);
    if (!row)
        return std::nullopt;
    return row->board;
}

std::vector<EngineBoard> listBoards(Library &lib)
{
    std::vector<BoardRow> rows;
    {
        // Latest change first; the id settles equal times, so the order is stable between calls.
        auto q = lib.db().prepare((std::string(kBoardColumns) + "WHERE a.deleted_at IS NULL ORDER BY b.updated_at DESC, b.id").c_str());
        while (q.step())
            rows.push_back(boardOfRow(q));
    }
    std::vector<std::string> ids;
    for (const auto &r : rows)
        ids.push_back(r.board.id);
    // Visibility is asked for all boards at once, and the items are then read just for those that
    // will be returned.
    const auto hidden = hiddenAssetIds(lib, ids);
    std::vector<EngineBoard> out;
    for (auto &r : rows) {
        if (hidden.count(r.board.id))
            continue;
        r.board.items = itemsOf(lib, r.board.id);
        out.push_back(std::move(r.board));
    }
    return out;
}

EngineBoard saveBoard(Library &lib, const EngineBoard &board)
{
    // The stored copy is what was just written: made here rather than read back, since a read
    // of every item costs as much as a viewport step's whole write. Its items are the caller's.
    EngineBoard saved;
    // Filled inside the transaction but handed to the cache after it, once the save has been
    // committed.
    BoardItems savedItemList;
    lib.db().transaction([&] {
        auto stored = visibleBoardRow(lib, board.id);
        if (!stored)
            throw Failure("Board not found: " + board.id);
        // Two clients load revision 4. The first save makes it 5; the second still brings 4 and is
        // refused, so it cannot overwrite the first. Reading and writing in one transaction keeps
        // the revision from moving in between.
        if (stored->board.revision != board.revision)
            throw Failure("Board changed elsewhere; reload it");
        requireSavable(board);
        BoardItems storedItems = savedItems().at(lib, board.id, stored->board.revision);
        if (!storedItems)
            storedItems = std::make_shared<const std::vector<EngineBoardItem>>(itemsOf(lib, board.id));
        // A pan, zoom or new title leaves the lists equal, and then no item row is touched.
        // Otherwise the whole list is replaced, which also takes care of removed and reordered
        // items.
        if (*storedItems != board.items) {
            requireSavableItems(board.items);
            lib.db().prepare("DELETE FROM board_items WHERE board_id = ?").bind(1, board.id).run();
            auto ins = lib.db().prepare("INSERT INTO board_items (board_id, position, item_id, asset_id, x, y, width, height) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            int64_t position = 0;
            for (const auto &item : board.items) {
                ins.bind(1, board.id)
                    .bind(2, position++)
                    .bind(3, item.id)
                    .bind(4, item.assetId)
                    .bind(5, item.x)
                    .bind(6, item.y)
                    .bind(7, item.width)
                    .bind(8, item.height);
                ins.run();
            }
            // A copy of its own, since the cache will outlive the caller's board.
            storedItems = std::make_shared<const std::vector<EngineBoardItem>>(board.items);
        }
        const std::string now = nowIso();
        lib.db()
            .prepare("UPDATE boards SET viewport_x = ?, viewport_y = ?, viewport_scale = ?, revision = revision + 1, "
                     "updated_at = ? WHERE id = ?")
            .bind(1, board.viewport.x)
            .bind(2, board.viewport.y)
            .bind(3, board.viewport.scale)
            .bind(4, now)
            .bind(5, board.id)
            .run();
        // The title lives on the item: its name and change time follow the board.
        const bool renamed = stored->board.title != board.title;
        // Title and file name change together, because titleOf falls back on the file name. The
        // search index is refreshed below for a rename alone; the change time moves on either way.
        if (renamed)
            lib.db()
                .prepare("UPDATE assets SET title = ?, filename = ?, modified_at = ? WHERE seq = ?")
                .bind(1, board.title)
                .bind(2, boardFileName(board.title))
                .bind(3, now)
                .bind(4, stored->seq)
                .run();
        else
            lib.db().prepare("UPDATE assets SET modified_at = ? WHERE seq = ?").bind(1, now).bind(2, stored->seq).run();
        if (renamed)
            reindexAssets(lib, {stored->seq});
        saved = std::move(stored->board);
        saved.title = renamed ? titleOf(board.title, boardFileName(board.title)) : saved.title;
        saved.updatedAt = now;
        // Repeats the "revision + 1" of the UPDATE, so the caller can save again with the returned
        // board's revision without reading it first.
        saved.revision = saved.revision + 1;
        saved.viewport = board.viewport;
        savedItemList = std::move(storedItems);
    });
    // Must follow the commit: after a rollback the cache would otherwise tie a revision to items
    // that were not stored.
    savedItems().keep(lib, saved.id, saved.revision, std::move(savedItemList));
    return saved;
}

void migrateLegacyBoards(Library &lib)
{
    // The check, the repairs and the mark share one transaction, so a failed run leaves no mark
    // and the next call starts afresh.
    lib.db().transaction([&] {
        {
            auto q = lib.db().prepare("SELECT 1 FROM meta WHERE key = ?");
            q.bind(1, kMigratedKey);
            if (q.step())
                return;
        }
        // Items without a board (a merge brings the assets, not the boards) get an empty one.
        lib.db()
            .prepare("INSERT INTO boards (id, created_at, updated_at, revision, viewport_x, viewport_y, viewport_scale) "
                     "SELECT a.id, a.imported_at, a.modified_at, 1, 0, 0, 1 FROM assets a "
                     "WHERE a.mime_type = ? AND NOT EXISTS (SELECT 1 FROM boards b WHERE b.id = a.id)")
            .bind(1, kBoardMimeType)
            .run();
        // Boards without their item get it back, so they are listed and found again.
        std::vector<std::pair<std::string, std::string>> orphans;
        {
            // The orphans are collected first, so the inserts into `assets` do not run while this
            // query is still reading that table.
            auto q = lib.db().prepare("SELECT b.id, b.created_at FROM boards b WHERE NOT EXISTS (SELECT 1 FROM assets a WHERE a.id = b.id)");
            while (q.step())
                orphans.emplace_back(q.text(0), q.text(1));
        }
        // The title was on the lost item, so a fixed one takes its place; the board's id, creation
        // time and items remain.
        for (const auto &[id, createdAt] : orphans)
            insertBoardItem(lib, id, "Untitled Board", createdAt);
        lib.db().prepare("INSERT INTO meta (key, value) VALUES (?, '1')").bind(1, kMigratedKey).run();
    });
}

} // namespace qe
