// Pairing phones with a library through the loopback API and the phones' server, on the real
// engine with a temporary library: invitations, the change stream, pause, allow and revoke, the
// assets a phone may see, and the bounds that keep both servers answering.
#include "core/app_state.h"
#include "engine_harness.h"
#include "http/api_server.h"
#include "http/mobile_pairing.h"
#include "media_fixtures.h"
#include "phone_client.h"
#include "store/library.h"
#include "store/mobile_device_store.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;
using namespace fixtures;
using phone::PhoneClient;

namespace {

// Upper limit for each wait on a change stream. Arriving data wakes the waiter at once, so the
// full time is spent only when the expected thing doesn't happen.
constexpr auto kWait = std::chrono::seconds(10);

// The lines of one change stream, read on a thread of its own.
class EventReader {
public:
    // The thread is started in the body and not in the initialiser list, because the mutex, the
    // text and the flags it uses are declared after m_thread and would not exist yet.
    EventReader(uint16_t port, httplib::Headers headers) : m_client("127.0.0.1", port)
    {
        // A stream may stay silent between notices, so the read timeout is far longer than kWait;
        // a short one would end the stream in the middle of a test.
        m_client.set_read_timeout(60);
        m_thread = std::thread([this, headers] {
            // Blocks for as long as the stream is open. The callback gets the data in pieces of
            // any size, appends them under the lock and returns true to keep reading.
            auto res = m_client.Get("/api/pairing-v2/events", headers, [this](const char *data, size_t n) {
                std::lock_guard lock(m_mutex);
                m_text.append(data, n);
                m_changed.notify_all();
                return true;
            });
            // Reached once the request is over, whether refused, ended by the server or stopped by
            // the destructor. A request without a response gets status -1.
            std::lock_guard lock(m_mutex);
            m_status = res ? res->status : -1;
            m_ended = true;
            m_changed.notify_all();
        });
    }
    ~EventReader()
    {
        // Stopping has to come before joining: it makes the blocked request return, and without it
        // the join would wait on an open stream.
        m_client.stop();
        m_thread.join();
    }

    size_t notices()
    {
        std::lock_guard lock(m_mutex);
        return countNotices();
    }
    // Waits (bounded) until the stream has told at least `n` notices.
    bool waitForNotices(size_t n)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWait, [&] { return countNotices() >= n; });
    }
    // Tests wait for the opening ": connected" line with this before they cause a change, so that
    // the change can't happen before the stream is there to hear it.
    bool waitForText(const std::string &text)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWait, [&] { return m_text.find(text) != std::string::npos; });
    }
    bool waitForEnd()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kWait, [&] { return m_ended; });
    }
    // Stays 0 while the stream is open, so it means something only after waitForEnd has returned
    // true.
    int status()
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }

private:
    // The caller must hold m_mutex. It isn't taken here because the waits call this from their
    // predicate with the lock held, and the mutex can't be locked twice by one thread.
    size_t countNotices() const
    {
        size_t n = 0;
        // Searches all text received so far and not the latest piece, so a notice split over two
        // pieces is counted once its second half has arrived.
        for (size_t at = m_text.find("data: devices"); at != std::string::npos; at = m_text.find("data: devices", at + 1))
            ++n;
        return n;
    }

    httplib::Client m_client;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_text;
    bool m_ended = false;
    int m_status = 0;
};

class MobilePairingTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;
    uint16_t port = 0;
    std::string session;

    void SetUp() override
    {
        // Port 0 leaves the choice to the system, so test runs side by side don't collide; the
        // port returned is the one the clients use.
        port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
        session = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
    }
    void TearDown() override
    {
        // Both servers are stopped here because TearDown runs before the fixture's members are
        // destroyed, while the library they serve still exists.
        qe::stopMobileAccess();
        qe::ApiServer::instance().stop();
    }

    httplib::Headers headers() const { return {{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", session}}; }

    // Sends one request to the loopback API with a client of its own. Any method other than GET,
    // POST and PATCH is sent as DELETE. Status becomes 0 when no response came, and a body that is
    // not JSON gives a discarded value instead of an exception.
    json admin(const std::string &method, const std::string &path, const std::string &body = {}, int *status = nullptr,
               std::optional<httplib::Headers> with = std::nullopt)
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10);
        // Headers passed in replace the usual ones completely, so an empty set sends the request
        // with neither library id nor session.
        const httplib::Headers h = with.value_or(headers());
        httplib::Result res = method == "GET"     ? c.Get(path, h)
                              : method == "POST"  ? c.Post(path, h, body, "application/json")
                              : method == "PATCH" ? c.Patch(path, h, body, "application/json")
                                                  : c.Delete(path, h);
        if (status)
            *status = res ? res->status : 0;
        return res ? json::parse(res->body, nullptr, false) : json();
    }

    void setAccess(bool on)
    {
        // The token is stored before the switch goes on, because the phones' server needs both to
        // run. Switching off leaves the token in place, which lets a later switch-on find the same
        // setup.
        if (on)
            ASSERT_EQ(call("setSetting", std::string(qe::kMobileAccessTokenKey), std::string("0123456789abcdef0123456789abcdef")).action, 0);
        ASSERT_EQ(call("setSetting", std::string(qe::kMobileAccessEnabledKey), std::string(on ? "true" : "false")).action, 0);
    }

    // Gives the port of the phones' server, or the negated HTTP status when there is none, so -503
    // means that it isn't running. The request carries no session, as this route answers without
    // one.
    int mobilePort()
    {
        int status = 0;
        const json body = admin("GET", "/api/runtime/mobile-port", {}, &status, httplib::Headers{});
        return status == 200 ? body["mobile_port"].get<int>() : -status;
    }

    // What the desktop shows as the connection code for a new invitation.
    std::string newConnectionCode()
    {
        int status = 0;
        const json invitation = admin("POST", "/api/pairing-v2/invitations", {}, &status);
        EXPECT_EQ(status, 200);
        nlohmann::ordered_json code{{"schema_version", 1}, {"base_uri", "http://127.0.0.1:" + std::to_string(mobilePort())}};
        // Copies the fields of the invitation behind the two fixed ones; the ordered JSON type
        // keeps them in that sequence in the dumped text.
        for (const auto &[key, value] : invitation.items())
            code[key] = value;
        return code.dump();
    }

    PhoneClient pairedPhone(const std::string &name)
    {
        PhoneClient phone(name);
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. If
        // pairing fails, the caller still gets a phone, and its later requests fail too.
        EXPECT_TRUE(phone.readConnectionCode(newConnectionCode()));
        EXPECT_EQ(phone.pair(), 200);
        return phone;
    }

    std::vector<std::string> listedIds()
    {
        std::vector<std::string> ids;
        const json listed = admin("GET", "/api/pairing-v2/devices");
        for (const auto &d : listed["devices"])
            ids.push_back(d["device_id"].get<std::string>());
        return ids;
    }

    std::vector<qe::Asset> importPictures(int n, std::optional<std::string> folderId = std::nullopt)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            // The list grows by one per round, so the number is 8 * i: 0, 8, 16 for three
            // pictures. With a folder 100 is added, so a second import into a folder writes
            // picture-100.jpg again with the same colours.
            const fs::path file = src / ("picture-" + std::to_string(paths.size() + size_t(i) * 7 + (folderId ? 100 : 0)) + ".jpg");
            // Both colours change with i, so the pictures of one call differ. The values fit a
            // byte up to i = 6, where they are 250 and 20.
            writeJpeg(file, 24, 24, {uint8_t(10 + 40 * i), 90, 40}, {40, uint8_t(200 - 30 * i), 220});
            paths.push_back(file.string());
        }
        return result<std::vector<qe::Asset>>(call("importAssets", paths, folderId, std::optional<std::string>(), qe::ImportMode::managed, true));
    }
};

TEST_F(MobilePairingTest, APhoneThatPairsIsListedAtTheNextNoticeAndASecondPairsWhileOneIsListed)
{
    EXPECT_EQ(mobilePort(), -503);
    setAccess(true);
    ASSERT_GT(mobilePort(), 0);
    EventReader events(port, headers());
    ASSERT_TRUE(events.waitForText(": connected"));

    // Leading spaces, a tab, and a space hidden behind a trailing control character. The tab is
    // dropped without a replacement, which joins the two words, and the last space goes once
    // nothing stands behind it.
    PhoneClient first("  Anna's\tphone \x01");
    ASSERT_TRUE(first.readConnectionCode(newConnectionCode()));
    EXPECT_TRUE(first.compatible());
    // Counted after the invitation was made, because making one is itself a change that the stream
    // tells. The wait below must be satisfied by the pairing.
    const size_t before = events.notices();
    ASSERT_EQ(first.pair(), 200);
    ASSERT_TRUE(events.waitForNotices(before + 1));
    const json listed = admin("GET", "/api/pairing-v2/devices");
    ASSERT_EQ(listed["devices"].size(), 1u);
    EXPECT_EQ(listed["devices"][0]["device_id"], first.deviceId());
    EXPECT_EQ(listed["devices"][0]["display_name"], "Anna'sphone");
    EXPECT_EQ(listed["devices"][0]["trust_state"], "trusted");
    // Only the token's hash is kept.
    for (const auto &d : qe::listMobileDevices(*lib.lib))
        EXPECT_EQ(d.tokenHash.find(first.token()), std::string::npos);

    PhoneClient second = pairedPhone("Tablet");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{first.deviceId(), second.deviceId()}));
    EXPECT_EQ(second.assets().status, 200);
}

TEST_F(MobilePairingTest, PauseForbidsAllowPermitsAndRevokeEndsThePairingForGood)
{
    setAccess(true);
    PhoneClient phone = pairedPhone("Phone");
    const std::string device = "/api/pairing-v2/devices/" + phone.deviceId();
    // The steps share one phone and run in order, each starting from the state the previous one
    // left. Repeating a pause succeeds again, a malformed body changes nothing, and after the
    // revoke the device is unknown to both admin calls.
    struct Step {
        const char *what;
        std::string method;
        std::string body;
        int adminStatus;
        int phoneStatus;
        const char *trustState; // as listed; nullptr: not listed
    };
    const std::vector<Step> steps = {
        {"pause", "PATCH", R"({"enabled":false})", 200, 403, "paused"},
        {"pause again", "PATCH", R"({"enabled":false})", 200, 403, "paused"},
        {"allow", "PATCH", R"({"enabled":true})", 200, 200, "trusted"},
        {"a body that is no switch", "PATCH", R"({"enabled":"yes"})", 400, 200, "trusted"},
        {"revoke", "DELETE", "", 200, 401, nullptr},
        {"allow a revoked device", "PATCH", R"({"enabled":true})", 404, 401, nullptr},
        {"revoke again", "DELETE", "", 404, 401, nullptr},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        int status = 0;
        admin(s.method, device, s.body, &status);
        EXPECT_EQ(status, s.adminStatus);
        // The phone can tell the two states apart: 403 while it is paused and may come back, 401
        // once its token is no longer accepted.
        EXPECT_EQ(phone.assets().status, s.phoneStatus);
        const json devices = admin("GET", "/api/pairing-v2/devices")["devices"];
        if (s.trustState) {
            ASSERT_EQ(devices.size(), 1u);
            EXPECT_EQ(devices[0]["trust_state"], s.trustState);
        } else {
            EXPECT_TRUE(devices.empty());
        }
    }
    // Borrows the port of the paired phone but never pairs. A made-up token gets the same 401 as a
    // revoked one.
    PhoneClient stranger("Stranger");
    stranger.setPort(phone.port());
    stranger.connectThrough("127.0.0.1");
    stranger.setToken("not-a-token");
    EXPECT_EQ(stranger.assets().status, 401);
}

TEST_F(MobilePairingTest, AnInvitationIsRefusedOnceExpiredCancelledUsedOrGuessedAt)
{
    setAccess(true);
    struct Case {
        const char *what;
        // Runs after the phone has read the code and before it tries to pair, so the phone holds
        // the right secret and it's the invitation that has gone bad.
        std::function<void(PhoneClient &, const json &code)> before;
    };
    const std::vector<Case> cases = {
        {"expired", [](PhoneClient &, const json &) { qe::advancePairingClockForTests(std::chrono::seconds(qe::kInvitationLifetimeSeconds + 1)); }},
        {"cancelled",
         [this](PhoneClient &, const json &code) {
             int status = 0;
             admin("DELETE", "/api/pairing-v2/invitations/" + code["invitation_id"].get<std::string>(), {}, &status);
             EXPECT_EQ(status, 200);
         }},
        {"used", [](PhoneClient &p, const json &code) {
             // A second phone pairs with the same code first, which uses the invitation up: one
             // code admits one phone.
             PhoneClient other("Other");
             other.readConnectionCode(code.dump());
             EXPECT_EQ(other.pair(), 200);
             (void)p;
         }},
        {"guessed at five times",
         [](PhoneClient &p, const json &code) {
             // The guesser knows the invitation from the code and has only its secret replaced.
             // Once the allowed tries are used up, even the right secret is refused.
             PhoneClient guesser("Guesser");
             guesser.readConnectionCode(code.dump());
             for (int i = 0; i < qe::kInvitationTries; ++i) {
                 guesser.setSecret("guess-" + std::to_string(i));
                 EXPECT_EQ(guesser.pair(), 401);
             }
             (void)p;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new invitation for each case, as the previous one is spent. The first case also moves
        // the pairing clock forward for good, and invitations made later must still work from the
        // moved time.
        const std::string code = newConnectionCode();
        PhoneClient phone("Phone");
        ASSERT_TRUE(phone.readConnectionCode(code));
        c.before(phone, json::parse(code));
        EXPECT_EQ(phone.pair(), 401);
        EXPECT_EQ(phone.assets().status, 401);
    }
    // Four wrong guesses leave the right secret working.
    const std::string code = newConnectionCode();
    PhoneClient guesser("Guesser");
    guesser.readConnectionCode(code);
    // One round fewer than the allowed tries, so the invitation is left with its last one, which
    // the right secret below then uses.
    for (int i = 0; i + 1 < qe::kInvitationTries; ++i) {
        guesser.setSecret("guess-" + std::to_string(i));
        EXPECT_EQ(guesser.pair(), 401);
    }
    PhoneClient phone("Phone");
    phone.readConnectionCode(code);
    EXPECT_EQ(phone.pair(), 200);
    // An expiry is a change the stream tells.
    EventReader events(port, headers());
    ASSERT_TRUE(events.waitForText(": connected"));
    // Just the invitation is wanted, so the returned code is dropped. Its creation is the first
    // notice; waiting for that before moving the clock makes sure that the second notice is the
    // expiry.
    newConnectionCode();
    ASSERT_TRUE(events.waitForNotices(1));
    qe::advancePairingClockForTests(std::chrono::seconds(qe::kInvitationLifetimeSeconds + 1));
    EXPECT_TRUE(events.waitForNotices(2));
}

TEST_F(MobilePairingTest, AccessOffStopsThePhonesServerAndCancelsItsInvitations)
{
    setAccess(true);
    PhoneClient paired = pairedPhone("Phone");
    PhoneClient waiting("Late phone");
    // This phone reads its code while the server is up, so it keeps the port and the secret of an
    // invitation that the switch-off is about to cancel.
    ASSERT_TRUE(waiting.readConnectionCode(newConnectionCode()));
    setAccess(false);
    EXPECT_EQ(mobilePort(), -503);
    EXPECT_FALSE(waiting.compatible());
    // No HTTP status but 0, as the phone gets no answer at all. Compare the 401 and 403 that a
    // running server gives.
    EXPECT_EQ(paired.assets().status, 0);
    int status = 0;
    admin("POST", "/api/pairing-v2/invitations", {}, &status);
    EXPECT_EQ(status, 409);

    setAccess(true);
    // The same port for the same library, and the invitation made before is gone.
    EXPECT_EQ(mobilePort(), waiting.port());
    EXPECT_EQ(waiting.pair(), 401);
    // Switching off cancels open invitations but not finished pairings, so the old token works
    // again without pairing anew.
    EXPECT_EQ(paired.assets().status, 200);
    // A token alone is no access: without it the server does not run.
    ASSERT_EQ(call("setSetting", std::string(qe::kMobileAccessTokenKey), std::string("")).action, 0);
    EXPECT_EQ(mobilePort(), -503);
}

TEST_F(MobilePairingTest, AdminRoutesNeedTheLibrarysDesktopSession)
{
    setAccess(true);
    struct Case {
        const char *what;
        httplib::Headers headers;
        int status;
    };
    const std::vector<Case> cases = {
        {"no session", {{"x-quonta-library-id", lib.lib->id()}}, 401},
        {"a wrong session", {{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", "0000"}}, 403},
        {"another library's id", {{"x-quonta-library-id", "other"}, {"x-quonta-desktop-session", session}}, 403},
    };
    for (const Case &c : cases) {
        // The unknown device x and the event stream are chosen with care: a 401 or 403 there shows
        // that the session is checked before the device is looked up and before a stream is
        // opened.
        for (const auto &[method, path] : std::vector<std::pair<std::string, std::string>>{{"GET", "/api/pairing-v2/devices"},
                                                                                           {"POST", "/api/pairing-v2/invitations"},
                                                                                           {"GET", "/api/pairing-v2/events"},
                                                                                           {"DELETE", "/api/pairing-v2/devices/x"}}) {
            SCOPED_TRACE(std::string(c.what) + " " + method + " " + path);
            int status = 0;
            admin(method, path, {}, &status, c.headers);
            EXPECT_EQ(status, c.status);
        }
    }
    // The phones' routes are not the loopback API's, and the other way round.
    int status = 0;
    // Sent with the valid session, so the 404 means that the route doesn't exist here and not that
    // access was denied. The request to the other server below carries the same headers for the
    // same reason.
    admin("GET", "/api/mobile/compatibility", {}, &status);
    EXPECT_EQ(status, 404);
    httplib::Client c("127.0.0.1", uint16_t(mobilePort()));
    auto res = c.Get("/api/pairing-v2/devices", headers());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

TEST_F(MobilePairingTest, PhonesSeeNoTrashedProtectedOrEncryptedAsset)
{
    // Comes first because the encryption below is given this same password.
    ASSERT_EQ(call("setMasterPassword", std::string("correct horse battery")).action, 0);
    const auto plain = importPictures(3);
    const std::string lockedFolder =
        result<qe::Folder>(call("createFolder", std::string("Private"), std::optional<std::string>(), std::optional<std::string>())).id;
    const std::string encryptedFolder =
        result<qe::Folder>(call("createFolder", std::string("Vault"), std::optional<std::string>(), std::optional<std::string>())).id;
    // The pictures go in while both folders are still open; protection and encryption are applied
    // to folders that already have content.
    const auto locked = importPictures(1, lockedFolder);
    const auto encrypted = importPictures(1, encryptedFolder);
    ASSERT_EQ(call("setFolderPassword", lockedFolder, std::string("ui_only")).action, 0);
    ASSERT_EQ(call("encryptFolderAssets", encryptedFolder, std::string("correct horse battery"), std::string("full_encryption")).action, 0);
    // Unlocked on this desktop, a protected folder stays out of the phones' reach.
    ASSERT_EQ(call("unlockFolderSession", lockedFolder).action, 0);
    ASSERT_EQ(call("moveAssetsToTrash", std::vector<std::string>{plain[2].id}).action, 0);

    setAccess(true);
    PhoneClient phone = pairedPhone("Phone");
    // Both lists are sorted before the comparison, as this part is about which assets are visible
    // and not about their order.
    std::vector<std::string> seen = phone.assetIds();
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> expected{plain[0].id, plain[1].id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(phone.preview(plain[0].id), 200);
    // Each kind of hidden asset gets the same 404 as an id that could not name an asset, so the
    // answer doesn't reveal that a hidden one exists.
    for (const std::string &hidden : {plain[2].id, locked[0].id, encrypted[0].id, std::string("../x")})
        EXPECT_EQ(phone.preview(hidden), 404) << hidden;

    // Pages follow each other without a gap or a double.
    const auto page = phone.assets(0, 1);
    // Two assets are visible. Offset 0 with a limit of 1 returns the first and points to offset 1;
    // the page from there is the last, which a null next_offset marks.
    ASSERT_EQ(page.status, 200);
    ASSERT_EQ(page.body["assets"].size(), 1u);
    EXPECT_EQ(page.body["next_offset"], 1);
    const auto last = phone.assets(1, 1);
    EXPECT_TRUE(last.body["next_offset"].is_null());
    EXPECT_NE(page.body["assets"][0]["id"], last.body["assets"][0]["id"]);
    EXPECT_EQ(page.body["assets"][0]["width"], 24);
    EXPECT_EQ(page.body["assets"][0]["mime_type"], "image/jpeg");
}

TEST_F(MobilePairingTest, ChangeStreamsAreBoundedPerLibraryAndEndWithTheServer)
{
    setAccess(true);
    // Held by pointer because a reader can't be moved: its thread works on the object's own
    // address, and it contains a mutex.
    std::vector<std::unique_ptr<EventReader>> open;
    for (int i = 0; i < qe::kPairingStreamsPerLibrary; ++i) {
        open.push_back(std::make_unique<EventReader>(port, headers()));
        // Each stream must be confirmed open before the next is asked for. Otherwise the extra one
        // below could arrive before the limit is reached.
        ASSERT_TRUE(open.back()->waitForText(": connected"));
    }
    EventReader refused(port, headers());
    // The refusal ends the request, and the status is set at that moment, so the end has to be
    // awaited before the status is read.
    ASSERT_TRUE(refused.waitForEnd());
    EXPECT_EQ(refused.status(), 429);
    // Every open stream hears a change.
    pairedPhone("Phone");
    for (auto &reader : open)
        EXPECT_TRUE(reader->waitForNotices(1));
    // The readers are still connected here. Their streams must end because the server stops, and
    // the bounded wait turns a stream left hanging into a failure.
    qe::ApiServer::instance().stop();
    for (auto &reader : open)
        EXPECT_TRUE(reader->waitForEnd());
}

TEST_F(MobilePairingTest, AFloodOfPhoneClientsLeavesTheLoopbackApiAnswering)
{
    setAccess(true);
    const uint16_t phonePort = uint16_t(mobilePort());
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Port and address go into the socket structure in network byte order.
        addr.sin_port = htons(phonePort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
            // Half a request, never finished.
            (void)::send(fd, "GET /api/mobile/assets HTTP/1.1\r\n", 33, MSG_NOSIGNAL);
            // The 33 bytes are a complete request line without the blank line that ends the
            // headers, so the server keeps waiting for more. The descriptors are kept open until
            // both servers have been checked. MSG_NOSIGNAL stops a connection closed early from
            // ending the test process with a signal.
            idle.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    int status = 0;
    admin("GET", "/api/pairing-v2/devices", {}, &status);
    // A loopback API held up by the idle connections would run into the ten-second read timeout of
    // admin and leave 0 here.
    EXPECT_EQ(status, 200);
    // The phones' server itself takes a real phone past the dribblers.
    PhoneClient phone = pairedPhone("Phone");
    EXPECT_EQ(phone.assets().status, 200);
    for (int fd : idle)
        ::close(fd);
}

TEST_F(MobilePairingTest, ARevokedPhoneStaysRevokedAfterARestore)
{
    setAccess(true);
    PhoneClient phone = pairedPhone("Phone");
    // Taken while the phone is still paired, so the state being restored comes from before the
    // revocation. Revoking first would leave nothing to test.
    const std::string point = result<qe::RecoveryPoint>(call("createBackup", std::string("paired"), std::optional<std::string>())).id;
    int status = 0;
    admin("DELETE", "/api/pairing-v2/devices/" + phone.deviceId(), {}, &status);
    ASSERT_EQ(status, 200);
    ASSERT_EQ(call("restoreBackup", point).action, 0);
    // Going back to the earlier state must not bring the pairing back: the device stays off the
    // list and its old token is still refused.
    EXPECT_TRUE(listedIds().empty());
    EXPECT_EQ(phone.assets().status, 401);
    // The restored library is served again, to the phones paired today.
    PhoneClient later = pairedPhone("Later");
    EXPECT_EQ(later.assets().status, 200);
}

TEST(MobileDeviceNames, AreTrimmedCleanedAndBounded)
{
    const std::string sixtyFive(65, 'a');
    // Control characters are dropped wherever they stand, including the two-byte one, and so are
    // bytes that aren't valid UTF-8. The limit of 64 counts characters and not bytes: 63 letters
    // and one two-byte letter are kept at 65 bytes, and the second such letter is cut. A name with
    // nothing left gets the default.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  Pixel  ", "Pixel"},
        {"Line\nbreak\x7f", "Linebreak"},
        {"\xc2\x85next", "next"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad\xff byte", "bad byte"},
        {sixtyFive, std::string(64, 'a')},
        {std::string(63, 'a') + "\xc3\xa9\xc3\xa9", std::string(63, 'a') + "\xc3\xa9"},
        {" \t ", "Mobile device"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(qe::cleanDeviceName(in), out) << in;
}

} // namespace
