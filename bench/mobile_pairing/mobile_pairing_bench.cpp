// A paired phone's pages of assets (first, middle and last, 100 a page) through the phones'
// server with its device token, against a bare SQLite query of the same rows on the same file,
// and one request to the server's compatibility route; on a library of 100,000 assets by
// default. Each figure is the median of seven runs after one untimed run.
//
//   bench_mobile_pairing [asset count]
#include "bench_library.h"
#include "http/mobile_pairing.h"
#include "store/mobile_device_store.h"
#include "store/settings_store.h"

#include <algorithm>
#include <cstdio>
#include <httplib.h>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace qe;

namespace {

constexpr int kPage = 100;
constexpr int kRuns = 7;

// The untimed first call takes one-off costs such as opening a connection or filling caches. With
// seven sorted times the result is the one at index 3, so a single slow run cannot move it.
template<class Fn> double median(Fn fn)
{
    fn();
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        fn();
        times.push_back(millis(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    BenchLibrary bench(count, {});
    Library &lib = bench.lib();
    // Both settings are written before syncMobileAccess, and the port is read after it; a port of
    // 0 is taken as a server that did not start.
    setSetting(lib, kMobileAccessTokenKey, "0123456789abcdef0123456789abcdef");
    setSetting(lib, kMobileAccessEnabledKey, "true");
    syncMobileAccess(AppState::instance().library());
    const uint16_t port = mobileServerPort();
    if (port == 0) {
        std::fprintf(stderr, "the phones' server did not start\n");
        return 1;
    }
    const std::string token = addMobileDevice(lib, "Bench phone").second;

    // A separate read-only connection to the same file keeps the library's own code out of the
    // baseline.
    sqlite3 *bare = nullptr;
    if (sqlite3_open_v2((lib.folder() / "quonta_library.db").c_str(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open the library's database\n");
        return 1;
    }
    // Prepared once for all runs, so the bare figure leaves out parsing the SQL.
    sqlite3_stmt *page = nullptr;
    sqlite3_prepare_v2(bare,
                       "SELECT id, filename, mime_type, file_size, width, height, imported_at FROM assets WHERE deleted_at IS NULL "
                       "ORDER BY imported_at DESC, seq DESC LIMIT ?1 OFFSET ?2",
                       -1, &page, nullptr);

    httplib::Client phone("127.0.0.1", port);
    // Lets the page requests share a connection, so that connecting is not part of each timed run.
    phone.set_keep_alive(true);
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
    const int live = count;
    std::printf("%d assets, %d a page\n", live, kPage);
    bool within = true;
    // With 100,000 assets the offsets are 0, 50,000 and 99,900; below 100 assets the last one is
    // held at 0.
    for (const auto &[name, offset] : std::vector<std::pair<const char *, int>>{{"first page", 0}, {"middle page", live / 2}, {"last page", std::max(0, live - kPage)}}) {
        size_t served = 0;
        const double engine = median([&] {
            auto res = phone.Get("/api/mobile/assets?offset=" + std::to_string(offset) + "&limit=" + std::to_string(kPage), auth);
            // A refused page ends the program, so a quick error answer is never timed as a page.
            if (!res || res->status != 200) {
                std::fprintf(stderr, "the page was refused\n");
                std::exit(1);
            }
            served = res->body.size();
        });
        int rows = 0;
        const double sql = median([&] {
            // The lambda runs eight times for one median; starting from 0 makes the printed count
            // that of one page.
            rows = 0;
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            sqlite3_reset(page);
            sqlite3_bind_int(page, 1, kPage);
            sqlite3_bind_int(page, 2, offset);
            while (sqlite3_step(page) == SQLITE_ROW)
                rows += sqlite3_column_bytes(page, 0) > 0;
        });
        // The floor of 1 ms keeps tiny queries from setting an unreachable bound: at 0.3 ms the
        // server may take 2 ms, and the printed ratio can then pass 2 while still within. One page
        // outside the bounds settles the verdict for all three.
        within = within && engine < 50 && engine <= 2 * std::max(sql, 1.0);
        std::printf("%-12s server %7.2f ms   bare query %7.2f ms   ratio %5.2f   (%d rows, %zu bytes)\n", name, engine, sql,
                    engine / sql, rows, served);
    }
    httplib::Client plain("127.0.0.1", port);
    // Sent without the device token, and left out of the verdict.
    const double compat = median([&] { (void)plain.Get("/api/mobile/compatibility"); });
    std::printf("compatibility route        %7.2f ms\n", compat);
    std::printf("%s\n", within ? "within 2x and under 50 ms a page" : "OUTSIDE the bounds (2x, 50 ms a page)");
    // The statement goes first, since sqlite3_close fails while one is still open.
    sqlite3_finalize(page);
    sqlite3_close(bare);
    stopMobileAccess();
    return 0;
}
