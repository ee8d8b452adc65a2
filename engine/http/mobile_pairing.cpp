/*
 * Serves both sides of phone pairing: the desktop's admin routes and the phones' own server,
 * joined by the Pairing singleton. sync starts that server when the open library's settings allow
 * it; an admin request then creates an invitation, a phone claims it for a device token, and later
 * asset requests present that token. Changes to devices or invitations raise a per-library
 * generation, which waiting event streams turn into notices. Phone requests take their library
 * from Pairing, and PhoneHidden decides which assets they may list or preview.
 */
#include "http/mobile_pairing.h"

#include "core/log.h"
#include "core/util.h"
#include "http/api_server.h"
#include "store/database.h"
#include "store/library.h"
#include "store/mobile_device_store.h"
#include "store/settings_store.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sodium.h>

using nlohmann::json;

namespace qe {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kAdminPrefix = "/api/pairing-v2/";
constexpr const char *kDevicesPath = "/api/pairing-v2/devices";
constexpr const char *kInvitationsPath = "/api/pairing-v2/invitations";
constexpr const char *kEventsPath = "/api/pairing-v2/events";
constexpr int kDefaultPageSize = 100;
constexpr int kLargestPage = 200;
// Where a library's phone server first tries to listen: the same port for the same library
// each time, unless another program holds it.
constexpr uint16_t kPhonePortBase = 42100;
// The id's hash modulo 6000 is added to the base, so the first port tried lies between 42100 and
// 48099 and fits a uint16_t.
constexpr uint16_t kPhonePortSpread = 6000;

ApiResponse jsonReply(int status, const json &body)
{
    ApiResponse r;
    r.status = status;
    r.body = body.dump();
    // Some of these replies carry a pairing secret or a device token, which no cache may keep.
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

ApiResponse refusal(int status, const char *code)
{
    return jsonReply(status, json{{"error", code}});
}

std::optional<json> objectBody(const ApiRequest &req)
{
    // With exceptions switched off, malformed JSON comes back as a discarded value, so bad input
    // ends as nullopt like any body that is not an object.
    const json j = json::parse(req.body, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    return j;
}

std::optional<std::string> textField(const json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> header(const ApiRequest &req, const char *name)
{
    const auto it = req.headers.find(name);
    if (it == req.headers.end())
        return std::nullopt;
    return it->second;
}

bool sameSecret(const std::string &a, const std::string &b)
{
    // sodium_memcmp takes one length for both sides, so unequal sizes are settled first; the
    // contents are then compared in constant time.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

struct Invitation {
    std::string libraryId;
    std::string secret;
    // On the shifted clock of Pairing::now(), not on the plain steady clock.
    Clock::time_point expires;
    int wrongTries = 0;
};

// Invitations, the change notices and the phone server. One lock for the first two; the
// server has its own, held across a start or stop (which joins the server's threads, none of
// which takes it).
class Pairing {
public:
    static Pairing &instance()
    {
        static Pairing *p = new Pairing();
        return *p;
    }

    // The clock invitations live by: real steady time plus the offset that advance() adds.
    // Keep-alives use Clock::now() directly and do not move with it.
    Clock::time_point now() const { return Clock::now() + m_offset; }

    // ---- change notices

    uint64_t generation(const std::string &libraryId)
    {
        std::lock_guard lock(m_mutex);
        return m_generations[libraryId];
    }

    void changed(const std::string &libraryId)
    {
        {
            std::lock_guard lock(m_mutex);
            // The count goes up under the lock, so a stream is either still before its check and
            // sees the new value, or already waiting and gets the notification.
            ++m_generations[libraryId];
        }
        m_wake.notify_all();
    }

    void endStreams()
    {
        {
            std::lock_guard lock(m_mutex);
            // Streams remember the epoch they were opened in and stop once it differs. One opened
            // after this call has the new epoch and is not affected.
            ++m_epoch;
        }
        m_wake.notify_all();
    }

    // Takes one of the library's stream slots; a true result must be paired with one closeStream.
    // The epoch is read here and not when the stream starts running, so an endStreams in between
    // still ends it.
    bool openStream(const std::string &libraryId, uint64_t &epoch)
    {
        std::lock_guard lock(m_mutex);
        if (m_streams[libraryId] >= kPairingStreamsPerLibrary)
            return false;
        ++m_streams[libraryId];
        epoch = m_epoch;
        return true;
    }

    void closeStream(const std::string &libraryId)
    {
        std::lock_guard lock(m_mutex);
        --m_streams[libraryId];
    }

    // Runs one change stream until its epoch ends, its library closes or its client goes.
    void stream(const std::string &libraryId, uint64_t epoch, const std::function<bool(const std::string &)> &write)
    {
        // A first line at once, so the client knows the stream is open.
        if (!write(": connected\n\n"))
            return;
        std::unique_lock lock(m_mutex);
        uint64_t seen = m_generations[libraryId];
        auto keepAliveAt = Clock::now() + kPairingKeepAlive;
        for (;;) {
            // The next expiry is asked again at every wake: the invitations' clock may have moved.
            const auto due = [&] { return Clock::now() >= std::min(keepAliveAt, nextExpiryLocked(libraryId)); };
            m_wake.wait_until(lock, std::min(keepAliveAt, nextExpiryLocked(libraryId)),
                              [&] { return m_epoch != epoch || m_generations[libraryId] != seen || due(); });
            if (m_epoch != epoch)
                return;
            // Expiry becomes a notice here: dropping an invitation raises the generation, which
            // the next test then sees.
            sweepLocked(libraryId);
            std::string text;
            if (m_generations[libraryId] != seen) {
                // Catching up to the current count folds several changes into one notice: from 3
                // to 6 the client gets a single line and is expected to fetch the list again.
                seen = m_generations[libraryId];
                text = "data: devices\n\n";
            } else if (Clock::now() >= keepAliveAt) {
                text = ": keep-alive\n\n";
            } else {
                continue;
            }
            // Any line sent proves the connection alive, so the keep-alive interval restarts after
            // notices too.
            keepAliveAt = Clock::now() + kPairingKeepAlive;
            // The write may block on a slow client, and the mutex is needed by every other pairing
            // call. A change made meanwhile is not lost: the generation then differs from seen and
            // the next wait returns at once.
            lock.unlock();
            const bool open = write(text);
            lock.lock();
            if (!open)
                return;
        }
    }

    // ---- invitations

    json createInvitation(const std::string &libraryId)
    {
        const std::string id = uuidV4();
        const std::string secret = newDeviceSecret();
        {
            std::lock_guard lock(m_mutex);
            sweepLocked(libraryId);
            m_invitations[id] = {libraryId, secret, now() + std::chrono::seconds(kInvitationLifetimeSeconds), 0};
            ++m_generations[libraryId];
        }
        m_wake.notify_all();
        return json{{"invitation_id", id}, {"pairing_secret", secret}, {"expires_in_seconds", kInvitationLifetimeSeconds}};
    }

    bool cancelInvitation(const std::string &libraryId, const std::string &id)
    {
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_invitations.find(id);
            // An invitation of another library is treated as unknown, so one library cannot cancel
            // another's.
            if (it == m_invitations.end() || it->second.libraryId != libraryId)
                return false;
            m_invitations.erase(it);
            ++m_generations[libraryId];
        }
        m_wake.notify_all();
        return true;
    }

    // Every invitation but those of `kept`.
    void cancelAllBut(const std::optional<std::string> &kept)
    {
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_invitations, [&](const auto &entry) {
                if (kept && entry.second.libraryId == *kept)
                    return false;
                // Counted per removed entry, so only libraries that lost an invitation send a
                // notice. Streams of the others wake, find their generation unchanged and go on
                // waiting.
                ++m_generations[entry.second.libraryId];
                return true;
            });
        }
        m_wake.notify_all();
    }

    enum class Claim { accepted, refused };
    // Uses up the invitation when the secret is right; a wrong secret counts against it.
    Claim claim(const std::string &libraryId, const std::string &id, const std::string &secret)
    {
        std::lock_guard lock(m_mutex);
        // Expired invitations go first, so the lookup below cannot find one whose time is up.
        sweepLocked(libraryId);
        const auto it = m_invitations.find(id);
        if (it == m_invitations.end() || it->second.libraryId != libraryId)
            return Claim::refused;
        if (sameSecret(it->second.secret, secret)) {
            // Compared and erased under the same lock, so of two phones presenting the same
            // invitation at once only one is accepted.
            m_invitations.erase(it);
            ++m_generations[libraryId];
            m_wake.notify_all();
            return Claim::accepted;
        }
        // The count includes this try: with a limit of 5, four wrong secrets leave the invitation
        // usable and the fifth removes it. The reply is the same either way.
        if (++it->second.wrongTries >= kInvitationTries) {
            m_invitations.erase(it);
            ++m_generations[libraryId];
            m_wake.notify_all();
        }
        return Claim::refused;
    }

    void advance(std::chrono::seconds by)
    {
        {
            std::lock_guard lock(m_mutex);
            m_offset += by;
        }
        m_wake.notify_all();
    }

    // ---- the phone server

    void sync(const std::shared_ptr<Library> &lib)
    {
        std::lock_guard serverLock(m_serverMutex);
        bool wanted = false;
        if (lib) {
            const auto enabled = getSetting(*lib, kMobileAccessEnabledKey);
            const auto token = getSetting(*lib, kMobileAccessTokenKey);
            // Access needs both the switch set to exactly "true" and a token that is present and
            // not empty.
            wanted = enabled == "true" && token && !token->empty();
        }
        // Compares the objects, not the ids: a library that was closed and opened again is a new
        // object, and the server must move to it.
        if (wanted && m_phone && phoneLib() == lib)
            return;
        if (m_phone) {
            // Runs without m_mutex, because stop() joins threads whose requests may be waiting for
            // that mutex in phoneLib() or claim().
            m_phone->stop();
            m_phone.reset();
            setPhoneLibrary(nullptr);
        }
        // An invitation of a library without access, or of one no longer open, could only be
        // claimed later, when nobody is watching for it.
        cancelAllBut(wanted ? std::optional<std::string>(lib->id()) : std::nullopt);
        if (!wanted)
            return;
        // The predicate names the two paths that handlePhoneRequest answers without a device
        // token.
        auto server = std::make_unique<ApiServer>(ApiServer::Routes{"0.0.0.0", handlePhoneRequest, [](const std::string &path) {
                                                                        return path == "/api/mobile/compatibility" || path == "/api/mobile/pairing";
                                                                    }});
        try {
            server->start(uint16_t(kPhonePortBase + std::hash<std::string>{}(lib->id()) % kPhonePortSpread));
        } catch (const std::exception &e) {
            logWarning(lcApiServer, "cannot start the phones' server: ", e.what());
            // Nothing has been stored yet, so port() stays 0, phone requests have no library and
            // the next sync tries to start again.
            return;
        }
        // Has to precede setPhoneLibrary, which reads the port from m_phone. A request arriving
        // between the start and that call finds no library and gets a 503.
        m_phone = std::move(server);
        setPhoneLibrary(lib);
    }

    uint16_t port()
    {
        std::lock_guard lock(m_mutex);
        return m_phoneLibrary.empty() ? 0 : m_phonePort;
    }

    std::string phoneLibrary()
    {
        std::lock_guard lock(m_mutex);
        return m_phoneLibrary;
    }

    // The library the phones' server serves. Its requests never ask the application state, whose
    // lock a library change holds while it stops this server.
    std::shared_ptr<Library> phoneLib()
    {
        std::lock_guard lock(m_mutex);
        return m_phoneLib;
    }

    // The server goes first, so no phone can claim an invitation while they are being cleared; the
    // change streams are ended last.
    void stopAll()
    {
        {
            std::lock_guard serverLock(m_serverMutex);
            if (m_phone) {
                m_phone->stop();
                m_phone.reset();
            }
            setPhoneLibrary(nullptr);
        }
        cancelAllBut(std::nullopt);
        endStreams();
    }

private:
    // Publishes what request threads read. The caller holds m_serverMutex, since m_phone is read
    // here, and m_mutex is taken inside it; that order must stay the same everywhere.
    void setPhoneLibrary(const std::shared_ptr<Library> &lib)
    {
        std::lock_guard lock(m_mutex);
        m_phoneLib = lib;
        m_phoneLibrary = lib ? lib->id() : std::string();
        m_phonePort = m_phone ? m_phone->port() : 0;
    }

    Clock::time_point nextExpiryLocked(const std::string &libraryId) const
    {
        // The invitations' clock may run ahead of the real one (tests); the wait is in real time.
        auto next = Clock::time_point::max();
        for (const auto &[id, inv] : m_invitations)
            if (inv.libraryId == libraryId)
                next = std::min(next, inv.expires - m_offset);
        return next;
    }

    // Drops expired invitations of every library and raises the generation of each owner. The
    // caller holds m_mutex, and any notification is left to it as well. An invitation expires at
    // its exact time, not after it.
    void sweepLocked(const std::string &libraryId)
    {
        const auto at = now();
        std::erase_if(m_invitations, [&](const auto &entry) {
            if (entry.second.expires > at)
                return false;
            ++m_generations[entry.second.libraryId];
            return true;
        });
        (void)libraryId;
    }

    // Guards the members below down to m_phonePort.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Change counters. Streams test them only for being different from the last value seen.
    std::map<std::string, uint64_t> m_generations;
    // Streams open now, by library id; openStream raises the count and closeStream lowers it.
    std::map<std::string, int> m_streams;
    std::map<std::string, Invitation> m_invitations;
    uint64_t m_epoch = 0;
    Clock::duration m_offset{};
    std::shared_ptr<Library> m_phoneLib;
    // The id of m_phoneLib, empty when there is none. The three phone members are set together so
    // that readers get a matching set.
    std::string m_phoneLibrary;
    uint16_t m_phonePort = 0;

    // Guards m_phone, and is taken before m_mutex when both are needed.
    std::mutex m_serverMutex;
    std::unique_ptr<ApiServer> m_phone;
};

json deviceJson(const MobileDevice &d)
{
    return json{{"device_id", d.id},
                {"display_name", d.displayName},
                {"trust_state", d.trustState},
                {"created_at", d.createdAt},
                {"updated_at", d.updatedAt},
                {"revoked_at", d.revokedAt ? json(*d.revokedAt) : json(nullptr)}};
}

// The id after "<prefix>/", which may hold anything but nothing at all.
std::optional<std::string> idAfter(const std::string &path, const std::string &prefix)
{
    // With the prefix "/api/pairing-v2/devices", the path "/api/pairing-v2/devices/abc" gives
    // "abc", while ".../devices/" and ".../devicesabc" give nothing. Further slashes stay in the
    // id.
    if (path.size() <= prefix.size() + 1 || path.compare(0, prefix.size(), prefix) != 0 || path[prefix.size()] != '/')
        return std::nullopt;
    return path.substr(prefix.size() + 1);
}

ApiResponse serveEvents(const std::shared_ptr<Library> &lib)
{
    uint64_t epoch = 0;
    const std::string libraryId = lib->id();
    if (!Pairing::instance().openStream(libraryId, epoch))
        return refusal(429, "too_many_streams");
    ApiResponse r;
    r.status = 200;
    r.contentType = "text/event-stream";
    // The stream's slot is given back however the response ends, sent or not.
    auto slot = std::shared_ptr<void>(nullptr, [libraryId](void *) { Pairing::instance().closeStream(libraryId); });
    r.stream = [libraryId, epoch, slot](const std::function<bool(const std::string &)> &write) {
        Pairing::instance().stream(libraryId, epoch, write);
    };
    return r;
}

// ---- the phones' routes

// The phones see live assets only: nothing in the Trash, nothing of a protected folder (locked
// or not on this desktop) or derived from an asset in one, no encrypted file.
constexpr const char *kPhoneHiddenSql =
    "WITH RECURSIVE locked(id) AS (SELECT id FROM folders WHERE is_locked <> 0"
    "  UNION SELECT f.id FROM folders f JOIN locked l ON f.parent_id = l.id) "
    "SELECT asset_seq FROM folder_assets WHERE folder_id IN (SELECT id FROM locked)"
    " UNION SELECT d.seq FROM derived_asset_backings b JOIN assets s ON s.id = b.source_asset_id"
    "  JOIN folder_assets fa ON fa.asset_seq = s.seq JOIN assets d ON d.id = b.asset_id"
    "  WHERE fa.folder_id IN (SELECT id FROM locked)"
    " UNION SELECT seq FROM assets WHERE lower(substr(file_path, -4)) = '.qrx'";

// The assets the phones may not see, as a JSON list of row numbers, worked out again only after
// the library changed: a page then walks the live index alone, as a plain query of it does.
class PhoneHidden {
public:
    static PhoneHidden &instance()
    {
        static PhoneHidden *h = new PhoneHidden();
        return *h;
    }
    // Empty when nothing is hidden.
    std::string seqs(Library &lib)
    {
        std::lock_guard lock(m_mutex);
        // Read before the query, so a commit that lands while the list is being built leaves an
        // older count behind and the next call builds it again.
        const uint64_t commits = lib.db().commitCount();
        // The serial is compared as well, because another database could have reached the same
        // commit count.
        if (m_database != lib.db().serial() || m_commits != commits) {
            json list = json::array();
            auto q = lib.db().prepare(kPhoneHiddenSql);
            while (q.step())
                list.push_back(q.int64(0));
            m_seqs = list.empty() ? std::string() : list.dump();
            m_database = lib.db().serial();
            m_commits = commits;
        }
        return m_seqs;
    }

private:
    std::mutex m_mutex;
    uint64_t m_database = 0; // Database::serial, distinct for every opened database
    uint64_t m_commits = 0;
    std::string m_seqs;
};

// Either the library or the refusal to send, never both. The shared pointer keeps the library
// alive for the whole request.
struct PhoneCaller {
    std::shared_ptr<Library> lib;
    std::optional<ApiResponse> refusal;
};

PhoneCaller phoneLibrary()
{
    auto lib = Pairing::instance().phoneLib();
    if (!lib)
        return {nullptr, refusal(503, "library_unavailable")};
    return {lib, std::nullopt};
}

// A paired device's request: 401 for no, an unknown or a revoked device, 403 while it is paused.
PhoneCaller authorisePhone(const ApiRequest &req)
{
    PhoneCaller caller = phoneLibrary();
    if (caller.refusal)
        return caller;
    const std::string value = header(req, "authorization").value_or("");
    constexpr std::string_view scheme = "Bearer ";
    // The scheme is matched case by case with its space, and the length test turns away a header
    // that has no token after it.
    if (value.size() <= scheme.size() || value.compare(0, scheme.size(), scheme) != 0)
        return {nullptr, refusal(401, "unauthorized")};
    const auto device = mobileDeviceForToken(*caller.lib, value.substr(scheme.size()));
    if (!device || device->trustState == "revoked" || device->revokedAt)
        return {nullptr, refusal(401, "unauthorized")};
    // Any state other than "trusted" is refused, so a state not known here gives no access.
    if (device->trustState != "trusted")
        return {nullptr, refusal(403, "device_paused")};
    return caller;
}

// Gives the fallback when the parameter is missing and nullopt when it is present but bad. The
// number must fill the whole value: "12a", "-1" and an empty value are all refused.
std::optional<int> intParam(const ApiRequest &req, const char *name, int fallback)
{
    const auto it = req.params.find(name);
    if (it == req.params.end())
        return fallback;
    int value = 0;
    const auto [end, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    if (ec != std::errc() || end != it->second.data() + it->second.size() || value < 0)
        return std::nullopt;
    return value;
}

ApiResponse listPhoneAssets(Library &lib, const ApiRequest &req)
{
    const auto offset = intParam(req, "offset", 0);
    const auto limit = intParam(req, "limit", kDefaultPageSize);
    if (!offset || !limit || *limit < 1)
        return refusal(400, "invalid_request");
    // A limit of 500 is cut to 200 without an error, whereas 0 was refused above.
    const int take = std::min(*limit, kLargestPage);
    const std::string hidden = PhoneHidden::instance().seqs(lib);
    // The second query has a third parameter, bound below only when it exists. Both break ties in
    // import time by seq, so rows imported at the same moment keep their order from one page to
    // the next.
    auto q = lib.db().prepare(hidden.empty()
                                  ? "SELECT a.id, a.filename, a.mime_type, a.file_size, a.width, a.height, a.imported_at FROM assets a "
                                    "WHERE a.deleted_at IS NULL ORDER BY a.imported_at DESC, a.seq DESC LIMIT ?1 OFFSET ?2"
                                  : "SELECT a.id, a.filename, a.mime_type, a.file_size, a.width, a.height, a.imported_at FROM assets a "
                                    "WHERE a.deleted_at IS NULL AND a.seq NOT IN (SELECT value FROM json_each(?3)) "
                                    "ORDER BY a.imported_at DESC, a.seq DESC LIMIT ?1 OFFSET ?2");
    // One more than asked, to say whether another page follows.
    q.bind(1, int64_t(take) + 1).bind(2, int64_t(*offset));
    if (!hidden.empty())
        q.bind(3, hidden);
    json assets = json::array();
    bool more = false;
    while (q.step()) {
        // Reached only by the extra row. With a limit of 100 and offset 0, a 101st row sets
        // next_offset to 100; exactly 100 rows leave it null.
        if (int(assets.size()) == take) {
            more = true;
            break;
        }
        const auto width = q.optInt64(4);
        const auto height = q.optInt64(5);
        assets.push_back(json{{"id", q.text(0)},
                              {"file_name", q.text(1)},
                              {"mime_type", q.text(2)},
                              {"size", q.int64(3)},
                              {"width", width ? json(*width) : json(nullptr)},
                              {"height", height ? json(*height) : json(nullptr)},
                              {"imported_at", q.text(6)}});
    }
    return jsonReply(200, json{{"assets", assets}, {"next_offset", more ? json(*offset + take) : json(nullptr)}});
}

bool phoneMaySee(Library &lib, const std::string &assetId)
{
    const std::string hidden = PhoneHidden::instance().seqs(lib);
    auto q = lib.db().prepare("SELECT 1 FROM assets WHERE id = ?1 AND deleted_at IS NULL "
                              "AND seq NOT IN (SELECT value FROM json_each(?2))");
    // json_each needs well-formed JSON, so no hidden assets becomes an empty list, which excludes
    // nothing.
    q.bind(1, assetId).bind(2, hidden.empty() ? std::string("[]") : hidden);
    return q.step();
}

// Trades an invitation for a device token. No token is asked for, as the phone has none yet: the
// invitation's secret is what admits it.
ApiResponse pairPhone(const ApiRequest &req)
{
    PhoneCaller caller = phoneLibrary();
    if (caller.refusal)
        return *caller.refusal;
    const auto body = objectBody(req);
    const auto invitation = body ? textField(*body, "invitation_id") : std::nullopt;
    const auto secret = body ? textField(*body, "pairing_secret") : std::nullopt;
    const auto name = body ? textField(*body, "device_name") : std::nullopt;
    if (!invitation || !secret || !name)
        return refusal(400, "invalid_request");
    // An unknown, expired, used, cancelled or burnt invitation and a wrong secret look alike.
    if (Pairing::instance().claim(caller.lib->id(), *invitation, *secret) != Pairing::Claim::accepted)
        return refusal(401, "invitation_refused");
    // Comes after the claim, so one invitation can add at most one device.
    const auto [device, token] = addMobileDevice(*caller.lib, *name);
    Pairing::instance().changed(caller.lib->id());
    return jsonReply(200, json{{"device_id", device.id}, {"device_token", token}, {"display_name", device.displayName}, {"library_id", caller.lib->id()}});
}

} // namespace

ApiResponse serveMobilePort()
{
    const uint16_t port = Pairing::instance().port();
    // Port 0 stands for no running server.
    if (port == 0)
        return refusal(503, "mobile_server_unavailable");
    return jsonReply(200, json{{"mobile_port", port}});
}

bool isPairingAdminPath(const std::string &path)
{
    return path.compare(0, std::char_traits<char>::length(kAdminPrefix), kAdminPrefix) == 0;
}

// Says whether the method fits the path. servePairingAdmin relies on this having been asked first,
// as it mostly goes by the path alone.
bool isPairingAdminRoute(const std::string &method, const std::string &path)
{
    if (path == kDevicesPath || path == kEventsPath)
        return method == "GET";
    if (path == kInvitationsPath)
        return method == "POST";
    if (idAfter(path, kDevicesPath))
        return method == "PATCH" || method == "DELETE";
    if (idAfter(path, kInvitationsPath))
        return method == "DELETE";
    return false;
}

// Expects a request that isPairingAdminRoute accepts. Exact paths are tested before those with an
// id, and whatever is not a DELETE on a device is handled as a change of its enabled flag.
ApiResponse servePairingAdmin(const std::shared_ptr<Library> &lib, const ApiRequest &req)
{
    Library &library = *lib;
    if (req.path == kDevicesPath) {
        json devices = json::array();
        for (const MobileDevice &d : listMobileDevices(library))
            if (d.trustState != "revoked")
                devices.push_back(deviceJson(d));
        return jsonReply(200, json{{"devices", devices}});
    }
    if (req.path == kEventsPath)
        return serveEvents(lib);
    if (req.path == kInvitationsPath) {
        const auto enabled = getSetting(library, kMobileAccessEnabledKey);
        // The setting alone is not enough: the server may have failed to start or may serve
        // another library, and then no phone could use the invitation.
        if (enabled != "true" || Pairing::instance().phoneLibrary() != library.id())
            return refusal(409, "mobile_access_off");
        return jsonReply(200, Pairing::instance().createInvitation(library.id()));
    }
    if (const auto id = idAfter(req.path, kInvitationsPath)) {
        if (!Pairing::instance().cancelInvitation(library.id(), *id))
            return refusal(404, "invitation_not_found");
        return jsonReply(200, json{{"success", true}});
    }
    const auto id = idAfter(req.path, kDevicesPath);
    if (!id)
        return refusal(404, "not_found");
    if (req.method == "DELETE") {
        if (!revokeMobileDevice(library, *id))
            return refusal(404, "device_not_found");
        Pairing::instance().changed(library.id());
        return jsonReply(200, json{{"success", true}});
    }
    const auto body = objectBody(req);
    // The body must be exactly one boolean field, so {"enabled":true,"x":1} is refused. contains
    // comes before the lookup because reading a missing key of a const json object is undefined.
    if (!body || body->size() != 1 || !body->contains("enabled") || !(*body)["enabled"].is_boolean())
        return refusal(400, "invalid_request");
    const DeviceUpdate update = setMobileDeviceEnabled(library, *id, (*body)["enabled"].get<bool>());
    if (update == DeviceUpdate::missing)
        return refusal(404, "device_not_found");
    // Setting the state a device already has succeeds too, but sends no notice.
    if (update == DeviceUpdate::changed)
        Pairing::instance().changed(library.id());
    return jsonReply(200, json{{"success", true}});
}

// Routes a phone's request. The asset routes authorise the device first, while compatibility and
// pairing need no token. An exception becomes a plain 500 that does not pass its message to the
// phone.
ApiResponse handlePhoneRequest(const ApiRequest &req)
{
    ApiResponse response;
    try {
        if (req.path == "/api/mobile/compatibility") {
            response = req.method == "GET" ? jsonReply(200, json{{"pairing_v2", {{"runtime_supported", true}}}}) : refusal(404, "not_found");
            response.closeConnection = true;
            response.headers.emplace_back("Connection", "close");
        } else if (req.path == "/api/mobile/pairing") {
            response = req.method == "POST" ? pairPhone(req) : refusal(404, "not_found");
            response.closeConnection = true;
            response.headers.emplace_back("Connection", "close");
        } else if (req.path == "/api/mobile/assets") {
            if (req.method != "GET")
                return refusal(404, "not_found");
            PhoneCaller caller = authorisePhone(req);
            response = caller.refusal ? *caller.refusal : listPhoneAssets(*caller.lib, req);
        } else if (const auto rest = idAfter(req.path, "/api/mobile/assets"); rest && rest->ends_with("/preview")) {
            if (req.method != "GET")
                return refusal(404, "not_found");
            PhoneCaller caller = authorisePhone(req);
            // For "/api/mobile/assets/abc/preview" the rest is "abc/preview" and the id "abc". A
            // doubled slash leaves an empty id, refused below.
            const std::string assetId = rest->substr(0, rest->size() - std::char_traits<char>::length("/preview"));
            if (caller.refusal)
                response = *caller.refusal;
            else if (assetId.empty() || assetId.find('/') != std::string::npos || !phoneMaySee(*caller.lib, assetId))
                response = refusal(404, "asset_not_found");
            else
                response = serveAssetPreview(*caller.lib, assetId, req);
        } else {
            response = refusal(404, "not_found");
        }
    } catch (const std::exception &) {
        response = refusal(500, "internal_error");
    }
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return response;
}

void syncMobileAccess(const std::shared_ptr<Library> &lib)
{
    Pairing::instance().sync(lib);
}

uint16_t mobileServerPort()
{
    return Pairing::instance().port();
}

void endPairingStreams()
{
    Pairing::instance().endStreams();
}

void stopMobileAccess()
{
    Pairing::instance().stopAll();
}

void advancePairingClockForTests(std::chrono::seconds by)
{
    Pairing::instance().advance(by);
}

} // namespace qe
