// Web items saved through POST /api/import on the real engine and its loopback server: each body
// shape (downloads from a stub page server on 127.0.0.1, which the tests' switch admits), the
// duplicate answer and the finish that clears it, the refusals (session, Host, unknown folder,
// private and non-web targets, oversize bodies) and the addresses a download may reach.
#include "core/app_state.h"
#include "engine_harness.h"
#include "loopback_socket.h"
#include "http/web_import.h"
#include "http/api_server.h"
#include "media_fixtures.h"
#include "store/library.h"
#include "engine_types_assets.h"
#include "engine_types_events.h"

#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;

namespace {

std::string base64(const std::string &bytes)
{
    static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
        out += {alphabet[n >> 18], alphabet[(n >> 12) & 63], alphabet[(n >> 6) & 63], alphabet[n & 63]};
    }
    if (i + 1 == bytes.size()) {
        const uint32_t n = uint8_t(bytes[i]) << 16;
        out += {alphabet[n >> 18], alphabet[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8;
        out += {alphabet[n >> 18], alphabet[(n >> 12) & 63], alphabet[(n >> 6) & 63], '='};
    }
    return out;
}

// Sends only the head of a request (its body never follows) and answers the reply's status,
// or 0 when the server sent none within a few seconds.
int statusOfHead(uint16_t port, const std::string &head)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return 0;
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int status = 0;
    if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size())) {
        std::string reply;
        char buffer[512];
        ssize_t n = 0;
        while (reply.find("\r\n") == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, size_t(n));
        // "HTTP/1.1 413 Payload Too Large"
        if (reply.rfind("HTTP/1.", 0) == 0 && reply.size() > 12)
            status = std::atoi(reply.c_str() + 9);
    }
    ::close(fd);
    return status;
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The "data:" events of an event-stream body.
std::vector<json> eventsOf(const std::string &body)
{
    std::vector<json> out;
    std::istringstream lines(body);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("data: ", 0) == 0)
            out.push_back(json::parse(line.substr(6)));
    return out;
}

class WebImportTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;
    uint16_t port = 0;
    std::string token;
    httplib::Server pages;
    std::thread pagesThread;
    int pagesPort = 0;
    std::string photo;

    void SetUp() override
    {
        port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
        token = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
        writeJpeg(src / "photo.jpg", 64, 48, {200, 40, 10}, {10, 40, 200});
        photo = readFile(src / "photo.jpg");
        pages.Get("/photo.jpg", [this](const httplib::Request &, httplib::Response &res) { res.set_content(photo, "image/jpeg"); });
        pages.Get("/hop", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/photo.jpg"); });
        pages.Get("/to-file", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("file:///etc/passwd"); });
        pages.Get(R"(/loop/(\d+))", [](const httplib::Request &req, httplib::Response &res) {
            res.set_redirect("/loop/" + std::to_string(std::stoi(req.matches[1]) + 1));
        });
        pagesPort = pages.bind_to_any_port("127.0.0.1");
        pagesThread = std::thread([this] { pages.listen_after_bind(); });
        qe::webImportAdmitLoopbackForTests(true);
    }
    void TearDown() override
    {
        qe::webImportAdmitLoopbackForTests(false);
        pages.stop();
        pagesThread.join();
        qe::ApiServer::instance().stop();
    }

    std::string page(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(pagesPort) + path; }

    httplib::Result post(const std::string &path, const std::string &body, httplib::Headers headers = {})
    {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(60);
        if (headers.empty())
            headers = {{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", token}};
        return c.Post(path, headers, body, "application/json");
    }
    // The reply's events, after a 200.
    std::vector<json> run(const json &body)
    {
        auto reply = post("/api/import", body.dump());
        EXPECT_TRUE(reply);
        if (!reply)
            return {};
        EXPECT_EQ(reply->status, 200) << reply->body;
        EXPECT_EQ(reply->get_header_value("Content-Type"), "text/event-stream");
        return eventsOf(reply->body);
    }
    qe::Asset asset(const std::string &id)
    {
        auto found = result<std::optional<qe::Asset>>(call("getAssetById", id));
        EXPECT_TRUE(found) << id;
        return found.value_or(qe::Asset{});
    }
    size_t staged() const
    {
        size_t n = 0;
        if (fs::exists(lib.lib->stagingDir()))
            for ([[maybe_unused]] const auto &e : fs::directory_iterator(lib.lib->stagingDir()))
                ++n;
        return n;
    }
};

TEST_F(WebImportTest, SavesEachShapeAndAnswersADuplicateUntilTheRunFinishes)
{
    // Image bytes, with the page and the title the item came with.
    const auto bytes = run({{"base64", base64(photo)}, {"filename", "../../clipboard.jpg"}, {"source_url", "https://example.org/post"},
                            {"title", "Red"}, {"request_id", "r1"}, {"import_source_strategy", "desktop_web_import"}});
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes.back()["state"], "done") << bytes.back().dump();
    const std::string first = bytes.back()["asset_id"];
    const qe::Asset saved = asset(first);
    EXPECT_EQ(saved.title.value_or(""), "Red");
    EXPECT_EQ(saved.filename, "clipboard.jpg");
    EXPECT_NE(saved.links.value_or("").find("https://example.org/post"), std::string::npos);

    // The same content again is the library's duplicate; it stays staged until the finish.
    const auto again = run({{"url", page("/hop")}, {"download_url", page("/hop")}, {"import_source_strategy", "desktop_web_import"}});
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back()["state"], "duplicate") << again.back().dump();
    EXPECT_EQ(again.back()["asset_id"], first);
    EXPECT_EQ(staged(), 1u);
    auto finished = post("/api/import/finish", "");
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->status, 200);
    EXPECT_EQ(staged(), 0u);

    // A link becomes a shortcut file with the links it was given.
    const std::string shortcut = "[InternetShortcut]\r\nURL=https://example.org/read\r\n";
    const auto link = run({{"base64", base64(shortcut)}, {"filename", "web-reference.url"}, {"source_url", "https://example.org/read"},
                           {"link_override", R"([{"label":"Source","url":"https://example.org/read"}])"},
                           {"import_source_strategy", "desktop_web_import"}});
    ASSERT_FALSE(link.empty());
    ASSERT_EQ(link.back()["state"], "done") << link.back().dump();
    const qe::Asset linked = asset(link.back()["asset_id"]);
    EXPECT_EQ(linked.filename, "web-reference.url");
    EXPECT_EQ(linked.links.value_or(""), R"([{"label":"Source","url":"https://example.org/read"}])");

    // Another strategy's duplicate goes to the event feed, not into its reply.
    harness::clearEvents();
    const auto other = run({{"base64", base64(photo)}, {"filename", "again.jpg"}, {"import_source_strategy", "browser_extension"}});
    ASSERT_FALSE(other.empty());
    EXPECT_EQ(other.back()["state"], "duplicate_detected");
    EXPECT_FALSE(other.back().contains("asset_id"));
    const auto duplicates = harness::eventsOf<qe::EngineEvent_DuplicateDetected>();
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].source, "browser_extension");
    EXPECT_EQ(duplicates[0].existing_asset_id, first);
    EXPECT_FALSE(harness::eventsOf<qe::EngineEvent_ImportProgress>().empty());
}

TEST_F(WebImportTest, RefusesWhatItMayNotFetchOrStore)
{
    struct Case {
        const char *name;
        json body;
    };
    const std::vector<Case> failing = {
        {"redirect to a file", {{"url", page("/to-file")}}},
        {"too many redirects", {{"url", page("/loop/0")}}},
        {"missing page", {{"url", page("/nothing.png")}}},
        {"unknown folder", {{"base64", base64("GIF89a")}, {"filename", "x.gif"}, {"folder_id", "no-such-folder"}}},
    };
    for (const Case &c : failing) {
        const auto events = run(c.body);
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back()["state"], "error") << c.name << ": " << events.back().dump();
        EXPECT_TRUE(events.back()["message"].is_string()) << c.name;
    }
    // Without the tests' switch, the page server on loopback is a private target.
    qe::webImportAdmitLoopbackForTests(false);
    const auto privateTarget = run({{"url", page("/photo.jpg")}});
    ASSERT_FALSE(privateTarget.empty());
    EXPECT_EQ(privateTarget.back()["state"], "error");
    EXPECT_EQ(staged(), 0u);

    const std::string port_ = std::to_string(port);
    struct Refusal {
        const char *name;
        std::string body;
        httplib::Headers headers;
        int status;
    };
    const std::vector<Refusal> refused = {
        {"no session", R"({"url":"https://example.org/a.png"})", {{"x-quonta-library-id", lib.lib->id()}}, 401},
        {"wrong session", R"({"url":"https://example.org/a.png"})", {{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", "nope"}}, 403},
        {"wrong Host", R"({"url":"https://example.org/a.png"})",
         {{"Host", "evil.example:" + port_}, {"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", token}}, 403},
        {"ftp address", R"({"url":"ftp://example.org/a.png"})", {}, 400},
        {"no shape", R"({"title":"x"})", {}, 400},
        {"bad base64", R"({"base64":"!!!","filename":"a.png"})", {}, 400},
        {"not JSON", "nope", {}, 400},
    };
    for (const Refusal &r : refused) {
        auto reply = post("/api/import", r.body, r.headers);
        ASSERT_TRUE(reply) << r.name;
        EXPECT_EQ(reply->status, r.status) << r.name << ": " << reply->body;
    }
    // A body over the limit is refused from its head, and a large one needs the session first:
    // both are answered while the body has not been sent.
    {
        const auto head = [&](size_t length, bool session) {
            std::string text = "POST /api/import HTTP/1.1\r\nHost: 127.0.0.1:" + port_ + "\r\nContent-Type: application/json\r\n" +
                               "x-quonta-library-id: " + lib.lib->id() + "\r\n";
            if (session)
                text += "x-quonta-desktop-session: " + token + "\r\n";
            return text + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
        };
        EXPECT_EQ(statusOfHead(port, head(qe::kWebImportMaxBody + 1, true)), 413);
        EXPECT_EQ(statusOfHead(port, head(200 * 1024, false)), 401);
    }
}

// A file uploaded for a link: staged under a name the engine makes, imported managed once by the
// token its upload answered, its identical content answered as the existing asset.
TEST_F(WebImportTest, AnUploadedFileIsImportedOnceByItsToken)
{
    const httplib::Headers session{{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", token}};
    const auto upload = [&](const std::string &name, const std::string &bytes, const httplib::Headers &headers) {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(30);
        return c.Post("/api/import/upload?filename=" + httplib::detail::encode_query_param(name), headers, bytes,
                      "application/octet-stream");
    };
    const auto importOf = [&](const json &reply, const std::string &name) {
        return run({{"temp_path", reply["temp_path"]}, {"filename", name}, {"allow_duplicate", true}});
    };
    writeJpeg(src / "crop-a.jpg", 32, 32, {20, 200, 20}, {200, 20, 200});
    writeJpeg(src / "crop-b.jpg", 48, 24, {220, 220, 20}, {20, 20, 220});
    struct Case {
        const char *name;       // as the client names it
        std::string bytes;
        const char *filename;   // the name the asset takes
        const char *state;      // how the import ends
    };
    const std::vector<Case> cases = {
        {"crop-a.jpg", readFile(src / "crop-a.jpg"), "crop-a.jpg", "done"},
        {"crop-b.jpg", readFile(src / "crop-b.jpg"), "crop-b.jpg", "done"},
        {"../../x.jpg", readFile(src / "crop-a.jpg") + std::string(16, '\0'), "x.jpg", "done"},
    };
    std::vector<std::string> ids;
    for (const Case &c : cases) {
        auto sent = upload(c.name, c.bytes, session);
        ASSERT_TRUE(sent) << c.name;
        ASSERT_EQ(sent->status, 200) << c.name << ": " << sent->body;
        const json reply = json::parse(sent->body);
        EXPECT_EQ(reply["filename"], c.filename) << c.name;
        // The token names nothing on disk: the staged file is the engine's own, inside the staging folder.
        const std::string opaque = reply["temp_path"];
        EXPECT_EQ(opaque.find('/'), std::string::npos) << c.name;
        for (const auto &e : fs::directory_iterator(lib.lib->stagingDir()))
            EXPECT_EQ(readFile(e.path()), c.bytes) << c.name;
        const auto events = importOf(reply, c.name);
        ASSERT_FALSE(events.empty()) << c.name;
        ASSERT_EQ(events.back()["state"], c.state) << c.name << ": " << events.back().dump();
        const qe::Asset stored = asset(events.back()["asset_id"]);
        EXPECT_EQ(stored.filename, c.filename) << c.name;
        EXPECT_TRUE(stored.isManaged) << c.name;
        EXPECT_EQ(staged(), 0u) << c.name;
        ids.push_back(stored.id);
        // Its token was good once.
        auto reused = post("/api/import", json{{"temp_path", opaque}, {"filename", "again.jpg"}, {"allow_duplicate", true}}.dump());
        ASSERT_TRUE(reused);
        EXPECT_EQ(reused->status, 404) << reused->body;
        EXPECT_EQ(json::parse(reused->body)["error"], "upload_not_found");
        EXPECT_TRUE(json::parse(reused->body)["message"].is_string());
    }
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());

    // The same content again answers the asset that holds it, and nothing more is stored.
    auto again = upload("crop-b copy.jpg", readFile(src / "crop-b.jpg"), session);
    ASSERT_TRUE(again);
    const auto duplicate = importOf(json::parse(again->body), "crop-b copy.jpg");
    ASSERT_FALSE(duplicate.empty());
    EXPECT_EQ(duplicate.back()["state"], "duplicate") << duplicate.back().dump();
    EXPECT_EQ(duplicate.back()["asset_id"], ids[1]);
    EXPECT_EQ(staged(), 0u);

    // Refused: a token never issued, a shape that mixes in another, an upload without a name or
    // a session.
    const std::vector<std::pair<const char *, json>> badImports = {
        {"a token not issued", {{"temp_path", "not-a-token"}, {"filename", "x.jpg"}, {"allow_duplicate", true}}},
        {"a server path", {{"temp_path", (lib.lib->stagingDir() / "x.jpg").string()}, {"filename", "x.jpg"}, {"allow_duplicate", true}}},
    };
    for (const auto &[name, body] : badImports) {
        auto reply = post("/api/import", body.dump());
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->status, 404) << name << ": " << reply->body;
    }
    for (const json &body : {json{{"temp_path", "t"}, {"filename", "x.jpg"}}, json{{"temp_path", "t"}, {"base64", "R0lG"}, {"allow_duplicate", true}}}) {
        auto reply = post("/api/import", body.dump());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400) << body.dump();
    }
    httplib::Client c("127.0.0.1", port);
    auto unnamed = c.Post("/api/import/upload", session, "abc", "application/octet-stream");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->status, 400);
    auto anonymous = upload("a.jpg", "abc", {{"x-quonta-library-id", lib.lib->id()}});
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
    EXPECT_EQ(staged(), 0u);
}

// An upload is bound by silence, not by the request time: a body that keeps coming is taken
// whole, one that stops is dropped with its part.
TEST_F(WebImportTest, AnUploadWaitsForItsBodyWhileItKeepsComing)
{
    qe::ApiServer::instance().stop();
    qe::ApiServer::Limits limits;
    limits.requestTimeout = std::chrono::milliseconds(400);
    limits.uploadSilence = std::chrono::milliseconds(600);
    qe::ApiServer::instance().setLimits(limits);
    port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
    token = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
    const std::string head = "POST /api/import/upload?filename=slow.bin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                             "\r\nx-quonta-library-id: " + lib.lib->id() + "\r\nx-quonta-desktop-session: " + token +
                             "\r\nContent-Type: application/octet-stream\r\nContent-Length: 8\r\n\r\n";
    // Sends the head, then one byte every `gap` for `bytes` bytes; the reply's status (0: none).
    const auto dribble = [&](int bytes, std::chrono::milliseconds gap) {
        const int fd = connectTo(port);
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        for (int i = 0; i < bytes; ++i) {
            std::this_thread::sleep_for(gap);
            ::send(fd, "x", 1, MSG_NOSIGNAL);
        }
        std::string reply;
        char buffer[512];
        ssize_t n = 0;
        while (reply.find("\r\n\r\n") == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, size_t(n));
        ::close(fd);
        return reply.rfind("HTTP/1.", 0) == 0 && reply.size() > 12 ? std::atoi(reply.c_str() + 9) : 0;
    };
    // Eight bytes over about 1.6 s, twice the request time with none of its gaps near the silence.
    EXPECT_EQ(dribble(8, std::chrono::milliseconds(200)), 200);
    EXPECT_EQ(staged(), 1u);
    // Three bytes, then nothing: dropped once the silence is over, its part with it.
    EXPECT_NE(dribble(3, std::chrono::milliseconds(0)), 200);
    EXPECT_EQ(staged(), 1u);
    qe::ApiServer::instance().stop();
    qe::ApiServer::instance().setLimits({});
}

TEST(WebImportAddresses, OnlyPublicAddressesAreReached)
{
    const auto v4 = [](const char *text) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, text, &a.sin_addr);
        return qe::webImportAddressAllowed(reinterpret_cast<sockaddr *>(&a));
    };
    const auto v6 = [](const char *text) {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, text, &a.sin6_addr);
        return qe::webImportAddressAllowed(reinterpret_cast<sockaddr *>(&a));
    };
    for (const char *refused : {"127.0.0.1", "10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.1.1", "169.254.169.254",
                                "100.64.0.1", "0.0.0.0", "224.0.0.1", "239.255.255.250", "255.255.255.255"})
        EXPECT_FALSE(v4(refused)) << refused;
    for (const char *allowed : {"93.184.216.34", "8.8.8.8", "172.32.0.1", "192.169.0.1"})
        EXPECT_TRUE(v4(allowed)) << allowed;
    for (const char *refused : {"::1", "::", "fe80::1", "fd00::1", "fc00::1", "ff02::1", "::ffff:127.0.0.1", "::ffff:10.0.0.1"})
        EXPECT_FALSE(v6(refused)) << refused;
    for (const char *allowed : {"2606:2800:220:1::1", "::ffff:93.184.216.34"})
        EXPECT_TRUE(v6(allowed)) << allowed;
    qe::webImportAdmitLoopbackForTests(true);
    EXPECT_TRUE(v4("127.0.0.1"));
    EXPECT_TRUE(v6("::1"));
    EXPECT_FALSE(v4("10.0.0.1"));
    qe::webImportAdmitLoopbackForTests(false);
}

} // namespace
