#include "http/api_routes.h"
#include "http/api_server.h"
#include "core/app_state.h"
#include "engine_harness.h"
#include "store/folder_store.h"
#include "store/library.h"
#include "media/previews.h"
#include "store/settings_store.h"

#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;

namespace {

class HttpApiTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;
    uint16_t port = 0;
    std::string token;
    qe::Asset photo, sound;

    void SetUp() override
    {
        qe::resetUnlockAttempts();
        port = result<uint16_t>(call("startApiServer", uint16_t(41596), std::string("1.0.1"), std::string("linux")));
        token = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
        writeJpeg(src / "photo.jpg", 500, 250, {10, 160, 10}, {10, 10, 160});
        writeWav(src / "sound.wav", 0.5);
        auto assets = result<std::vector<qe::Asset>>(
            call("importAssets", std::vector<std::string>{(src / "photo.jpg").string(), (src / "sound.wav").string()},
                 std::optional<std::string>(), std::optional<std::string>(), qe::ImportMode::managed, true));
        for (auto &a : assets)
            (a.filename == "photo.jpg" ? photo : sound) = a;
    }
    void TearDown() override { qe::ApiServer::instance().stop(); }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(20);
        return c;
    }
    httplib::Headers scoped(const std::string &id, const std::string &session) const
    {
        return {{"x-quonta-library-id", id}, {"x-quonta-desktop-session", session}};
    }
    httplib::Headers scoped() const { return scoped(lib.lib->id(), token); }
};

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(HttpApiTest, ListensOnLoopbackOnlyAndLeavesATakenPortAlone)
{
    qe::ApiServer::instance().stop();
    // Another window process already serves on the preferred port (with SO_REUSEPORT, as the
    // HTTP library sets by default): this one must not share it.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(other, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(other, reinterpret_cast<sockaddr *>(&addr), &len);
    const uint16_t taken = ntohs(addr.sin_port);

    port = result<uint16_t>(call("startApiServer", taken, std::string("1.0.1"), std::string("linux")));
    ::close(other);
    EXPECT_NE(port, taken);
    // Started once per process: a second start answers the same port.
    EXPECT_EQ(result<uint16_t>(call("startApiServer", uint16_t(41596), std::string("1.0.1"), std::string("linux"))), port);

    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    char hexPort[8];
    std::snprintf(hexPort, sizeof hexPort, ":%04X", port);
    bool listening = false;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        if (local.size() > 5 && local.substr(local.size() - 5) == hexPort) {
            EXPECT_EQ(local.substr(0, 8), "0100007F") << line;
            listening = true;
        }
    }
    EXPECT_TRUE(listening);
    EXPECT_EQ(client().Get("/api/libraries/resolve?path=/")->status, 200);
}

TEST_F(HttpApiTest, ResolveAnswersForEachWayOfSpellingALibrary)
{
    // A second library that no window process holds.
    const fs::path other = lib.dir / "Other.quonta";
    const std::string otherId = qe::Library::create(other)->id();
    auto c = client();
    const std::string spelled = fs::path(lib.path).parent_path().string() + "//./Test.quonta/../Test.quonta/";
    struct Case {
        std::string path;
        json expected;
    };
    const Case cases[] = {
        {lib.path, json{{"library_id", lib.lib->id()}, {"desktop_active", true}}},
        {spelled, json{{"library_id", lib.lib->id()}, {"desktop_active", true}}},
        {other.string(), json{{"library_id", otherId}, {"desktop_active", false}}},
        {(lib.dir / "nothing-here").string(), nullptr},
        {src.path().string(), nullptr},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.path);
        auto res = c.Get("/api/libraries/resolve", httplib::Params{{"path", cs.path}}, httplib::Headers{});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(json::parse(res->body), cs.expected);
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
    }
    EXPECT_EQ(c.Get("/api/libraries/resolve")->status, 400);
}

TEST_F(HttpApiTest, EveryRouteChecksHostAndScopedRoutesCheckTheSession)
{
    auto c = client();
    const std::string id = lib.lib->id();
    const std::string preview = "/api/assets/" + photo.id + "/preview?size=small";
    struct Case {
        const char *what;
        std::string method, path;
        httplib::Headers headers;
        int status;
    };
    const std::string otherToken = result<std::string>(call("desktopLibrarySession", std::string("another-library")));
    const Case cases[] = {
        {"headers", "GET", preview, scoped(), 200},
        {"query form", "GET", preview + "&library_id=" + id + "&desktop_session=" + token, {}, 200},
        {"library id only", "GET", preview, {{"x-quonta-library-id", id}}, 401},
        {"library id only in query", "GET", preview + "&library_id=" + id, {}, 401},
        {"no credentials", "GET", preview, {}, 401},
        {"wrong token", "GET", preview, scoped(id, std::string(64, 'a')), 403},
        {"token of another library", "GET", preview, scoped(id, otherToken), 403},
        {"another library", "GET", preview, scoped("another-library", otherToken), 404},
        {"rebinding host", "GET", preview, {{"Host", "evil.example:" + std::to_string(port)}, {"x-quonta-library-id", id}, {"x-quonta-desktop-session", token}}, 403},
        {"host with another port", "GET", "/api/libraries/resolve?path=/", {{"Host", "127.0.0.1:1"}}, 403},
        {"localhost host", "GET", "/api/libraries/resolve?path=/", {{"Host", "localhost:" + std::to_string(port)}}, 200},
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
        auto res = cs.method == "GET" ? c.Get(cs.path, cs.headers) : c.Post(cs.path, cs.headers, "", "text/plain");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, cs.status) << res->body;
        EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin"));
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
    for (qe::PreviewSize s : qe::kAllPreviewSizes)
        fs::remove(qe::previewPath(lib.path, photo.id, s));
    auto res = c.Get("/api/assets/" + photo.id + "/preview?size=large", scoped());
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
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
    httplib::Headers ranged = scoped();
    ranged.emplace("Range", "bytes=10-19");
    auto part = c.Get("/api/assets/" + photo.id + "/file", ranged);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, original.substr(10, 10));

    // A managed path that points out of the library is never followed.
    lib.lib->db().prepare("UPDATE assets SET file_path = '../../../../etc/passwd' WHERE id = ?").bind(1, photo.id).run();
    EXPECT_EQ(c.Get("/api/assets/" + photo.id + "/file", scoped())->status, 404);
    fs::create_directory_symlink("/etc", fs::path(lib.path) / "assets" / "outside");
    lib.lib->db().prepare("UPDATE assets SET file_path = 'assets/outside/passwd' WHERE id = ?").bind(1, photo.id).run();
    EXPECT_EQ(c.Get("/api/assets/" + photo.id + "/file", scoped())->status, 404);
}

TEST_F(HttpApiTest, UnlockAndLockShareTheFolderStateAndAreRateLimited)
{
    qe::setMasterPassword(*lib.lib, "correct horse");
    const qe::Folder folder = qe::createFolder(*lib.lib, "Private", std::nullopt);
    qe::setFolderProtection(*lib.lib, folder.id, "ui_only");
    writeJpeg(src / "secret.jpg", 64, 64, {1, 1, 1}, {2, 2, 2});
    const auto secret = result<std::vector<qe::Asset>>(
        call("importAssets", std::vector<std::string>{(src / "secret.jpg").string()}, std::optional<std::string>(folder.id),
             std::optional<std::string>(), qe::ImportMode::managed, true))[0];
    auto c = client();
    const std::string secretPreview = "/api/assets/" + secret.id + "/preview?size=small";
    EXPECT_EQ(c.Get(secretPreview, scoped())->status, 403);

    auto post = [&](const std::string &action, const json &body, const httplib::Headers &headers) {
        auto res = c.Post("/api/security/" + action, headers, body.dump(), "application/json; charset=utf-8");
        EXPECT_TRUE(res);
        return std::make_pair(res->status, res->body.empty() ? json() : json::parse(res->body, nullptr, false));
    };
    auto [wrongStatus, wrongBody] = post("unlock", {{"folder_id", folder.id}, {"password", "wrong"}}, scoped());
    EXPECT_EQ(wrongStatus, 403);
    EXPECT_NE(wrongBody.value("success", true), true);
    EXPECT_FALSE(qe::FolderSessions::instance().isUnlocked(folder.id));
    EXPECT_EQ(post("unlock", {{"folder_id", folder.id}, {"password", "correct horse"}}, {{"x-quonta-library-id", lib.lib->id()}}).first, 401);
    EXPECT_EQ(c.Post("/api/security/unlock", scoped(), "not json", "application/json")->status, 400);

    auto [okStatus, okBody] = post("unlock", {{"folder_id", folder.id}, {"password", "correct horse"}}, scoped());
    EXPECT_EQ(okStatus, 200);
    EXPECT_EQ(okBody, json({{"success", true}}));
    EXPECT_TRUE(qe::FolderSessions::instance().isUnlocked(folder.id));
    EXPECT_EQ(c.Get(secretPreview, scoped())->status, 200);

    auto [lockStatus, lockBody] = post("lock", {{"folder_id", folder.id}}, scoped());
    EXPECT_EQ(lockStatus, 200);
    EXPECT_EQ(lockBody, json({{"success", true}}));
    EXPECT_FALSE(qe::FolderSessions::instance().isUnlocked(folder.id));
    EXPECT_EQ(c.Get(secretPreview, scoped())->status, 403);

    // A folder without protection is not "unlocked" by any password.
    const qe::Folder open = qe::createFolder(*lib.lib, "Open", std::nullopt);
    EXPECT_EQ(post("unlock", {{"folder_id", open.id}, {"password", "correct horse"}}, scoped()).first, 403);

    // Repeated failures shut the door for a while, even for the right password.
    for (int i = 0; i < 5; ++i)
        post("unlock", {{"folder_id", folder.id}, {"password", "guess" + std::to_string(i)}}, scoped());
    EXPECT_EQ(post("unlock", {{"folder_id", folder.id}, {"password", "correct horse"}}, scoped()).first, 429);
    EXPECT_FALSE(qe::FolderSessions::instance().isUnlocked(folder.id));
}

TEST_F(HttpApiTest, DesktopSessionsAreStablePerLibraryAndUnguessable)
{
    EXPECT_EQ(result<std::string>(call("desktopLibrarySession", lib.lib->id())), token);
    EXPECT_EQ(result<std::string>(call("desktopLibrarySession", "  " + lib.lib->id() + " ")), token);
    const auto other = result<std::string>(call("desktopLibrarySession", std::string("x")));
    EXPECT_NE(other, token);
    EXPECT_GE(token.size(), 32u);
    EXPECT_EQ(call("desktopLibrarySession", std::string("  ")).action, 1);
}

TEST_F(HttpApiTest, ImportEventsReachTheEventStreamWithTheLibraryId)
{
    const int64_t events = harness::openPort();
    ASSERT_EQ(call("registerEventStream", std::to_string(events)).action, 0);
    writeJpeg(src / "new.jpg", 32, 32, {5, 5, 5}, {9, 9, 9});
    const auto added = result<std::vector<qe::Asset>>(
        call("importAssets", std::vector<std::string>{(src / "new.jpg").string()}, std::optional<std::string>(),
             std::optional<std::string>(), qe::ImportMode::managed, true));
    bool seen = false;
    for (const auto &m : harness::messages(events)) {
        const json j = json::parse(m.text);
        if (j["type"] == "AssetImported") {
            EXPECT_EQ(j["library_id"], lib.lib->id());
            EXPECT_EQ(j["asset_id"], added[0].id);
            seen = true;
        }
        // Progress of the stream's own import stays on that stream.
        EXPECT_NE(j["type"], "ImportProgress");
        EXPECT_NE(j["type"], "DuplicateDetected");
    }
    EXPECT_TRUE(seen);
}

} // namespace
