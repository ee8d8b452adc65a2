/*
 * Tests the engine's local HTTP server over real loopback sockets, with the server, the engine and
 * the clients in one process, apart from one test that forks a client. The fixture opens a test
 * library, starts the server, obtains the library's session and imports a picture and a sound. A
 * test then changes state through engine calls by name or the store functions, and reads or edits
 * it through the routes. Server, open library, folder sessions and unlock attempts belong to the
 * process, so tests must leave them as the next one expects. Tests with a locked folder import
 * into it first and protect it afterwards. Range planning is checked as a plain function, without
 * a server.
 */
#include "http/api_routes.h"
#include "http/api_server.h"
#include "http/byte_ranges.h"
#include "core/app_state.h"
#include "engine_harness.h"
#include "loopback_socket.h"
#include "media_fixtures.h"
#include "store/automation_store.h"
#include "store/folder_store.h"
#include "store/relationship_store.h"
#include "store/library.h"
#include "media/previews.h"
#include "media/model_preview.h"
#include "store/settings_store.h"
#include "store/tag_store.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <csignal>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;

namespace {

// GoogleTest builds a new fixture for each test, so these members start fresh, while the server
// and application state behind `instance()` carry over. The members are destroyed after TearDown
// has asked the server to stop, which keeps requests from running into a library that is going
// away.
class HttpApiTest : public ::testing::Test {
protected:
    // The library that is open during a test. `otherKnownLibrary()` makes another one current for
    // a moment but loads this one again before it returns.
    harness::TestLibrary lib;
    TempDir src;
    // The port the server really took, which need not be the one asked for. A test that restarts
    // the server must assign it again, because `client()` and the Host headers are built from it
    // at the time of use.
    uint16_t port = 0;
    // The session that belongs to `lib`'s id. The scoped routes want the two together: a session
    // of another library is answered 403, a missing one 401.
    std::string token;
    qe::Asset photo, sound;

    void SetUp() override
    {
        // The count of failed unlocks lives in the process and not in the fixture. Without this
        // reset the failures one test provokes on purpose could have a later unlock answered with
        // 429.
        qe::resetUnlockAttempts();
        // Any free port: test processes of other checkouts may run at the same time.
        port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
        token = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
        // Size and colours matter to later tests: the large preview is expected to stay 500 wide,
        // and the related-assets test writes twins with these same values to get a close colour
        // match.
        writeJpeg(src / "photo.jpg", 500, 250, {10, 160, 10}, {10, 10, 160});
        writeWav(src / "sound.wav", 0.5);
        auto assets = result<std::vector<qe::Asset>>(
            call("importAssets", std::vector<std::string>{(src / "photo.jpg").string(), (src / "sound.wav").string()},
                 std::optional<std::string>(), std::optional<std::string>(), qe::ImportMode::managed, true));
        // Assets are told apart by filename, so the order of the import's answer does not matter.
        // Whatever is not photo.jpg lands in `sound`, so a third file added to the import would
        // overwrite it.
        for (auto &a : assets)
            (a.filename == "photo.jpg" ? photo : sound) = a;
    }
    void TearDown() override
    {
        // Stopping comes first, so that the default limits are put back while no server runs.
        // Without the reset, a two-minute request time set by one test would still apply to the
        // server of the next.
        qe::ApiServer::instance().stop();
        qe::ApiServer::instance().setLimits({});
    }

    httplib::Client client() const
    {
        // A new client, and so a new connection, comes from each call. Threads can therefore call
        // this at the same time, since it only reads `port`, while a single client object stays
        // with one thread here.
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        // This is the bound the load tests rely on: a request left unanswered for 20 seconds gives
        // an empty result, which `ASSERT_TRUE(res)` or a status of -1 then reports.
        c.set_read_timeout(20);
        return c;
    }
    httplib::Headers scoped(const std::string &id, const std::string &session) const
    {
        // The id and the session are taken separately so that tests can pair them wrongly, for
        // instance this library's id with another library's session.
        return {{"x-quonta-library-id", id}, {"x-quonta-desktop-session", session}};
    }
    httplib::Headers scoped() const { return scoped(lib.lib->id(), token); }

    // A picture of its own imported managed, into `folderId` when given.
    qe::Asset importPicture(const std::string &name, std::optional<std::string> folderId, std::array<uint8_t, 3> tone)
    {
        // The second colour is the complement in red and green with blue fixed at 20: a tone of
        // {200, 30, 30} gives {55, 225, 20}. The casts are needed because 255 minus a byte is an
        // int, which braces do not narrow silently.
        writeJpeg(src / name, 40, 40, {tone[0], tone[1], tone[2]}, {uint8_t(255 - tone[0]), uint8_t(255 - tone[1]), 20});
        // One path is passed, so the asset wanted is the first in the list that the import
        // answers.
        return result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / name).string()}, folderId,
                                                   std::optional<std::string>(), qe::ImportMode::managed, true))[0];
    }

    // A second known library (the open one stays open); its id.
    std::string otherKnownLibrary()
    {
        result<std::string>(call("createLibrary", lib.dir.path().string(), std::string("Other.quonta")));
        // Creating a library makes it the current one, so its id has to be read here, before the
        // next call makes the first library current again.
        const std::string id = qe::AppState::instance().library()->id();
        EXPECT_EQ(call("loadLibrary", lib.path).action, 0);
        return id;
    }
};

// Counts the entries of this process's descriptor folder. Listing the folder takes a descriptor
// too, which is counted in each call alike, so the difference between two results is not affected
// by it.
size_t openDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

void writeFile(const fs::path &p, const std::string &content)
{
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // an import reads it. The string's length decides how much is written, so zero bytes in a
    // model buffer survive.
    std::ofstream(p, std::ios::binary) << content;
}

// Gives the bytes of a file unchanged. A file that cannot be opened gives an empty string and no
// error, so where a file must exist a test has to check that separately.
std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(HttpApiTest, ListensOnLoopbackOnlyAndLeavesATakenPortAlone)
{
    // The fixture's server has to end first. A start while one is running answers the running
    // port, as asserted further down, and the taken port would not be tried.
    qe::ApiServer::instance().stop();
    // Another window process already serves on the preferred port (with SO_REUSEPORT, as the
    // HTTP library sets by default): this one must not share it.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    // With this option on the first socket, a second socket that also sets it could share the
    // port. Without it the second bind would fail whatever the server does, and the test would
    // prove nothing.
    int yes = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays zero, which lets the kernel pick a free one. `getsockname` then reads back
    // which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(other, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(other, reinterpret_cast<sockaddr *>(&addr), &len);
    const uint16_t taken = ntohs(addr.sin_port);

    // Asks for the taken port and expects another. Storing the answer in `port` lets `client()`
    // reach the restarted server.
    port = result<uint16_t>(call("startApiServer", taken, std::string("1.0.1"), std::string("linux")));
    ::close(other);
    EXPECT_NE(port, taken);
    // Started once per process: a second start answers the same port.
    EXPECT_EQ(result<uint16_t>(call("startApiServer", uint16_t(41596), std::string("1.0.1"), std::string("linux"))), port);

    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    // The kernel's table writes the port as four upper-case hex digits after a colon, so 41596
    // would read ":A27C". With the closing zero that takes six of the eight bytes.
    char hexPort[8];
    std::snprintf(hexPort, sizeof hexPort, ":%04X", port);
    bool listening = false;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        // The last five characters of the local address are the colon and the port. The heading
        // line does not match, as its second word is "local_address". Rows of accepted connections
        // carry the same local port and must be on loopback as well.
        if (local.size() > 5 && local.substr(local.size() - 5) == hexPort) {
            EXPECT_EQ(local.substr(0, 8), "0100007F") << line;
            listening = true;
        }
    }
    // Without this the loop could pass by finding no row for the port.
    EXPECT_TRUE(listening);
    EXPECT_EQ(client().Get("/api/libraries/resolve?path=/")->status, 200);
}

TEST_F(HttpApiTest, ResolveAnswersForEachWayOfSpellingALibrary)
{
    // A second library that no window process holds.
    const fs::path other = lib.dir / "Other.quonta";
    // The handle that `create` returns is dropped at the end of this statement. The library stays
    // on disk with nobody holding it open, which is why the table expects "desktop_active" to be
    // false for it.
    const std::string otherId = qe::Library::create(other)->id();
    auto c = client();
    // A doubled slash, a "." step, a step into the library and back out, and a slash at the end
    // all lead to the same folder. The server must compare the folder and not its spelling to
    // report the library as the open one.
    const std::string spelled = fs::path(lib.path).parent_path().string() + "//./Test.quonta/../Test.quonta/";
    struct Case {
        std::string path;
        json expected;
    };
    // A path without a library is not an error: it gives status 200 and JSON null, whether the
    // path is missing or is a folder with no database. Status 400 is kept for a request with no
    // path parameter, checked after the loop.
    const Case cases[] = {
        {lib.path, json{{"library_id", lib.lib->id()}, {"desktop_active", true}}},
        {spelled, json{{"library_id", lib.lib->id()}, {"desktop_active", true}}},
        {other.string(), json{{"library_id", otherId}, {"desktop_active", false}}},
        {(lib.dir / "nothing-here").string(), nullptr},
        {src.path().string(), nullptr},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.path);
        // Passing the path as a parameter leaves its encoding to the client library, so slashes
        // and dots reach the server as part of one value.
        auto res = c.Get("/api/libraries/resolve", httplib::Params{{"path", cs.path}}, httplib::Headers{});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(json::parse(res->body), cs.expected);
        // Without this header a browser does not let a page of another origin read the answer.
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
    }
    EXPECT_EQ(c.Get("/api/libraries/resolve")->status, 400);
}

// A folder holding a library database file that runs `sql` when made.
fs::path plantDatabase(const fs::path &folder, const std::string &sql)
{
    fs::create_directories(folder);
    sqlite3 *db = nullptr;
    // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a value,
    // which a function that returns a path cannot do.
    EXPECT_EQ(sqlite3_open((folder / qe::Library::kDatabaseFile).c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    // The error text is printed only when the statement fails. `sqlite3_free` accepts the null
    // pointer that is left when it succeeds.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return folder;
}

TEST_F(HttpApiTest, ResolveTreatsACraftedDatabaseAsNoLibrary)
{
    // A well-formed id, so that the view case is answered null because of how the database is
    // built and not because of the id's shape.
    const std::string id = "9b2f6c1e-4d0a-4c55-8e0e-6f7f1f0c2a11";
    // The recursion counts up from 1 and the filter wants numbers below zero. Reading the view
    // thus yields no row and does not end by itself, and a server that simply ran the query would
    // leave the client without an answer.
    const fs::path spinning = plantDatabase(
        src / "spinning", "CREATE VIEW meta(key, value) AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                          "SELECT 'library_id', n FROM r WHERE n < 0");
    struct Case {
        const char *what;
        fs::path folder;
    };
    // Each row breaks one expectation about the id: where it comes from, how long it is, or its
    // type. In the number case the value column has no declared type on purpose, since a TEXT
    // column would turn 42 into the text '42'. `printf` with a width of 1000000 makes the id of a
    // megabyte.
    const Case cases[] = {
        {"a view that never ends", spinning},
        {"a view that names an id", plantDatabase(src / "view", "CREATE VIEW meta(key, value) AS SELECT 'library_id', '" + id + "'")},
        {"an id of a megabyte", plantDatabase(src / "huge", "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT); "
                                                            "INSERT INTO meta VALUES ('library_id', printf('%.*c', 1000000, 'x'))")},
        {"an id that is a number", plantDatabase(src / "number", "CREATE TABLE meta (key TEXT PRIMARY KEY, value); "
                                                                 "INSERT INTO meta VALUES ('library_id', 42)")},
        {"no meta table", plantDatabase(src / "other", "CREATE TABLE notes (text TEXT)")},
    };
    // Empty SQL creates just the folder and no tables. The text written afterwards takes the place
    // of the database, so the file does not begin with an SQLite header.
    std::ofstream(plantDatabase(src / "garbage", "") / qe::Library::kDatabaseFile, std::ios::trunc) << "not a database at all";
    auto c = client();
    auto resolve = [&](const fs::path &folder) {
        return c.Get("/api/libraries/resolve", httplib::Params{{"path", folder.string()}}, httplib::Headers{});
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.what);
        auto res = resolve(cs.folder);
        ASSERT_TRUE(res) << "no answer";
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(json::parse(res->body), nullptr);
    }
    {
        SCOPED_TRACE("not a database");
        auto res = resolve(src / "garbage");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(json::parse(res->body), nullptr);
    }

    // Many at once hold no thread: each is answered, and the server still answers the open library.
    std::vector<std::future<int>> many;
    // Twelve requests for the endless view run side by side. The explicit async policy matters:
    // the default one may put the work off until `get()`, which would send them one after another.
    for (int i = 0; i < 12; ++i)
        many.push_back(std::async(std::launch::async, [&] {
            auto res = client().Get("/api/libraries/resolve", httplib::Params{{"path", spinning.string()}}, httplib::Headers{});
            return res ? res->status : -1;
        }));
    for (auto &f : many)
        EXPECT_EQ(f.get(), 200);
    // The ordinary library must still be recognised after the burst, which shows that the endless
    // queries left the server able to work.
    auto open = resolve(lib.path);
    ASSERT_TRUE(open);
    EXPECT_EQ(json::parse(open->body).value("library_id", ""), lib.lib->id());
}

TEST_F(HttpApiTest, EveryRouteChecksHostAndScopedRoutesCheckTheSession)
{
    auto c = client();
    const std::string id = lib.lib->id();
    const std::string preview = "/api/assets/" + photo.id + "/preview?size=small";
    // One request and the status it must get. `what` names the row in failure output, and the
    // check on 404 bodies below also selects rows by it.
    struct Case {
        const char *what;
        std::string method, path;
        httplib::Headers headers;
        int status;
    };
    // The helper loads the first library again before it returns, so the rows run with `lib` open
    // and the other library merely known, with a real session of its own.
    const std::string otherId = otherKnownLibrary();
    const std::string otherToken = result<std::string>(call("desktopLibrarySession", otherId));
    const Case cases[] = {
        {"headers", "GET", preview, scoped(), 200},
        {"query form", "GET", preview + "&library_id=" + id + "&desktop_session=" + token, {}, 200},
        {"library id only", "GET", preview, {{"x-quonta-library-id", id}}, 401},
        {"library id only in query", "GET", preview + "&library_id=" + id, {}, 401},
        {"no credentials", "GET", preview, {}, 401},
        {"wrong token", "GET", preview, scoped(id, std::string(64, 'a')), 403},
        {"token of another library", "GET", preview, scoped(id, otherToken), 403},
        {"another library", "GET", preview, scoped(otherId, otherToken), 404},
        {"rebinding host", "GET", preview, {{"Host", "evil.example:" + std::to_string(port)}, {"x-quonta-library-id", id}, {"x-quonta-desktop-session", token}}, 403},
        {"host with another port", "GET", "/api/libraries/resolve?path=/", {{"Host", "127.0.0.1:1"}}, 403},
        {"localhost host", "GET", "/api/libraries/resolve?path=/", {{"Host", "localhost:" + std::to_string(port)}}, 200},
        {"two hosts", "GET", "/api/libraries/resolve?path=/", {{"Host", "127.0.0.1:" + std::to_string(port)}, {"Host", "evil.example"}}, 400},
        {"unknown asset", "GET", "/api/assets/00000000-0000-4000-8000-000000000000/preview?size=small", scoped(), 404},
        {"traversal id", "GET", "/api/assets/..%2F..%2Fetc/file", scoped(), 404},
        {"unknown size", "GET", "/api/assets/" + photo.id + "/preview?size=huge", scoped(), 400},
        {"sound has no preview", "GET", "/api/assets/" + sound.id + "/preview?size=small", scoped(), 422},
        {"unknown resource", "GET", "/api/assets/" + photo.id + "/secrets", scoped(), 404},
        {"unknown path", "GET", "/api/admin", scoped(), 404},
        {"wrong method", "POST", preview, scoped(), 404},
    };
    std::string notFoundBody;
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.what);
        // Rows with a method other than GET are sent as a POST with an empty body, which is enough
        // to show that the route does not take that method.
        auto res = cs.method == "GET" ? c.Get(cs.path, cs.headers) : c.Post(cs.path, cs.headers, "", "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, cs.status) << res->body;
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
        // Selects the unknown resource and the unknown path. The unknown asset is left out by its
        // id, and the unknown size by its status of 400. The first match sets the reference body
        // and the second is compared with it, so the wording does not tell which of the two paths
        // came closer to a route.
        if (cs.status == 404 && std::string(cs.what).rfind("unknown", 0) == 0 && cs.path.find("/api/assets/0000") == std::string::npos) {
            if (notFoundBody.empty())
                notFoundBody = res->body;
            EXPECT_EQ(res->body, notFoundBody) << "unknown paths answer alike";
        }
    }
}

TEST_F(HttpApiTest, PreviewAnswersOnlyOnceTheFileExists)
{
    auto c = client();
    // Previews may already be there from the import. Removing each size forces the request to make
    // the file itself, so the test covers generation and not just reading.
    for (qe::PreviewSize s : qe::kAllPreviewSizes)
        fs::remove(qe::previewPath(lib.path, photo.id, s));
    auto res = c.Get("/api/assets/" + photo.id + "/preview?size=large", scoped());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    // The path is worked out independently of the answer. Finding a file there whose bytes equal
    // the body shows that the preview was written in full before it was sent.
    const fs::path file = qe::previewPath(lib.path, photo.id, qe::PreviewSize::Large);
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(res->body, readAll(file));
    EXPECT_EQ(imageSize(file).width, 500); // never upscaled beyond the source
}

TEST_F(HttpApiTest, FileRouteServesTheBytesWithRanges)
{
    auto c = client();
    const std::string original = readAll(src / "photo.jpg");
    auto res = c.Get("/api/assets/" + photo.id + "/file", scoped());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, original);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    // `scoped()` returns its headers by value, so adding a range here does not leak into the later
    // requests.
    httplib::Headers ranged = scoped();
    ranged.emplace("Range", "bytes=10-19");
    auto part = c.Get("/api/assets/" + photo.id + "/file", ranged);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    // Both ends of an HTTP range are included: "bytes=10-19" is ten bytes starting at offset 10,
    // which is `substr(10, 10)`.
    EXPECT_EQ(part->body, original.substr(10, 10));

    // A managed path that points out of the library is never followed.
    lib.lib->db().prepare("UPDATE assets SET file_path = '../../../../etc/passwd' WHERE id = ?").bind(1, photo.id).run();
    // The row is changed directly in the database, because an import would not record such a path.
    // The answer is the same 404 as for an asset that does not exist.
    EXPECT_EQ(c.Get("/api/assets/" + photo.id + "/file", scoped())->status, 404);
    // The second path has no ".." and looks as if it stays in the library. It leads outside only
    // once the link is followed, so a check on the text alone would let it through.
    fs::create_directory_symlink("/etc", fs::path(lib.path) / "assets" / "outside");
    lib.lib->db().prepare("UPDATE assets SET file_path = 'assets/outside/passwd' WHERE id = ?").bind(1, photo.id).run();
    EXPECT_EQ(c.Get("/api/assets/" + photo.id + "/file", scoped())->status, 404);
}

// Checks `planRanges` without a server: header text and file size go in, and a kind with a list of
// merged ranges comes out.
TEST(ByteRanges, PlansFollowHttpRangeRules)
{
    using Kind = qe::RangePlan::Kind;
    using R = std::vector<qe::ByteRange>;
    // Two lists that show what the limit on parts counts. The first is 0-0, 2-2 and so on up to
    // 32-32: seventeen single bytes with a gap between neighbours, so none can merge. The second
    // repeats the whole file two hundred times, which merges into one range.
    std::string seventeen = "bytes=", twoHundred = "bytes=";
    for (int i = 0; i < 17; ++i)
        seventeen += (i ? "," : "") + std::to_string(i * 2) + "-" + std::to_string(i * 2);
    for (int i = 0; i < 200; ++i)
        twoHundred += (i ? "," : "") + std::string("0-");
    struct Case {
        std::string header;
        uint64_t size;
        Kind kind;
        // A range is held as offset and length and not as first and last byte: "bytes=90-" of 100
        // bytes is {90, 10}, and "bytes=0-9" is {0, 10}.
        R ranges;
    };
    // Ends are cut to the file: "-200" of 100 bytes gives the whole file, and "95-200" gives the
    // five bytes from 95. 18446744073709551616 is 2 to the power of 64, one more than 64 bits
    // hold, and must count as past the end and not wrap round to 0. A range that cannot be met is
    // dropped as long as another one can be; when none is left the plan is Unsatisfiable.
    const Case cases[] = {
        {"", 100, Kind::Full, {}},
        {"bytes=0-9", 100, Kind::Partial, {{0, 10}}},
        {"bytes=90-", 100, Kind::Partial, {{90, 10}}},
        {"bytes=-10", 100, Kind::Partial, {{90, 10}}},
        {"bytes=-200", 100, Kind::Partial, {{0, 100}}},
        {"bytes=95-200", 100, Kind::Partial, {{95, 5}}},
        {"BYTES=0-1", 100, Kind::Partial, {{0, 2}}},
        {"bytes= 0-1 , 4-5", 100, Kind::Partial, {{0, 2}, {4, 2}}},
        // Past the end, an empty suffix, an empty file: nothing to send.
        {"bytes=100-", 100, Kind::Unsatisfiable, {}},
        {"bytes=200-300", 100, Kind::Unsatisfiable, {}},
        {"bytes=-0", 100, Kind::Unsatisfiable, {}},
        {"bytes=0-", 0, Kind::Unsatisfiable, {}},
        {"bytes=-5", 0, Kind::Unsatisfiable, {}},
        {"bytes=18446744073709551616-", 100, Kind::Unsatisfiable, {}},
        {"bytes=0-1,200-300", 100, Kind::Partial, {{0, 2}}},
        // Overlapping and touching parts merge; parts come in file order.
        {"bytes=0-9,5-14", 100, Kind::Partial, {{0, 15}}},
        {"bytes=0-9,10-19", 100, Kind::Partial, {{0, 20}}},
        {"bytes=50-,0-9", 100, Kind::Partial, {{0, 10}, {50, 50}}},
        {"bytes=0-0,-1", 100, Kind::Partial, {{0, 1}, {99, 1}}},
        {twoHundred, 100, Kind::Partial, {{0, 100}}},
        // Too many parts, or a header we do not understand: the whole file.
        {seventeen, 100, Kind::Full, {}},
        {"bytes=5-2", 100, Kind::Full, {}},
        {"bytes=abc", 100, Kind::Full, {}},
        {"items=0-5", 100, Kind::Full, {}},
        {"bytes=", 100, Kind::Full, {}},
    };
    for (const auto &c : cases) {
        // The header is cut to 60 characters because the one with two hundred parts would swamp
        // the failure output.
        SCOPED_TRACE(c.header.substr(0, 60) + " of " + std::to_string(c.size));
        const auto plan = qe::planRanges(c.header, c.size);
        EXPECT_EQ(int(plan.kind), int(c.kind));
        EXPECT_EQ(plan.ranges, c.ranges);
    }
    // Turns offset and length back into an inclusive end: 10 + 10 - 1 is 19.
    EXPECT_EQ(qe::contentRange({10, 10}, 100), "bytes 10-19/100");
}

TEST_F(HttpApiTest, FileRouteAnswersUnsatisfiableAndMultipleRanges)
{
    auto c = client();
    const std::string original = readAll(src / "photo.jpg");
    const std::string size = std::to_string(original.size());
    const std::string file = "/api/assets/" + photo.id + "/file";
    // Sends one Range header and hands back the whole answer, since the callers look at headers as
    // well as the body. Each call starts from fresh scoped headers, so exactly one Range is sent.
    auto get = [&](const std::string &range) {
        httplib::Headers h = scoped();
        h.emplace("Range", range);
        auto res = c.Get(file, h);
        EXPECT_TRUE(res);
        return res;
    };
    // The first range begins right behind the last byte. The second does too and ends at ten times
    // the size, made by appending a "0" to the number. The explicit `std::string` on the third
    // keeps the braced list to one element type.
    for (const std::string range : {"bytes=" + size + "-", "bytes=" + size + "-" + size + "0", std::string("bytes=-0")}) {
        SCOPED_TRACE(range);
        auto res = get(range);
        EXPECT_EQ(res->status, 416);
        EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + size);
        EXPECT_TRUE(res->body.empty());
    }

    // The later range is asked for first. The expected body below has bytes 0-9 ahead of 20-29, so
    // parts are sent in file order and not in the order of the request.
    auto two = get("bytes=20-29,0-9");
    EXPECT_EQ(two->status, 206);
    const std::string type = two->get_header_value("Content-Type");
    ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u) << type;
    // The server chooses the boundary, so the test takes it from the header: the rest after the
    // first "=".
    const std::string boundary = type.substr(type.find('=') + 1);
    // The body is compared byte for byte. Each part has its own type and range, a blank line and
    // then its data, and the last boundary is followed by two more dashes. One missing line break
    // would make the parts unreadable to a strict client.
    const std::string expected = "--" + boundary + "\r\nContent-Type: image/jpeg\r\nContent-Range: bytes 0-9/" + size +
                                 "\r\n\r\n" + original.substr(0, 10) + "\r\n--" + boundary +
                                 "\r\nContent-Type: image/jpeg\r\nContent-Range: bytes 20-29/" + size + "\r\n\r\n" +
                                 original.substr(20, 10) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(two->body, expected);

    // One range, also when given as a suffix, is answered as a plain 206 with a Content-Range
    // header and no multipart wrapping.
    auto tail = get("bytes=-10");
    EXPECT_EQ(tail->status, 206);
    EXPECT_EQ(tail->body, original.substr(original.size() - 10));
    EXPECT_EQ(tail->get_header_value("Content-Range"),
              "bytes " + std::to_string(original.size() - 10) + "-" + std::to_string(original.size() - 1) + "/" + size);

    // Two hundred whole-file ranges are one range, not two hundred copies.
    std::string many = "bytes=0-";
    // With the "0-" the string starts with, this makes 200 ranges. They merge into one, so the
    // body is a single copy of the file.
    for (int i = 0; i < 199; ++i)
        many += ",0-";
    auto merged = get(many);
    EXPECT_EQ(merged->status, 206);
    EXPECT_EQ(merged->body, original);
}

TEST_F(HttpApiTest, PreviewThatLinksOutOfTheLibraryIsRefused)
{
    auto c = client();
    const fs::path preview = qe::previewPath(lib.path, photo.id, qe::PreviewSize::Small);
    // The first request has to succeed. It leaves a real preview on disk, and it shows that the
    // refusal further down comes from the link and not from the asset or the credentials.
    ASSERT_EQ(c.Get("/api/assets/" + photo.id + "/preview?size=small", scoped())->status, 200);
    std::ofstream(src / "outside.jpg") << "not the library's";
    fs::remove(preview);
    fs::create_symlink(src / "outside.jpg", preview);
    auto res = c.Get("/api/assets/" + photo.id + "/preview?size=small", scoped());
    ASSERT_TRUE(res);
    // The exact status is left open on purpose. What must hold is that the request does not
    // succeed and that nothing of the linked file shows up in the body.
    EXPECT_NE(res->status, 200);
    EXPECT_EQ(res->body.find("not the library's"), std::string::npos);
}

TEST_F(HttpApiTest, StopRightAfterStartNeverHangs)
{
    // Ends the fixture's server so that the first round of the loop really starts one. TearDown
    // stops the server once more, so `stop()` must also accept a server that is not running.
    qe::ApiServer::instance().stop();
    // Started and stopped at once, the listening thread has often not begun: stop must still end it.
    auto done = std::make_shared<std::promise<void>>();
    // A future taken from a promise does not block when it is destroyed, unlike one from
    // `std::async`. That lets the test fail after the time limit even though the thread is still
    // stuck.
    auto finished = done->get_future();
    // The thread is detached and holds the promise through its own shared pointer. If `stop()`
    // hangs, the test returns while the thread lives on, and a promise on the test's stack would
    // be gone by then.
    std::thread([done] {
        for (int i = 0; i < 50; ++i) {
            qe::ApiServer::instance().start(0);
            qe::ApiServer::instance().stop();
        }
        done->set_value();
    }).detach();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(120)), std::future_status::ready) << "stop() hung";
}

TEST_F(HttpApiTest, SlowAndIdleClientsDoNotStarveARequest)
{
    // Idle connections and ones that send their request a byte at a time, more than the server
    // has workers or room for.
    std::vector<int> idle, slow;
    // A failed connection is left out and not treated as an error, because the server may turn
    // some away once it is full.
    for (int i = 0; i < 40; ++i)
        if (int fd = connectTo(port); fd >= 0)
            idle.push_back(fd);
    for (int i = 0; i < 80; ++i)
        if (int fd = connectTo(port); fd >= 0)
            slow.push_back(fd);
    std::atomic<bool> stop{false};
    std::thread dribble([&] {
        // The text ends after the Host line, without the blank line that closes a request's head.
        // When the loop starts over it adds more text but no blank line, so these requests do not
        // become complete.
        const std::string request = "GET /api/libraries/resolve?path=/ HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // One byte goes out on each connection every half second. The text has 61 bytes, so one
        // pass takes about half a minute, longer than the client's read timeout.
        for (size_t at = 0; !stop; at = (at + 1) % request.size()) {
            // The server may already have closed some of these connections. One flag keeps a write
            // to them from raising SIGPIPE and ending the test process, and the other keeps a full
            // buffer from blocking the loop.
            for (int fd : slow)
                ::send(fd, &request[at], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    // Answered within the client's generous bounds: not starved.
    for (int i = 0; i < 3; ++i) {
        auto res = client().Get("/api/libraries/resolve?path=/");
        ASSERT_TRUE(res) << "request " << i << " got no answer";
        EXPECT_EQ(res->status, 200);
    }
    // The thread must have ended before the descriptors are closed. Otherwise it could write to a
    // number that has meanwhile been given to another file or socket.
    stop = true;
    dribble.join();
    for (int fd : idle)
        ::close(fd);
    for (int fd : slow)
        ::close(fd);
}

TEST_F(HttpApiTest, ClientsDribblingTheirBodiesGiveWayToARequest)
{
    // A request time long enough that every dribbling client is still inside it when the real
    // request comes: only being displaced can make room.
    qe::ApiServer::instance().stop();
    // The limits are replaced between stop and start, so the new server runs with them from its
    // first connection.
    qe::ApiServer::Limits limits;
    // Two minutes is far longer than the client's read timeout of 20 seconds. A request that is
    // answered in time therefore cannot owe its place to a dribbling client that ran out of time.
    limits.requestTimeout = std::chrono::seconds(120);
    qe::ApiServer::instance().setLimits(limits);
    // Port 0 lets the system choose. `port` has to be updated before the heads are built, because
    // their Host header must name it.
    port = qe::ApiServer::instance().start(0);

    // Complete heads announcing a body, from several loopback addresses, more than the server
    // has room for in total.
    const std::string head = "POST /api/security/unlock HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                             "\r\nContent-Type: application/json\r\nContent-Length: 60000\r\n\r\n{";
    // Each head is complete and announces 60000 bytes, of which just the opening brace is sent.
    // The thread below adds a blank every 300 milliseconds, so the body stays unfinished for the
    // length of the test.
    std::vector<int> slow;
    // Four source addresses with 30 connections each make up to 120. Spreading them shows that the
    // server makes room by its total and not just by a limit for one address.
    for (const char *from : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"})
        for (int i = 0; i < 30; ++i)
            if (int fd = connectTo(port, from); fd >= 0) {
                ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
                slow.push_back(fd);
            }
    // The test means something only when more connections were opened than the server keeps at
    // once, so it stops here if too many failed.
    ASSERT_GT(slow.size(), limits.maxConnections);
    std::atomic<bool> stop{false};
    // Counts passes over the connections. The main thread waits for three of them, for at most ten
    // seconds, so the real requests come after the server has had time to read the heads.
    std::atomic<int> rounds{0};
    std::thread dribble([&] {
        while (!stop) {
            for (int fd : slow)
                ::send(fd, " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // The server has had the heads long enough to take them in.
    for (int i = 0; i < 100 && rounds < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    for (int i = 0; i < 3; ++i) {
        auto res = client().Get("/api/libraries/resolve?path=/");
        ASSERT_TRUE(res) << "request " << i << " got no answer";
        EXPECT_EQ(res->status, 200) << "request " << i;
    }
    stop = true;
    dribble.join();
    for (int fd : slow)
        ::close(fd);
}

TEST_F(HttpApiTest, IdleConnectionsDoNotTakeTheEnginesFileDescriptors)
{
    // This process may open only a few hundred more files than it has open now, far fewer than
    // the connections a local program opens below.
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    // Taken with the server already running, so the server's own sockets are part of the starting
    // point and not of the growth.
    const size_t before = openDescriptors();
    rlimit tight = old;
    // Only the soft limit is lowered. With the hard limit untouched, the process may raise the
    // soft one again at the end, and so may the child. The minimum covers a system whose limit is
    // already lower.
    tight.rlim_cur = std::min<rlim_t>(old.rlim_cur, before + 300);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    // The child writes one byte into this pipe once it has made its connections, so the parent
    // measures at the right moment without guessing a delay.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The connections are opened in another process so that their client ends do not count against
    // this one. What grows in this process's table is then what the server holds.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here on: the child of a threaded process.
        rlimit wide = old;
        ::setrlimit(RLIMIT_NOFILE, &wide);
        ::close(ready[0]);
        // The child restored the wider limit first, because the lowered one, inherited through the
        // fork, would end this loop early. The results are ignored: a refused connection is fine
        // here.
        for (int i = 0; i < 1000; ++i)
            connectTo(port);
        const char one = 1;
        (void)!::write(ready[1], &one, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char got = 0;
    // The parent has closed its own writing end. If the child dies early, the read reports the end
    // of the pipe and the test fails, where it would otherwise wait for good.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);

    // Everything is measured while the child still holds its connections, but checked only after
    // it has been killed and the limit restored. A failed assertion in between would leave the
    // child running and the limit low for later tests.
    const size_t during = openDescriptors();
    auto res = client().Get("/api/libraries/resolve?path=/");
    // An import opens files of its own, so its success shows that the idle connections left the
    // engine enough descriptors to work with.
    writeJpeg(src / "late.jpg", 40, 30, {1, 2, 3}, {4, 5, 6});
    const auto imported = call("importAssets", std::vector<std::string>{(src / "late.jpg").string()}, std::optional<std::string>(),
                               std::optional<std::string>(), qe::ImportMode::managed, true);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::setrlimit(RLIMIT_NOFILE, &old);

    const qe::ApiServer::Limits limits;
    // Growth may reach the server's connection limit plus 48 for whatever else is open at that
    // moment. A server that kept one descriptor per idle client would go past this.
    EXPECT_LE(during, before + limits.maxConnections + 48) << "the server holds a descriptor per idle connection";
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(imported.action, 0) << imported.errorText();
}

// Local programs that ask what anyone may ask, or many at once: a library another process holds
// locked is answered "busy" at once, so any number of such askers leave the application's own
// requests every answer; a burst of the application's own requests is answered whole; and a
// request a browser marks as another site's is refused on every route.
TEST_F(HttpApiTest, HostileLocalClients)
{
    // A library another process holds locked, as a restore's copy does.
    const fs::path lockedFolder = lib.dir / "Locked.quonta";
    // The returned handle is dropped at once, so the connection opened below is the one that holds
    // this library.
    qe::Library::create(lockedFolder);
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open((lockedFolder / qe::Library::kDatabaseFile).c_str(), &holder), SQLITE_OK);
    // The exclusive transaction takes the lock and is not committed, so the lock stays until the
    // connection is closed further down. Reading `meta` also makes sure that the file really is a
    // library database.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM meta;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const std::string own = "/api/assets/" + photo.id;

    // The same check runs with fewer and with more clients, since a library that is locked must
    // not tie up the server in either case.
    for (const int askers : {50, 80}) {
        SCOPED_TRACE(std::to_string(askers) + " resolve clients on a locked library");
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0}, unexpected{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < askers; ++i)
            threads.emplace_back([&] {
                while (!stop) {
                    auto res = client().Get("/api/libraries/resolve", httplib::Params{{"path", lockedFolder.string()}}, httplib::Headers{});
                    // A missing answer is tolerated for the askers, because the server may turn
                    // some away under load. Such a try is not counted, and the loop asks again
                    // until it is told to stop.
                    if (!res)
                        continue;
                    ++answered;
                    // An answer that does arrive has to say busy. Any other status is counted here
                    // and reported after the threads are joined.
                    if (res->status != 503)
                        ++unexpected;
                }
            });
        // Every asker is under way before the application asks.
        for (int i = 0; i < 600 && answered < askers; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Counts the scoped requests that succeed while the askers keep going. All 15 must, so the
        // application's own requests are not merely favoured but lose nothing.
        int ownAnswers = 0;
        for (int i = 0; i < 15; ++i) {
            auto res = client().Get(own, scoped());
            ownAnswers += res && res->status == 200;
        }
        // The threads are joined before the counters are compared, so that no late answer changes
        // them in between.
        stop = true;
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(ownAnswers, 15);
        EXPECT_GE(answered, askers);
        EXPECT_EQ(unexpected, 0) << "a locked library answers busy";
    }
    {
        auto res = client().Get("/api/libraries/resolve", httplib::Params{{"path", lockedFolder.string()}}, httplib::Headers{});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 503);
        EXPECT_EQ(json::parse(res->body).value("error", ""), "library_busy");
        // The connection is closed with a busy answer, so an asker does not keep its place on the
        // server between tries.
        EXPECT_EQ(res->get_header_value("Connection"), "close");
    }
    // Closing the connection ends its open transaction and with it the lock.
    sqlite3_close(holder);

    {
        SCOPED_TRACE("200 simultaneous normal clients");
        constexpr int kClients = 200;
        // `ready` and `go` form a starting line. Each thread builds its client and then waits, so
        // the requests go out close together and not spread over the time it takes to start 200
        // threads.
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::future<int>> answers;
        for (int i = 0; i < kClients; ++i)
            answers.push_back(std::async(std::launch::async, [&] {
                auto c = client();
                ++ready;
                while (!go)
                    std::this_thread::yield();
                auto res = c.Get(own, scoped());
                return res ? res->status : -1;
            }));
        for (int i = 0; i < 600 && ready < kClients; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Set even if some thread was not ready within six seconds. The waiting threads would
        // otherwise spin on, and `get()` below would not return.
        go = true;
        int ok = 0;
        for (auto &a : answers)
            ok += a.get() == 200;
        EXPECT_EQ(ok, kClients) << "a burst is queued, not dropped";
    }

    {
        SCOPED_TRACE("cross-site requests");
        const std::string ours = "http://127.0.0.1:" + std::to_string(port);
        // Takes the first set by value and adds to it, so the headers in the route table stay as
        // they are for the next row.
        auto with = [&](httplib::Headers h, const httplib::Headers &extra) {
            h.insert(extra.begin(), extra.end());
            return h;
        };
        struct Case {
            const char *what;
            httplib::Headers marks;
            // The status a marked request must get, or 0 when the marks are harmless and the route
            // should answer its usual 200.
            int status;
        };
        const Case cases[] = {
            {"marked cross-site", {{"Sec-Fetch-Site", "cross-site"}}, 403},
            {"another site's origin", {{"Origin", "https://evil.example"}}, 403},
            {"an opaque origin", {{"Origin", "null"}}, 403},
            {"marked same-origin", {{"Sec-Fetch-Site", "same-origin"}, {"Origin", ours}}, 0},
            {"no marks", {}, 0},
        };
        // The first route needs no session and the others do, so the table shows that the check on
        // the browser's marks applies to both kinds.
        const std::vector<std::pair<std::string, httplib::Headers>> routes = {
            {"/api/libraries/resolve?path=" + lib.path, {}},
            {own, scoped()},
            {own + "/file", scoped()},
            {own + "/preview?size=small", scoped()},
            {own + "/relationships/outgoing", scoped()},
        };
        for (const auto &cs : cases)
            for (const auto &[path, headers] : routes) {
                SCOPED_TRACE(std::string(cs.what) + " " + path);
                auto res = client().Get(path, with(headers, cs.marks));
                ASSERT_TRUE(res);
                if (cs.status)
                    EXPECT_EQ(res->status, cs.status);
                else
                    EXPECT_EQ(res->status, 200);
            }
        // A wrong password is answered 403 as well, so the status alone would not show which check
        // refused. The error "cross_site" does, and it also shows that the request was turned away
        // before the folder and password were tried.
        auto post = client().Post("/api/security/unlock", with(scoped(), {{"Sec-Fetch-Site", "cross-site"}}),
                                  R"({"folder_id":"x","password":"y"})", "application/json");
        ASSERT_TRUE(post);
        EXPECT_EQ(post->status, 403);
        EXPECT_EQ(json::parse(post->body).value("error", ""), "cross_site");
    }
}

TEST_F(HttpApiTest, UnlockAndLockShareTheFolderStateAndAreRateLimited)
{
    // The order is deliberate: password, folder and import first, protection last. Once the folder
    // is protected it counts as locked, as the 404 for its picture shows.
    qe::setMasterPassword(*lib.lib, "correct horse");
    const qe::Folder folder = qe::createFolder(*lib.lib, "Private", std::nullopt);
    writeJpeg(src / "secret.jpg", 64, 64, {1, 1, 1}, {2, 2, 2});
    const auto secret = result<std::vector<qe::Asset>>(
        call("importAssets", std::vector<std::string>{(src / "secret.jpg").string()}, std::optional<std::string>(folder.id),
             std::optional<std::string>(), qe::ImportMode::managed, true))[0];
    qe::setFolderProtection(*lib.lib, folder.id, "ui_only");
    auto c = client();
    const std::string secretPreview = "/api/assets/" + secret.id + "/preview?size=small";
    // While its folder is locked, the asset is absent to the API as to every engine call.
    EXPECT_EQ(c.Get(secretPreview, scoped())->status, 404);

    // Sends a JSON body with a charset after the content type, which the server must accept.
    // Parsing without exceptions turns an unreadable body into a discarded value, so the checks
    // fail with a message and the test does not abort.
    auto post = [&](const std::string &action, const json &body, const httplib::Headers &headers) {
        auto res = c.Post("/api/security/" + action, headers, body.dump(), "application/json; charset=utf-8");
        EXPECT_TRUE(res);
        return std::make_pair(res->status, res->body.empty() ? json() : json::parse(res->body, nullptr, false));
    };
    auto [wrongStatus, wrongBody] = post("unlock", {{"folder_id", folder.id}, {"password", "wrong"}}, scoped());
    EXPECT_EQ(wrongStatus, 403);
    // The default is true, so an answer without a "success" key fails here too and not just one
    // that claims success.
    EXPECT_NE(wrongBody.value("success", true), true);
    // Folder sessions are shared by the server and the engine calls. Asking them directly shows
    // the real state and not just what the answer said.
    EXPECT_FALSE(qe::FolderSessions::instance().isUnlocked(folder.id));
    // The password is right, but the session header is missing. The credentials of the request are
    // checked apart from the password, and the folder must stay locked.
    EXPECT_EQ(post("unlock", {{"folder_id", folder.id}, {"password", "correct horse"}}, {{"x-quonta-library-id", lib.lib->id()}}).first, 401);
    EXPECT_EQ(c.Post("/api/security/unlock", scoped(), "not json", "application/json")->status, 400);

    auto [okStatus, okBody] = post("unlock", {{"folder_id", folder.id}, {"password", "correct horse"}}, scoped());
    EXPECT_EQ(okStatus, 200);
    EXPECT_EQ(okBody, json({{"success", true}}));
    EXPECT_TRUE(qe::FolderSessions::instance().isUnlocked(folder.id));
    // The same address that gave 404 now gives the preview, and 404 again after the lock. The lock
    // state is therefore looked at on each request and not remembered from an earlier one.
    EXPECT_EQ(c.Get(secretPreview, scoped())->status, 200);

    auto [lockStatus, lockBody] = post("lock", {{"folder_id", folder.id}}, scoped());
    EXPECT_EQ(lockStatus, 200);
    EXPECT_EQ(lockBody, json({{"success", true}}));
    EXPECT_FALSE(qe::FolderSessions::instance().isUnlocked(folder.id));
    EXPECT_EQ(c.Get(secretPreview, scoped())->status, 404);

    // A folder without protection is not "unlocked" by any password.
    const qe::Folder open = qe::createFolder(*lib.lib, "Open", std::nullopt);
    // The password is the right master password, yet there is nothing to unlock. Answering 200
    // would let a caller believe that the folder had been protected.
    EXPECT_EQ(post("unlock", {{"folder_id", open.id}, {"password", "correct horse"}}, scoped()).first, 403);

    // Repeated failures shut the door for a while, even for the right password.
    for (int i = 0; i < 5; ++i)
        post("unlock", {{"folder_id", folder.id}, {"password", "guess" + std::to_string(i)}}, scoped());
    // After five wrong guesses in a row the right password is refused as well, with 429 and not
    // 403. The results inside the loop are not checked, because the limit may already be reached
    // during it.
    EXPECT_EQ(post("unlock", {{"folder_id", folder.id}, {"password", "correct horse"}}, scoped()).first, 429);
    EXPECT_FALSE(qe::FolderSessions::instance().isUnlocked(folder.id));
}

TEST_F(HttpApiTest, DesktopSessionsAreStablePerLibraryAndUnguessable)
{
    EXPECT_EQ(result<std::string>(call("desktopLibrarySession", lib.lib->id())), token);
    // Blanks around the id are trimmed before the lookup, so this names the same library and must
    // give the same session.
    EXPECT_EQ(result<std::string>(call("desktopLibrarySession", "  " + lib.lib->id() + " ")), token);
    // Creating and loading another library in between does not disturb the first one's session,
    // and the two sessions differ.
    const auto other = result<std::string>(call("desktopLibrarySession", otherKnownLibrary()));
    EXPECT_NE(other, token);
    EXPECT_GE(token.size(), 32u);
    // No token for a library that is neither open nor known.
    for (const std::string id : {"  ", "x", "00000000-0000-4000-8000-000000000000"}) {
        SCOPED_TRACE(id);
        const auto reply = call("desktopLibrarySession", id);
        // In the replies used here an action of 0 means success and 1 means that the call failed
        // and carries an error text.
        EXPECT_EQ(reply.action, 1);
        // A blank id must fail too, but its wording is left open, since it is no id that could be
        // looked up.
        if (id != "  ")
            EXPECT_NE(reply.errorText().find("Unknown library"), std::string::npos) << reply.errorText();
    }
}

TEST_F(HttpApiTest, ImportEventsReachTheEventStreamWithTheLibraryId)
{
    const int64_t events = harness::openPort();
    // The stream has to be registered before the import below, so that the import's event has a
    // stream to go to.
    ASSERT_EQ(call("registerEventStream", std::to_string(events)).action, 0);
    writeJpeg(src / "new.jpg", 32, 32, {5, 5, 5}, {9, 9, 9});
    const auto added = result<std::vector<qe::Asset>>(
        call("importAssets", std::vector<std::string>{(src / "new.jpg").string()}, std::optional<std::string>(),
             std::optional<std::string>(), qe::ImportMode::managed, true));
    const auto all = harness::eventsOn(events);
    // Exactly one event is expected, naming the library, the new asset and the path the file was
    // imported from, not the place of its managed copy.
    const std::vector<qe::EngineEvent_AssetImported> expected{{lib.lib->id(), added[0].id, (src / "new.jpg").string()}};
    EXPECT_EQ(harness::eventsOf<qe::EngineEvent_AssetImported>(all), expected);
    // Progress of an import stays on that import's own stream.
    EXPECT_TRUE(harness::eventsOf<qe::EngineEvent_ImportProgress>(all).empty());
    EXPECT_TRUE(harness::eventsOf<qe::EngineEvent_DuplicateDetected>(all).empty());
}

} // namespace

// The relationship routes: each direction in its order with the far end's record, the same 404
// as every route for what is not there, 403 for an asset of a locked folder, far ends in a
// locked folder left out, and links going with either end.
TEST_F(HttpApiTest, RelationshipRoutesListBothDirectionsForTheLibrary)
{
    // This test and those after it stand outside the unnamed namespace but still use the fixture
    // and helpers from it, which is allowed within the same source file.
    writeJpeg(src / "derived.jpg", 40, 40, {200, 10, 10}, {10, 200, 10});
    writeJpeg(src / "hidden.jpg", 40, 40, {5, 5, 5}, {250, 250, 250});
    const qe::Folder folder = qe::createFolder(*lib.lib, "Private", std::nullopt);
    auto importOne = [&](const std::string &name, std::optional<std::string> folderId) {
        return result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / name).string()}, folderId,
                                                   std::optional<std::string>(), qe::ImportMode::managed, true))[0];
    };
    const qe::Asset derived = importOne("derived.jpg", std::nullopt);
    // Imported while the folder is still open. The protection set further down is what hides it.
    const qe::Asset hidden = importOne("hidden.jpg", folder.id);
    // This link is made first but has sort order 2, and the next has 1. The expected list has them
    // the other way round, so the route must go by sort order and not by time of creation.
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = derived.id, .relationshipType = "child", .role = "archive", .sortOrder = 2});
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = sound.id, .relationshipType = "related", .sortOrder = 1});
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = hidden.id, .relationshipType = "child"});
    // The one link that points at the photo, so the incoming list has an entry that differs in
    // type from the outgoing ones.
    qe::addRelationship(*lib.lib, {.sourceAssetId = sound.id, .targetAssetId = photo.id, .relationshipType = "derivation"});
    qe::setMasterPassword(*lib.lib, "correct horse");
    qe::setFolderProtection(*lib.lib, folder.id, "ui_only");

    auto c = client();
    auto list = [&](const std::string &id, const std::string &direction) {
        auto res = c.Get("/api/assets/" + id + "/relationships/" + direction, scoped());
        EXPECT_TRUE(res);
        return std::make_pair(res->status, json::parse(res->body, nullptr, false));
    };
    auto [outStatus, outgoing] = list(photo.id, "outgoing");
    ASSERT_EQ(outStatus, 200);
    // Three links leave the photo. The one whose target sits in the protected folder is dropped
    // without a hint, so two remain.
    ASSERT_EQ(outgoing.size(), 2u); // the locked far end is left out
    EXPECT_EQ(outgoing[0]["relationship"]["relationship_type"], "related");
    EXPECT_EQ(outgoing[0]["asset"]["id"], sound.id);
    EXPECT_EQ(outgoing[1]["relationship"]["role"], "archive");
    EXPECT_EQ(outgoing[1]["relationship"]["source_asset_id"], photo.id);
    EXPECT_EQ(outgoing[1]["relationship"]["target_asset_id"], derived.id);
    EXPECT_EQ(outgoing[1]["asset"]["filename"], "derived.jpg");
    EXPECT_EQ(outgoing[1]["asset"]["mime_type"], "image/jpeg");
    EXPECT_TRUE(outgoing[1]["asset"]["is_managed"].get<bool>());
    auto [inStatus, incoming] = list(photo.id, "incoming");
    ASSERT_EQ(inStatus, 200);
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_EQ(incoming[0]["relationship"]["relationship_type"], "derivation");
    // The link was made without a role, which is answered as JSON null and not as an empty text or
    // a missing key.
    EXPECT_TRUE(incoming[0]["relationship"]["role"].is_null());

    EXPECT_EQ(list("no-such-asset", "incoming").first, 404);
    // Asking about a locked asset itself gives 403, whereas a locked asset at the far end of
    // someone else's link is simply not listed.
    EXPECT_EQ(list(hidden.id, "incoming").first, 403);
    EXPECT_EQ(c.Get("/api/assets/" + photo.id + "/relationships/sideways", scoped())->status, 404);
    EXPECT_EQ(c.Post("/api/assets/" + photo.id + "/relationships/incoming", scoped(), "", "application/json")->status, 404);
    EXPECT_EQ(c.Get("/api/assets/" + photo.id + "/relationships/incoming")->status, 401);

    // A link goes with either end.
    call("permanentlyDeleteAssets", std::vector<std::string>{derived.id});
    EXPECT_EQ(list(photo.id, "outgoing").second.size(), 1u);
    // The sound is the target of one link and the source of another. Deleting it therefore empties
    // both of the photo's lists, as the next two lines check.
    call("permanentlyDeleteAssets", std::vector<std::string>{sound.id});
    EXPECT_EQ(list(photo.id, "outgoing").second.size(), 0u);
    EXPECT_EQ(list(photo.id, "incoming").second.size(), 0u);
}

// An asset's record, its child links (what the web-link viewer reads as captures) and the
// model the 3D viewer loads: each 404 for an unknown id and 403 inside a locked folder; far ends
// in the Trash or a locked folder left out.
TEST_F(HttpApiTest, AssetChildrenAndModelRoutes)
{
    const qe::Folder folder = qe::createFolder(*lib.lib, "Private", std::nullopt);
    for (const char *name : {"shot.jpg", "page.jpg", "gone.jpg", "hidden.jpg"})
        writeJpeg(src / name, 40, 40, {200, 10, 10}, {10, 200, 10});
    // The mode is a parameter because the glTF files below must stay where they are: they name
    // their buffer by a path relative to their own folder.
    auto importOne = [&](const fs::path &file, std::optional<std::string> folderId, qe::ImportMode mode = qe::ImportMode::managed) {
        return result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{file.string()}, folderId,
                                                   std::optional<std::string>(), mode, true))[0];
    };
    const qe::Asset shot = importOne(src / "shot.jpg", std::nullopt);
    const qe::Asset page = importOne(src / "page.jpg", std::nullopt);
    const qe::Asset gone = importOne(src / "gone.jpg", std::nullopt);
    const qe::Asset hidden = importOne(src / "hidden.jpg", folder.id);
    // Created before the link to `page` but with the higher sort order, 3 against 1, so the
    // children must come back in the opposite order of creation.
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = shot.id, .relationshipType = "child",
                                   .role = "url_full_page_screenshot", .isPrimary = true, .sortOrder = 3});
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = page.id, .relationshipType = "child",
                                   .role = "url_html_archive", .sortOrder = 1});
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = sound.id, .relationshipType = "related"});
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = gone.id, .relationshipType = "child"});
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = hidden.id, .relationshipType = "child"});
    // Trashed after the link was made, so the link row points at an asset that the listing has to
    // leave out.
    call("moveAssetsToTrash", std::vector<std::string>{gone.id});
    qe::setMasterPassword(*lib.lib, "correct horse");
    qe::setFolderProtection(*lib.lib, folder.id, "ui_only");

    auto c = client();
    auto res = c.Get("/api/assets/" + photo.id, scoped());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const json record = json::parse(res->body);
    EXPECT_EQ(record["id"], photo.id);
    EXPECT_EQ(record["filename"], "photo.jpg");
    EXPECT_EQ(record["mime_type"], "image/jpeg");
    EXPECT_TRUE(record["deleted_at"].is_null());

    res = c.Get("/api/assets/" + photo.id + "/children", scoped());
    ASSERT_EQ(res->status, 200);
    const json children = json::parse(res->body);
    // Five links leave the photo. One has another type, one ends in the Trash and one in the
    // locked folder, which leaves two children.
    ASSERT_EQ(children.size(), 2u); // not the related link, the trashed or the locked far end
    EXPECT_EQ(children[0]["asset"]["id"], page.id);
    EXPECT_EQ(children[0]["relationship"]["role"], "url_html_archive");
    EXPECT_EQ(children[0]["relationship"]["sort_order"], 1);
    EXPECT_EQ(children[1]["asset"]["id"], shot.id);
    EXPECT_TRUE(children[1]["relationship"]["is_primary"].get<bool>());
    EXPECT_EQ(children[1]["relationship"]["relationship_type"], "child");
    EXPECT_EQ(children[1]["relationship"]["source_asset_id"], photo.id);

    // The empty entry is the asset's own record. Running the same four checks over each route
    // shows that none of them skips the test for existence, lock, session or method.
    for (const std::string route : {"", "/children", "/preview-model"}) {
        EXPECT_EQ(c.Get("/api/assets/no-such-asset" + route, scoped())->status, 404) << route;
        EXPECT_EQ(c.Get("/api/assets/" + hidden.id + route, scoped())->status, 403) << route;
        EXPECT_EQ(c.Get("/api/assets/" + photo.id + route)->status, 401) << route;
        EXPECT_EQ(c.Post("/api/assets/" + photo.id + route, scoped(), "", "application/json")->status, 404) << route;
    }

    // An OBJ becomes binary glTF, kept once under cache/models.
    {
        // The inner block closes the stream before the import reads the file. Without it the text
        // could still be in the stream's buffer.
        std::ofstream obj(src / "triangle.obj");
        obj << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    }
    const qe::Asset triangle = importOne(src / "triangle.obj", std::nullopt);
    res = c.Get("/api/assets/" + triangle.id + "/preview-model", scoped());
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "model/gltf-binary");
    EXPECT_EQ(res->body.substr(0, 4), "glTF");
    // There must be exactly one cached model, and its bytes must be those just answered. The next
    // request then has to give the same body.
    size_t kept = 0;
    for (const auto &e : fs::directory_iterator(lib.lib->folder() / "cache" / "models")) {
        ++kept;
        EXPECT_EQ(e.path().extension(), ".glb");
        EXPECT_EQ(readAll(e.path()), res->body);
    }
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(c.Get("/api/assets/" + triangle.id + "/preview-model", scoped())->body, res->body);

    // A glTF reads its buffer from its own folder, never from outside it.
    const std::string triangleBuffer = [] {
        // Three corners with three 4-byte floats each, 36 bytes in all. The length, the count of 3
        // and the smallest and largest values in the glTF below must agree with this buffer.
        std::string b;
        for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
            b.append(reinterpret_cast<const char *>(&f), sizeof f);
        return b;
    }();
    // Builds the smallest scene that draws the triangle, with the buffer's address as the one
    // thing that varies. The extra level of braces around the entries makes each an array holding
    // one object, as glTF wants for its lists.
    auto gltf = [](const std::string &uri) {
        return json{{"asset", {{"version", "2.0"}}},
                    {"scene", 0},
                    {"scenes", {{{"nodes", {0}}}}},
                    {"nodes", {{{"mesh", 0}}}},
                    {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}}}}}}},
                    {"buffers", {{{"uri", uri}, {"byteLength", 36}}}},
                    {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}}}},
                    {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
                                    {"min", {0, 0, 0}}, {"max", {1, 1, 0}}}}}}
            .dump();
    };
    fs::create_directories(src / "models");
    // The outside buffer is valid and identical to the inside one. If the second model is refused,
    // it is for the place of its buffer and not for its content.
    writeFile(src / "outside.bin", triangleBuffer);
    writeFile(src / "models" / "inside.bin", triangleBuffer);
    writeFile(src / "models" / "inside.gltf", gltf("inside.bin"));
    writeFile(src / "models" / "escape.gltf", gltf("../outside.bin"));
    // Referenced mode leaves the file in place, so "inside.bin" is found next to it and
    // "../outside.bin" leads to a file that really exists.
    const qe::Asset inside = importOne(src / "models" / "inside.gltf", std::nullopt, qe::ImportMode::referenced);
    const qe::Asset escape = importOne(src / "models" / "escape.gltf", std::nullopt, qe::ImportMode::referenced);
    res = c.Get("/api/assets/" + inside.id + "/preview-model", scoped());
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->body.substr(0, 4), "glTF");
    res = c.Get("/api/assets/" + escape.id + "/preview-model", scoped());
    EXPECT_EQ(res->status, 415);
    EXPECT_TRUE(json::parse(res->body)["message"].is_string());
    // A refused model must not leave a file in the cache, or a later request could find it there
    // and serve it.
    EXPECT_FALSE(fs::exists(qe::modelPreviewPath(lib.lib->folder(), escape.id, escape.fileHash)));

    // A ".glb" goes as it is.
    writeFile(src / "copy.glb", readAll(qe::modelPreviewPath(lib.lib->folder(), triangle.id, triangle.fileHash)));
    // The copy of the converted triangle is a valid binary glTF. Comparing the answer with the
    // source file shows that such a file is passed on without conversion.
    const qe::Asset glb = importOne(src / "copy.glb", std::nullopt);
    EXPECT_EQ(c.Get("/api/assets/" + glb.id + "/preview-model", scoped())->body, readAll(src / "copy.glb"));
}

// The library's automation rules come back whole and in their stored order; none is [].
TEST_F(HttpApiTest, AutomationRulesAreReadInStoredOrder)
{
    EXPECT_TRUE(result<std::vector<qe::AutomationRule>>(call("getAutomationRules")).empty());
    qe::AutomationRule first, second;
    // The ids run against the order of storing, "r1" before "r0". A listing sorted by id would
    // therefore fail the comparison below.
    first.id = "r1";
    first.name = "Hide notes";
    first.isEnabled = true;
    first.triggers = {qe::AutomationConfiguredTrigger{.id = "t", .trigger = qe::RuleTrigger::onView}};
    first.condition.rules = {qe::SmartFolderRule{.field = qe::FieldType::rating, .operator_ = qe::Operator::gte, .value = "3"}};
    first.actions = {qe::RuleAction(qe::RuleAction_HideField{"notes"})};
    second.id = "r0";
    second.name = "Show prompt";
    second.actions = {qe::RuleAction(qe::RuleAction_ShowField{"ai_prompt"})};
    qe::storeAutomationRule(*lib.lib, first);
    qe::storeAutomationRule(*lib.lib, second);
    first.name = "Hide notes again";
    // Storing under an id that exists replaces the rule. If it were removed and added again, it
    // would move behind the second rule and the order check would fail.
    qe::storeAutomationRule(*lib.lib, first); // replaced in its place
    const auto rules = result<std::vector<qe::AutomationRule>>(call("getAutomationRules"));
    ASSERT_EQ(rules.size(), 2u);
    // Whole rules are compared, so triggers, conditions and actions must all survive being stored
    // and read back.
    EXPECT_EQ(rules[0], first);
    EXPECT_EQ(rules[1], second);
}

// Suggestions: closest first with their reasons, bounded by the limit; the asset itself, trashed
// assets and assets of locked folders never come back; the same checks as the other routes.
TEST_F(HttpApiTest, RelatedAssetsComeWithTheirReasons)
{
    // The twin, the binned and the hidden picture have the same size and colours as photo.jpg. The
    // last two would thus be strong suggestions and are missing from the answer only if the Trash
    // and the lock are respected.
    writeJpeg(src / "trip_twin.jpg", 500, 250, {10, 160, 10}, {10, 10, 160});
    // Shares just the word "trip" and the file type with the twin. Its colours are different,
    // which makes it the weak suggestion that must come second.
    writeJpeg(src / "trip_notes.jpg", 60, 60, {240, 240, 20}, {250, 120, 200});
    writeJpeg(src / "binned.jpg", 500, 250, {10, 160, 10}, {10, 10, 160});
    writeJpeg(src / "hidden.jpg", 500, 250, {10, 160, 10}, {10, 10, 160});
    const qe::Folder album = qe::createFolder(*lib.lib, "Album", std::nullopt);
    const qe::Folder vault = qe::createFolder(*lib.lib, "Vault", std::nullopt);
    auto importOne = [&](const std::string &name, std::optional<std::string> folderId) {
        return result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / name).string()}, folderId,
                                                   std::optional<std::string>(), qe::ImportMode::managed, true))[0];
    };
    const qe::Asset twin = importOne("trip_twin.jpg", album.id);
    const qe::Asset notes = importOne("trip_notes.jpg", std::nullopt);
    const qe::Asset binned = importOne("binned.jpg", album.id);
    const qe::Asset hidden = importOne("hidden.jpg", vault.id);
    call("addAssetsToFolder", std::vector<std::string>{photo.id}, album.id);
    qe::Tag trip;
    trip.name = "Trip";
    const std::string tripId = qe::createTag(*lib.lib, trip, {}, {});
    // The tag is put on the trashed and the locked picture too, which gives the filter more to
    // hold back than similar colours.
    qe::assignTag(*lib.lib, {photo.id, twin.id, binned.id, hidden.id}, tripId, "Places");
    call("moveAssetsToTrash", std::vector<std::string>{binned.id});
    qe::setMasterPassword(*lib.lib, "correct horse");
    qe::setFolderProtection(*lib.lib, vault.id, "ui_only");

    auto c = client();
    auto related = [&](const std::string &id, const std::string &query) {
        auto res = c.Get("/api/assets/" + id + "/related" + query, scoped());
        EXPECT_TRUE(res);
        return std::make_pair(res->status, json::parse(res->body, nullptr, false));
    };
    auto [status, list] = related(twin.id, "?limit=50");
    ASSERT_EQ(status, 200);
    // The photo and the notes are left: not the twin itself, the trashed picture or the locked
    // one.
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["asset"]["id"], photo.id);
    EXPECT_EQ(list[0]["asset"]["filename"], "photo.jpg");
    // The comparison covers the order of the reasons as well as their presence, so a caller can
    // rely on a fixed order.
    EXPECT_EQ(list[0]["signals"], json({"shared_tags", "shared_folders", "shared_colors", "same_mime_type"}));
    EXPECT_EQ(list[0]["match_percent"].get<double>(), 100.0);
    EXPECT_GT(list[0]["color_score"].get<double>(), 0.8);
    EXPECT_EQ(list[1]["asset"]["id"], notes.id);
    EXPECT_EQ(list[1]["signals"], json({"same_mime_type", "name_overlap"}));
    EXPECT_LT(list[1]["score"].get<double>(), list[0]["score"].get<double>());
    EXPECT_LT(list[1]["match_percent"].get<double>(), 50.0);

    // Two suggestions exist, so a limit of 1 shows the cut, while no limit at all must still give
    // both.
    EXPECT_EQ(related(twin.id, "?limit=1").second.size(), 1u);
    EXPECT_EQ(related(twin.id, "").second.size(), 2u);
    // The limit must be a whole positive number from start to end: "5x" is refused and not read as
    // 5.
    for (const char *bad : {"?limit=0", "?limit=-3", "?limit=ten", "?limit=5x"})
        EXPECT_EQ(related(twin.id, bad).first, 400) << bad;
    EXPECT_EQ(related("no-such-asset", "").first, 404);
    EXPECT_EQ(related(hidden.id, "").first, 403);
    EXPECT_EQ(c.Get("/api/assets/" + twin.id + "/related")->status, 401);
    EXPECT_EQ(c.Post("/api/assets/" + twin.id + "/related", scoped(), "", "application/json")->status, 404);
}

// A site shared through the assets' links is a reason of its own, whatever the address's
// scheme, case, "www.", user, port, path or query; another host, a changed link or no link
// is none.
TEST_F(HttpApiTest, RelatedAssetsFromOneSite)
{
    // The four names share no word and the tones differ, so that the link is what sets these
    // pictures apart from each other.
    const qe::Asset page = importPicture("kestrel.jpg", std::nullopt, {200, 30, 30});
    const qe::Asset same = importPicture("meadow.jpg", std::nullopt, {30, 200, 30});
    const qe::Asset elsewhere = importPicture("harbour.jpg", std::nullopt, {30, 30, 200});
    const qe::Asset unlinked = importPicture("lantern.jpg", std::nullopt, {120, 120, 120});
    auto setLinks = [&](const qe::Asset &a, const std::string &url) {
        // Links are stored as the text of a JSON array, replaced as a whole by each call. Setting
        // a new address thus also removes the old one.
        const json links = json::array({json{{"label", "Source"}, {"url", url}}});
        EXPECT_EQ(call("updateAssetLinks", a.id, std::optional<std::string>(links.dump())).action, 0);
    };
    setLinks(page, "https://www.Example.com/birds/kestrel?size=large#top");
    setLinks(same, "http://guest@example.com:8080/fields");
    setLinks(elsewhere, "https://example.org/harbour");
    auto c = client();
    auto siteOf = [&](const std::string &id) {
        auto res = c.Get("/api/assets/" + id + "/related?limit=100", scoped());
        EXPECT_TRUE(res && res->status == 200);
        // Maps each suggested asset to whether the shared site is among its reasons. Reading an id
        // that was not suggested gives false, so "no shared site" holds both for an absent asset
        // and for one suggested for other reasons.
        std::map<std::string, bool> out;
        for (const json &r : json::parse(res->body)) {
            const json &signals = r["signals"];
            out[r["asset"]["id"]] = std::find(signals.begin(), signals.end(), "same_domain") != signals.end();
        }
        return out;
    };
    std::map<std::string, bool> related = siteOf(page.id);
    EXPECT_TRUE(related[same.id]);
    EXPECT_FALSE(related[elsewhere.id]);
    EXPECT_FALSE(related[unlinked.id]);
    // The reason has to work in both directions, whichever of the two assets is asked about.
    EXPECT_TRUE(siteOf(same.id)[page.id]);

    setLinks(same, "https://example.net/fields");
    EXPECT_FALSE(siteOf(page.id)[same.id]);
    // Passing no value clears the links, which must take the reason away just as a changed address
    // does.
    EXPECT_EQ(call("updateAssetLinks", same.id, std::optional<std::string>()).action, 0);
    EXPECT_FALSE(siteOf(page.id)[same.id]);
    setLinks(same, "https://EXAMPLE.com");
    // The reason returns with the new link, so it is worked out from the stored links as they are
    // now and not kept from an earlier answer.
    EXPECT_TRUE(siteOf(page.id)[same.id]);
    json signals = json::array();
    auto res = c.Get("/api/assets/" + page.id + "/related?limit=100", scoped());
    for (const json &r : json::parse(res->body))
        if (r["asset"]["id"] == same.id)
            for (const json &signal : r["signals"])
                if (signal != "shared_colors") // the two pictures' palettes are not the point here
                    signals.push_back(signal);
    EXPECT_EQ(signals, json({"same_domain", "same_mime_type"})) << "the reasons keep their order";
}

// Unlinking and the main-grid flag act on a link from the named asset only; a link whose
// target is locked is not there for the caller; the listings leave out far ends in the Trash.
TEST_F(HttpApiTest, RelationshipsAreUnlinkedAndShownInTheGridFromTheirSource)
{
    writeJpeg(src / "child.jpg", 40, 40, {200, 10, 10}, {10, 200, 10});
    writeJpeg(src / "hidden.jpg", 40, 40, {5, 5, 5}, {250, 250, 250});
    writeJpeg(src / "binned.jpg", 40, 40, {5, 90, 5}, {250, 20, 250});
    const qe::Folder vault = qe::createFolder(*lib.lib, "Vault", std::nullopt);
    auto importOne = [&](const std::string &name, std::optional<std::string> folderId) {
        return result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / name).string()}, folderId,
                                                   std::optional<std::string>(), qe::ImportMode::managed, true))[0];
    };
    const qe::Asset child = importOne("child.jpg", std::nullopt);
    const qe::Asset hidden = importOne("hidden.jpg", vault.id);
    const qe::Asset binned = importOne("binned.jpg", std::nullopt);
    // The three kinds of link used below: one between open assets, one whose target is locked and
    // one whose source is. Each id is kept so that the refusals can name a link that really
    // exists.
    const std::string link = qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = child.id, .role = "clip"});
    const std::string locked = qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = hidden.id});
    const std::string fromLocked = qe::addRelationship(*lib.lib, {.sourceAssetId = hidden.id, .targetAssetId = photo.id});
    qe::addRelationship(*lib.lib, {.sourceAssetId = photo.id, .targetAssetId = binned.id});
    call("moveAssetsToTrash", std::vector<std::string>{binned.id});
    qe::setMasterPassword(*lib.lib, "correct horse");
    qe::setFolderProtection(*lib.lib, vault.id, "ui_only");

    auto c = client();
    // Asks the server anew on each call, so a check after a change sees what was stored and not an
    // earlier copy.
    auto outgoing = [&] { return json::parse(c.Get("/api/assets/" + photo.id + "/relationships/outgoing", scoped())->body); };
    ASSERT_EQ(outgoing().size(), 1u); // the locked and the trashed far ends are left out
    EXPECT_FALSE(outgoing()[0]["relationship"]["show_target_in_grid"].get<bool>());

    auto patch = [&](const std::string &source, const std::string &id, const std::string &body) {
        auto res = c.Patch("/api/assets/" + source + "/relationships/" + id, scoped(), body, "application/json");
        EXPECT_TRUE(res);
        return res->status;
    };
    auto remove = [&](const std::string &source, const std::string &id) {
        auto res = c.Delete("/api/assets/" + source + "/relationships/" + id, scoped());
        EXPECT_TRUE(res);
        return res->status;
    };
    EXPECT_EQ(patch(photo.id, link, R"({"show_target_in_grid": true})"), 200);
    EXPECT_TRUE(outgoing()[0]["relationship"]["show_target_in_grid"].get<bool>());
    EXPECT_EQ(patch(photo.id, link, R"({"show_target_in_grid": false})"), 200);
    EXPECT_FALSE(outgoing()[0]["relationship"]["show_target_in_grid"].get<bool>());
    // An empty body, an array, the text "true" in place of the boolean and an unknown key are each
    // refused. The flag must be a real boolean in an object.
    for (const char *bad : {"", "[]", R"({"show_target_in_grid": "true"})", R"({"visible": true})"})
        EXPECT_EQ(patch(photo.id, link, bad), 400) << bad;

    // The link exists and ends at this asset, but it may be removed from its source only, so from
    // here it is answered as missing.
    EXPECT_EQ(remove(child.id, link), 404);          // not a link from that asset
    // A locked target gives 404, as if there were no such link, while a locked source two lines
    // further down gives 403, because there the named asset itself is out of reach.
    EXPECT_EQ(remove(photo.id, locked), 404);        // its target is locked
    EXPECT_EQ(patch(photo.id, locked, R"({"show_target_in_grid": true})"), 404);
    EXPECT_EQ(remove(hidden.id, fromLocked), 403);   // its source is locked
    EXPECT_EQ(remove("no-such-asset", link), 404);
    EXPECT_EQ(c.Delete("/api/assets/" + photo.id + "/relationships/" + link)->status, 401);
    EXPECT_EQ(c.Get("/api/assets/" + photo.id + "/relationships/" + link, scoped())->status, 404);
    // None of the refused attempts above may have removed the link.
    EXPECT_EQ(outgoing().size(), 1u);

    EXPECT_EQ(remove(photo.id, link), 200);
    EXPECT_TRUE(outgoing().empty());
    // Removing it a second time finds nothing, so a repeated request is answered 404 and not 200.
    EXPECT_EQ(remove(photo.id, link), 404);
}

// A link made through the API is stored as sent, once per ends, type and role; its role may
// change later, never its type or ends; every refusal says why in "message".
TEST_F(HttpApiTest, RelationshipsAreCreatedAndGivenAnotherRoleThroughTheApi)
{
    const qe::Folder vault = qe::createFolder(*lib.lib, "Vault", std::nullopt);
    const qe::Asset other = importPicture("other.jpg", std::nullopt, {200, 10, 10});
    const qe::Asset hidden = importPicture("hidden.jpg", vault.id, {5, 5, 5});
    const qe::Asset binned = importPicture("binned.jpg", std::nullopt, {5, 90, 5});
    call("moveAssetsToTrash", std::vector<std::string>{binned.id});
    qe::setMasterPassword(*lib.lib, "correct horse");
    qe::setFolderProtection(*lib.lib, vault.id, "ui_only");

    auto c = client();
    auto body = [](const std::string &target, const std::string &type, const std::string &role, bool primary) {
        return json{{"target_asset_id", target}, {"relationship_type", type}, {"role", role},
                    {"show_target_in_grid", true}, {"is_primary", primary}}
            .dump();
    };
    // The session can be left out for the row that tests its absence. Every other caller gets the
    // scoped headers by default.
    auto post = [&](const std::string &source, const std::string &text, bool withSession = true) {
        auto res = withSession ? c.Post("/api/assets/" + source + "/relationships", scoped(), text, "application/json")
                               : c.Post("/api/assets/" + source + "/relationships", text, "application/json");
        EXPECT_TRUE(res);
        // The body is parsed with exceptions on, so refusals too must be valid JSON or the test
        // fails here.
        return std::pair{res->status, json::parse(res->body)};
    };

    const auto [made, receipt] = post(photo.id, body(other.id, "child", "version", true));
    // Dividing by 100 accepts any 2xx status, so the test does not insist on one particular
    // success code.
    ASSERT_EQ(made / 100, 2) << receipt.dump();
    EXPECT_TRUE(receipt["success"].get<bool>());
    const std::string id = receipt["relationship_id"].get<std::string>();
    ASSERT_FALSE(id.empty());
    const json stored = json::parse(c.Get("/api/assets/" + photo.id + "/relationships/outgoing", scoped())->body)[0]["relationship"];
    EXPECT_EQ(stored["id"], id);
    EXPECT_EQ(stored["target_asset_id"], other.id);
    EXPECT_EQ(stored["relationship_type"], "child");
    EXPECT_EQ(stored["role"], "version");
    EXPECT_TRUE(stored["is_primary"].get<bool>()); // as sent: the engine sets nothing itself
    EXPECT_TRUE(stored["show_target_in_grid"].get<bool>());

    // Four keys: not primary.
    json fourKeys = json::parse(body(other.id, "related", "reference", true));
    // Erasing the key tests its default. The link has another type and role than the first one, so
    // it is not refused as a double.
    fourKeys.erase("is_primary");
    const auto [peer, peerReceipt] = post(photo.id, fourKeys.dump());
    ASSERT_EQ(peer / 100, 2);
    EXPECT_FALSE(json::parse(c.Get("/api/assets/" + photo.id + "/relationships/outgoing", scoped())->body)[1]["relationship"]["is_primary"].get<bool>());

    struct Refused {
        const char *why;
        std::string source;
        std::string text;
        int status;
        bool session = true;
    };
    // "identical row" differs from the stored link in the primary flag and is still a double,
    // because ends, type and role are what count. In the last row the text is inserted at position
    // 1, right behind the opening brace, which gives valid JSON with one key too many.
    const Refused refused[] = {
        {"no session", photo.id, body(sound.id, "related", "reference", false), 401, false},
        {"locked far end", photo.id, body(hidden.id, "child", "clip", false), 404},
        {"locked source", hidden.id, body(photo.id, "child", "clip", false), 403},
        {"trashed end", photo.id, body(binned.id, "child", "clip", false), 409},
        {"same asset", photo.id, body(photo.id, "child", "clip", false), 400},
        {"identical row", photo.id, body(other.id, "child", "version", false), 409},
        {"wrong source", "no-such-asset", body(other.id, "child", "clip", false), 404},
        {"derivation", photo.id, body(sound.id, "derivation", "clip", false), 400},
        {"empty role", photo.id, body(sound.id, "child", "", false), 400},
        {"extra key", photo.id, body(sound.id, "child", "clip", false).insert(1, R"("x": 1,)"), 400},
    };
    for (const Refused &r : refused) {
        const auto [status, answer] = post(r.source, r.text, r.session);
        EXPECT_EQ(status, r.status) << r.why;
        EXPECT_TRUE(answer["error"].is_string()) << r.why;
        EXPECT_TRUE(answer["message"].is_string()) << r.why;
    }

    auto patch = [&](const std::string &source, const std::string &link, const json &text) {
        auto res = c.Patch("/api/assets/" + source + "/relationships/" + link, scoped(), text.dump(), "application/json");
        EXPECT_TRUE(res);
        return res->status;
    };
    EXPECT_EQ(patch(photo.id, id, json{{"role", "output"}}), 200);
    EXPECT_EQ(patch(photo.id, id, json{{"relationship_type", "related"}}), 400); // the type never changes
    // A body that mixes an allowed and a forbidden change is refused as a whole, and the role is
    // not taken from it.
    EXPECT_EQ(patch(photo.id, id, json{{"role", "output"}, {"relationship_type", "related"}}), 400);
    EXPECT_EQ(patch(photo.id, id, json{{"role", ""}}), 400);
    EXPECT_EQ(patch(other.id, id, json{{"role", "input"}}), 404); // not a link from that asset
    // Read back after the refused changes: the new role is there, while type and target are as
    // they were created.
    const json edited = json::parse(c.Get("/api/assets/" + photo.id + "/relationships/outgoing", scoped())->body)[0]["relationship"];
    EXPECT_EQ(edited["role"], "output");
    EXPECT_EQ(edited["relationship_type"], "child");
    EXPECT_EQ(edited["target_asset_id"], other.id);
    // A role that would make it the double of another link.
    const auto [second, secondReceipt] = post(photo.id, body(other.id, "child", "input", false));
    ASSERT_EQ(second / 100, 2);
    // The first link between these two assets already is a "child" with the role "output". Giving
    // the second the same role would make two equal links, hence 409.
    EXPECT_EQ(patch(photo.id, secondReceipt["relationship_id"].get<std::string>(), json{{"role", "output"}}), 409);
}

// Every byte but the unreserved ones as %XX, as a client puts one value into one path segment.
std::string percentEncoded(const std::string &text)
{
    std::string out;
    // Going through the text as unsigned bytes matters twice: `std::isalnum` must not get a
    // negative value, and a byte above 127 has to print as two hex digits. A "/" becomes "%2F" and
    // a blank "%20".
    for (unsigned char ch : text) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += char(ch);
        } else {
            // Room for the percent sign, two digits and the closing zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", ch);
            out += buf;
        }
    }
    return out;
}

// An onImport rule tags what an import brings in (on a background thread, after the rows are
// in); the rule's health and history come from its scoped routes, which want both headers.
TEST_F(HttpApiTest, AutomationRoutesAnswerHealthAndHistoryOfAnImportRule)
{
    qe::AutomationRule rule;
    rule.id = "tag/new imports"; // a "/" and a blank travel inside one path segment
    rule.name = "Tag imports";
    rule.isEnabled = true;
    rule.triggers = {qe::AutomationConfiguredTrigger{.id = "t", .trigger = qe::RuleTrigger::onImport}};
    rule.actions = {qe::RuleAction(qe::RuleAction_AddTag{"incoming"})};
    // The set-up's import may still be running its rules: this one wants only the new file.
    rule.condition.rules = {qe::SmartFolderRule{.field = qe::FieldType::filename, .operator_ = qe::Operator::eq, .value = "fresh.jpg"}};
    ASSERT_EQ(call("createAutomationRule", rule).action, 0);

    writeJpeg(src / "fresh.jpg", 30, 30, {1, 2, 3}, {200, 200, 200});
    const auto fresh = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / "fresh.jpg").string()},
                                                           std::optional<std::string>(), std::optional<std::string>(),
                                                           qe::ImportMode::managed, true));
    ASSERT_EQ(fresh.size(), 1u);
    // True once the rule has both tagged the file and written its history. The two are checked
    // together because the work happens on another thread, and the counts below need the history
    // entry to be there.
    auto tagged = [&] {
        // The tag comes into being when the rule first runs, so at the start there may be no id to
        // look for.
        const auto tagId = qe::findTagIdByName(*lib.lib, "incoming");
        if (!tagId)
            return false;
        auto q = lib.lib->db().prepare("SELECT count(*) FROM tag_assets ta JOIN assets a ON a.seq = ta.asset_seq "
                                       "WHERE ta.tag_id = ? AND a.id = ?");
        q.bind(1, *tagId).bind(2, fresh[0].id);
        q.step();
        const auto history = qe::automationHistory(*lib.lib, rule.id, 10, std::nullopt);
        return q.int64(0) == 1 && history.size() == 1 && !history[0].dryRun;
    };
    // Polls for up to about five seconds and goes on as soon as the rule is done. The assertion
    // after it decides whether it was.
    for (int i = 0; i < 500 && !tagged(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(tagged());
    // Each preview adds a dry run to the history. Starting them after the real run makes that run
    // the oldest entry, which the paging check below depends on.
    for (int i = 0; i < 30; ++i) // more history than one page
        ASSERT_EQ(call("previewAutomationRuleManual", rule.id).action, 0);

    auto c = client();
    const std::string base = "/api/automations/" + percentEncoded("tag/new imports");
    auto get = [&](const std::string &path, const httplib::Headers &headers) {
        auto res = c.Get(path, headers);
        EXPECT_TRUE(res);
        return std::make_pair(res->status, json::parse(res->body, nullptr, false));
    };
    auto [status, health] = get(base + "/health", scoped());
    ASSERT_EQ(status, 200);
    EXPECT_EQ(health["library_id"], lib.lib->id());
    EXPECT_EQ(health["rule_id"], rule.id);
    EXPECT_EQ(health["data"]["readiness"], "ready");
    EXPECT_TRUE(health["data"]["enabled"].get<bool>());
    EXPECT_TRUE(health["data"]["next_scheduled_at"].is_null());
    // The newest entry is one of the previews, so the last execution must be reported as a dry run
    // although the rule has also run for real.
    EXPECT_TRUE(health["data"]["last_execution"]["dry_run"].get<bool>());

    auto [firstStatus, first] = get(base + "/history", scoped());
    ASSERT_EQ(firstStatus, 200);
    // There are 31 entries, 30 previews and one real run. Without a limit the page holds 25, so a
    // cursor for the rest must come with it.
    ASSERT_EQ(first["data"]["entries"].size(), 25u);
    ASSERT_TRUE(first["data"]["next_cursor"].is_object());
    // The cursor is an object. It goes back as its JSON text, percent-encoded, because braces and
    // quotes cannot stand in a query as they are.
    const std::string before = first["data"]["next_cursor"].dump();
    auto [secondStatus, second] = get(base + "/history?limit=100&before=" + percentEncoded(before), scoped());
    ASSERT_EQ(secondStatus, 200);
    const auto &older = second["data"]["entries"];
    ASSERT_EQ(older.size(), 6u); // 30 previews and the import's run, less the first page
    // The history runs from newest to oldest, so the import's run is the last entry of the last
    // page.
    EXPECT_EQ(older.back()["dry_run"], false);
    EXPECT_EQ(older.back()["action_id"], "core.asset.tag.add");
    // No cursor means that nothing older is left, which is how a caller knows when to stop asking.
    EXPECT_TRUE(second["data"]["next_cursor"].is_null());

    // Trash without approval waits for it.
    qe::AutomationRule trash = rule;
    trash.id = "trash";
    trash.actions = {qe::RuleAction(qe::RuleAction_TrashAsset{})};
    ASSERT_EQ(call("createAutomationRule", trash).action, 0);
    // The rule is enabled like the first one, but its action would trash assets, so its readiness
    // differs from "ready".
    EXPECT_EQ(get("/api/automations/trash/health", scoped()).second["data"]["readiness"], "awaiting_permission");

    // The helper loads the first library again, so the refusals below come from the mismatched
    // session and not from a change of the open library.
    const std::string otherId = otherKnownLibrary();
    const std::string otherToken = result<std::string>(call("desktopLibrarySession", otherId));
    EXPECT_EQ(get(base + "/health", {{"x-quonta-library-id", lib.lib->id()}}).first, 401);
    EXPECT_EQ(get(base + "/health", scoped(lib.lib->id(), otherToken)).first, 403);
    EXPECT_EQ(get("/api/automations/no-such-rule/health", scoped()).first, 404);
    // One more than the limit of 100 that was accepted above. It is refused and not quietly
    // lowered.
    EXPECT_EQ(get(base + "/history?limit=101", scoped()).first, 400);
    EXPECT_EQ(c.Post(base + "/health", scoped(), "", "application/json")->status, 404);
}
