// The engine's reads of moments and curves against the clock, beside a bare SQLite query of the
// same rows on the same file (its own connection).
//
//   bench_semantic_media [work folder]
//
// A signal of 1,000,000 samples: a window of 10,000 of them through listTemporalSignalSamples;
// 500 events of 4 landmarks each through listTemporalEventAggregates. Prints the median and the
// least of 15 runs of each and their ratio to the bare query.
#include "core/app_state.h"
#include "store/asset_store.h"
#include "store/semantic_records_store.h"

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

// Steps a statement to its end, reading every column of every row.
size_t bareRows(sqlite3 *db, const char *sql, const std::string &key, int64_t a = 0, int64_t b = 0)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // Only the window queries have ?2 and ?3. The event queries bind the asset id alone, and a and
    // b are then ignored.
    if (sqlite3_bind_parameter_count(stmt) >= 3) {
        sqlite3_bind_int64(stmt, 2, a);
        sqlite3_bind_int64(stmt, 3, b);
    }
    size_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Asking for each column makes SQLite fetch and convert the value. Stepping alone would
        // leave out part of the cost of reading a row.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            (void)sqlite3_column_text(stmt, c);
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    // The default name carries the process id, so runs side by side don't share a folder. A folder
    // given as argument is emptied here and deleted at the end, so it must hold nothing worth
    // keeping.
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("bench-semantic-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "lib");
    qe::AppState::instance().setAppDataDir(work / "app");
    const fs::path folder = qe::AppState::instance().createLibrary((work / "lib").string(), "Bench.quonta");
    // The reference is used until closeLibrary() at the end; nothing may touch lib after that.
    qe::Library &lib = *qe::AppState::instance().library();

    qe::NewAsset video;
    video.filename = "long.mp4";
    // No such file is needed: the bench reads only database rows, and the asset is entered as not
    // managed.
    video.filePath = "/nonexistent/long.mp4";
    video.mimeType = "video/mp4";
    video.fileHash = "hash-long";
    video.importedAt = "2026-01-01T00:00:00.000Z";
    video.isManaged = false;
    const std::string asset = qe::insertAsset(lib, video);

    // The asset, the signal and the samples go in by this order, since each names the id of the
    // one before.
    qe::TemporalSignal signal;
    signal.id = "loudness";
    signal.assetId = asset;
    signal.kind = "loudness";
    qe::insertTemporalSignal(lib, signal);
    std::vector<qe::TemporalSignalSample> samples;
    samples.reserve(1'000'000);
    // One sample per millisecond, in microseconds: the times run from 0 to 999,999,000.
    for (int64_t i = 0; i < 1'000'000; ++i)
        samples.push_back({"loudness", i * 1000, double((i * 7919) % 1000)});
    qe::insertTemporalSignalSamples(lib, "loudness", samples);

    for (int e = 0; e < 500; ++e) {
        qe::NewTemporalEventBundle bundle;
        // Events last one second and start two seconds apart: event 3 spans 6,000,000 to
        // 7,000,000, with landmarks at 6,000,000, 6,100,000, 6,200,000 and 6,300,000.
        bundle.event = {asset, {qe::TemporalExtent_Interval{e * 2'000'000, e * 2'000'000 + 1'000'000}}, "event", "E", {}, {},
                        qe::SemanticAuthority::manual, {}};
        for (int l = 0; l < 4; ++l)
            bundle.landmarks.push_back({e * 2'000'000 + l * 100'000, "marker", {}, l, {}});
        qe::createTemporalEventBundle(lib, bundle);
    }

    sqlite3 *bare = nullptr;
    // Opened after all the rows are written, and read-only, so the bare side cannot alter what the
    // engine reads.
    sqlite3_open_v2((folder / qe::Library::kDatabaseFile).string().c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);

    // A window holding 10,000 samples.
    const int64_t start = 400'000'000, end = start + 9'999'000;
    size_t got = 0;
    const bench::Timing window = bench::timed(15, [&] { got = qe::listTemporalSignalSamples(lib, "loudness", start, end, 10'000).size(); });
    const bench::Timing windowBare = bench::timed(15, [&] {
        bareRows(bare, "SELECT time_us, value FROM temporal_signal_samples WHERE signal_id = ?1 AND time_us BETWEEN ?2 AND ?3 "
                       "ORDER BY time_us",
                 "loudness", start, end);
    });
    std::printf("window: %zu samples\n", got);
    bench::report("listTemporalSignalSamples (10,000 of 1M)", window, windowBare);

    // The whole signal thinned to 10,000.
    const bench::Timing thinned = bench::timed(15, [&] { got = qe::listTemporalSignalSamples(lib, "loudness", 0, 1'000'000'000, 10'000).size(); });
    // The bare query still reads all 1,000,000 rows, so this ratio sets a thinned result against a
    // full read.
    const bench::Timing thinnedBare = bench::timed(15, [&] {
        bareRows(bare, "SELECT time_us, value FROM temporal_signal_samples WHERE signal_id = ?1 AND time_us BETWEEN ?2 AND ?3 "
                       "ORDER BY time_us",
                 "loudness", 0, 1'000'000'000);
    });
    bench::report("listTemporalSignalSamples (all 1M, thinned)", thinned, thinnedBare);

    size_t events = 0;
    const bench::Timing aggregates = bench::timed(15, [&] { events = qe::listTemporalEventAggregates(lib, asset).size(); });
    const bench::Timing aggregatesBare = bench::timed(15, [&] {
        // Two queries stand for one call of the engine: 500 event rows, then their 2,000 landmark
        // rows.
        bareRows(bare, "SELECT * FROM temporal_events WHERE asset_id = ?1 ORDER BY start_us", asset);
        bareRows(bare,
                 "SELECT * FROM temporal_landmarks WHERE event_id IN (SELECT id FROM temporal_events WHERE asset_id = ?1) "
                 "ORDER BY event_id, sort_order, timestamp_us",
                 asset);
    });
    std::printf("aggregates: %zu events\n", events);
    bench::report("listTemporalEventAggregates (500 x 4)", aggregates, aggregatesBare);

    // Both connections are closed before the folder with the database is removed.
    sqlite3_close(bare);
    qe::AppState::instance().closeLibrary();
    fs::remove_all(work);
    return 0;
}
