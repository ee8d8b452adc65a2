// saveBoard of a board of 500 items against the clock, beside a bare SQLite transaction that
// writes the same rows to the same file (its own connection).
//
//   bench_boards [work folder]
//
// Two saves: after one item moved (every item row is written again, as the engine does) and
// after a viewport step (only the board's row and its item's change time). Prints the median and
// the least of 31 runs of each and their ratio to the bare transaction.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "store/board_store.h"

#include "support/timing.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bare: %s\n", error ? error : "?");
        sqlite3_free(error);
        std::exit(1);
    }
}

// The rows the engine's save writes, as one transaction on a connection of its own.
void bareSave(sqlite3 *db, const qe::EngineBoard &board, bool items, int64_t seq)
{
    exec(db, "BEGIN IMMEDIATE");
    if (items) {
        sqlite3_stmt *del = nullptr, *ins = nullptr;
        sqlite3_prepare_v2(db, "DELETE FROM board_items WHERE board_id = ?", -1, &del, nullptr);
        sqlite3_bind_text(del, 1, board.id.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(del);
        sqlite3_finalize(del);
        sqlite3_prepare_v2(db,
                           "INSERT INTO board_items (board_id, position, item_id, asset_id, x, y, width, height) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &ins, nullptr);
        int64_t position = 0;
        for (const auto &item : board.items) {
            sqlite3_bind_text(ins, 1, board.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(ins, 2, position++);
            sqlite3_bind_text(ins, 3, item.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, 4, item.assetId.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(ins, 5, item.x);
            sqlite3_bind_double(ins, 6, item.y);
            sqlite3_bind_double(ins, 7, item.width);
            sqlite3_bind_double(ins, 8, item.height);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
    sqlite3_stmt *up = nullptr;
    sqlite3_prepare_v2(db, "UPDATE boards SET viewport_x = ?, viewport_y = ?, viewport_scale = ?, revision = revision, "
                           "updated_at = '2026-01-01T00:00:00.000Z' WHERE id = ?",
                       -1, &up, nullptr);
    sqlite3_bind_double(up, 1, board.viewport.x);
    sqlite3_bind_double(up, 2, board.viewport.y);
    sqlite3_bind_double(up, 3, board.viewport.scale);
    sqlite3_bind_text(up, 4, board.id.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(up);
    sqlite3_finalize(up);
    sqlite3_prepare_v2(db, "UPDATE assets SET modified_at = '2026-01-01T00:00:00.000Z' WHERE seq = ?", -1, &up, nullptr);
    sqlite3_bind_int64(up, 1, seq);
    sqlite3_step(up);
    sqlite3_finalize(up);
    exec(db, "COMMIT");
}

// A save as the client makes it: the answer comes without the items, which are the ones sent.
void save(qe::Library &lib, qe::EngineBoard &board)
{
    qe::EngineBoard saved = qe::saveBoard(lib, board);
    saved.items = std::move(board.items);
    board = std::move(saved);
}

} // namespace

int main(int argc, char **argv)
{
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("bench-boards-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "lib");
    qe::AppState::instance().setAppDataDir(work / "app");
    const fs::path folder = qe::AppState::instance().createLibrary((work / "lib").string(), "Bench.quonta");
    qe::Library &lib = *qe::AppState::instance().library();

    std::vector<std::string> assets;
    for (int i = 0; i < 500; ++i) {
        qe::NewAsset a;
        a.filename = "p" + std::to_string(i) + ".jpg";
        a.filePath = "/nonexistent/" + a.filename;
        a.mimeType = "image/jpeg";
        a.fileHash = "hash-" + std::to_string(i);
        a.importedAt = "2026-01-01T00:00:00.000Z";
        a.isManaged = false;
        assets.push_back(qe::insertAsset(lib, a));
    }
    qe::EngineBoard board = qe::createBoard(lib, "Plan");
    for (int i = 0; i < 500; ++i)
        board.items.push_back({"item-" + std::to_string(i), assets[size_t(i)], double(i % 25) * 220, double(i / 25) * 220, 200, 200});
    save(lib, board);
    int64_t seq = 0;
    {
        auto q = lib.db().prepare("SELECT seq FROM assets WHERE id = ?");
        q.bind(1, board.id);
        q.step();
        seq = q.int64(0);
    }

    sqlite3 *bare = nullptr;
    sqlite3_open_v2((folder / qe::Library::kDatabaseFile).string().c_str(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(bare, 5000);
    // The engine's own settings, so the two differ only in what they do.
    exec(bare, "PRAGMA synchronous=NORMAL");
    exec(bare, "PRAGMA foreign_keys=ON");

    // One item moved by a step each run.
    int step = 0;
    const bench::Timing moved = bench::timed(31, [&] {
        board.items[250].x += 1 + step++;
        save(lib, board);
    });
    const bench::Timing movedBare = bench::timed(31, [&] {
        board.items[250].x += 1 + step++;
        bareSave(bare, board, true, seq);
    });
    bench::report("saveBoard, one of 500 items moved", moved, movedBare);

    // board's revision is as stored again after the bare runs (they leave it alone).
    const bench::Timing panned = bench::timed(31, [&] {
        board.viewport.x += 10;
        save(lib, board);
    });
    const bench::Timing pannedBare = bench::timed(31, [&] {
        board.viewport.x += 10;
        bareSave(bare, board, false, seq);
    });
    bench::report("saveBoard, a viewport step", panned, pannedBare);

    sqlite3_close(bare);
    qe::AppState::instance().closeLibrary();
    fs::remove_all(work);
    return 0;
}
