/*
 * Keeps the paired-device rows of a library's database, from pairing to revocation, and finds the
 * row that a presented token belongs to. Pairing cleans the name, draws a random secret and stores
 * only its hash; a later lookup hashes what the device presents and compares that with the stored
 * hashes. A device moves between "trusted" and "paused" freely, while "revoked" is final here
 * unless the whole table is replaced. The functions hold no state of their own, and each write
 * runs in a transaction.
 */
#include "store/mobile_device_store.h"

#include "core/util.h"
#include "store/database.h"

#include <sodium.h>

namespace qe {

namespace {

// Counted in UTF-8 sequences, not bytes, so a stored name can take up to 256 bytes.
constexpr size_t kNameLimit = 64;

// Reads by position: the SELECT must list its columns in the order of the fields of MobileDevice,
// with the nullable revoked_at last.
MobileDevice readDevice(Statement &q)
{
    return {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.optText(6)};
}

// The length of the UTF-8 sequence `lead` starts, 0 for a byte that starts none.
size_t sequenceLength(unsigned char lead)
{
    // The high bits of the lead byte give the length: 0xE2 & 0xF0 is 0xE0, so 3. A continuation
    // byte (0x80 to 0xBF) matches no case and gives 0.
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

std::string cleanDeviceName(const std::string &name)
{
    // Whole characters only: a malformed byte is dropped, so the stored name is valid UTF-8.
    std::vector<std::string> chars;
    for (size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const size_t n = sequenceLength(lead);
        bool whole = n > 0 && i + n <= name.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            // Skips one byte, not the length the lead promised, so a good character after a broken
            // one survives: E2 41 loses E2 and keeps "A".
            ++i;
            continue;
        }
        std::string c = name.substr(i, n);
        // Must advance before the control character test, whose `continue` would otherwise loop on
        // the same character for ever.
        i += n;
        // C0, DEL and C1 controls (U+0080..U+009F are C2 80..C2 9F).
        if ((n == 1 && (lead < 0x20 || lead == 0x7F)) || (n == 2 && lead == 0xC2 && static_cast<unsigned char>(c[1]) < 0xA0))
            continue;
        chars.push_back(std::move(c));
    }
    while (!chars.empty() && chars.front() == " ")
        chars.erase(chars.begin());
    while (!chars.empty() && chars.back() == " ")
        chars.pop_back();
    if (chars.size() > kNameLimit)
        chars.resize(kNameLimit);
    // The cut can expose a space that was inside the name, for example when character 64 is one,
    // so the end is trimmed again.
    while (!chars.empty() && chars.back() == " ")
        chars.pop_back();
    std::string out;
    for (const auto &c : chars)
        out += c;
    return out.empty() ? "Mobile device" : out;
}

std::string newDeviceSecret()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // The length macro counts the terminating NUL: 32 bytes give 43 characters and a 44 byte
    // buffer.
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

std::string deviceTokenHash(const std::string &token)
{
    unsigned char hash[crypto_generichash_BYTES];
    // Unkeyed and without salt, so the same token gives the same hash each time, which the lookup
    // relies on. Changing the hash or its hex form would stop stored devices from matching.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(token.data()), token.size(), nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

std::vector<MobileDevice> listMobileDevices(Library &lib)
{
    std::vector<MobileDevice> out;
    auto q = lib.db().prepare("SELECT id, display_name, trust_state, token_hash, created_at, updated_at, revoked_at "
                              "FROM mobile_devices ORDER BY created_at, id");
    while (q.step())
        out.push_back(readDevice(q));
    return out;
}

std::pair<MobileDevice, std::string> addMobileDevice(Library &lib, const std::string &displayName)
{
    // The clear token leaves only through the return value; the row gets its hash, so it can't be
    // recovered later.
    const std::string token = newDeviceSecret();
    const std::string now = nowIso();
    MobileDevice device{uuidV4(), cleanDeviceName(displayName), "trusted", deviceTokenHash(token), now, now, std::nullopt};
    lib.db().transaction([&] {
        auto q = lib.db().prepare("INSERT INTO mobile_devices (id, display_name, trust_state, token_hash, created_at, updated_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?)");
        q.bind(1, device.id).bind(2, device.displayName).bind(3, device.trustState).bind(4, device.tokenHash);
        q.bind(5, device.createdAt).bind(6, device.updatedAt);
        q.run();
    });
    return {device, token};
}

DeviceUpdate setMobileDeviceEnabled(Library &lib, const std::string &deviceId, bool enabled)
{
    DeviceUpdate outcome = DeviceUpdate::missing;
    lib.db().transaction([&] {
        auto find = lib.db().prepare("SELECT trust_state FROM mobile_devices WHERE id = ?");
        find.bind(1, deviceId);
        if (!find.step())
            return;
        const std::string state = find.text(0);
        find.reset();
        if (state == "revoked")
            return;
        const char *wanted = enabled ? "trusted" : "paused";
        // Nothing is written when the state already fits, so updated_at keeps the time of the last
        // real change.
        if (state == wanted) {
            outcome = DeviceUpdate::unchanged;
            return;
        }
        auto q = lib.db().prepare("UPDATE mobile_devices SET trust_state = ?, updated_at = ? WHERE id = ?");
        q.bind(1, wanted).bind(2, nowIso()).bind(3, deviceId);
        q.run();
        outcome = DeviceUpdate::changed;
    });
    return outcome;
}

bool revokeMobileDevice(Library &lib, const std::string &deviceId)
{
    bool done = false;
    lib.db().transaction([&] {
        const std::string now = nowIso();
        // The state condition keeps the first revoked_at: a second call matches no row, changes()
        // is 0 and the result is false.
        auto q = lib.db().prepare("UPDATE mobile_devices SET trust_state = 'revoked', updated_at = ?, revoked_at = ? "
                                  "WHERE id = ? AND trust_state <> 'revoked'");
        q.bind(1, now).bind(2, now).bind(3, deviceId);
        q.run();
        done = lib.db().changes() > 0;
    });
    return done;
}

std::optional<MobileDevice> mobileDeviceForToken(Library &lib, const std::string &token)
{
    const std::string hash = deviceTokenHash(token);
    std::optional<MobileDevice> found;
    // Every row is compared, so how long this takes says nothing about which hash came close.
    for (MobileDevice &d : listMobileDevices(lib)) {
        // The sizes must match first, because sodium_memcmp reads hash.size() bytes from both
        // sides. A match is returned whatever its trust state, so the caller has to look at
        // trustState.
        if (d.tokenHash.size() == hash.size() && sodium_memcmp(d.tokenHash.data(), hash.data(), hash.size()) == 0)
            found = std::move(d);
    }
    return found;
}

void replaceMobileDevices(Library &lib, const std::vector<MobileDevice> &devices)
{
    // Delete and inserts share one transaction, so the table isn't committed empty in between.
    // Rows go in as given, with ids, hashes and times kept, so existing tokens still match; an
    // empty list clears the table.
    lib.db().transaction([&] {
        lib.db().exec("DELETE FROM mobile_devices");
        for (const MobileDevice &d : devices) {
            auto q = lib.db().prepare("INSERT INTO mobile_devices (id, display_name, trust_state, token_hash, created_at, "
                                      "updated_at, revoked_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
            q.bind(1, d.id).bind(2, d.displayName).bind(3, d.trustState).bind(4, d.tokenHash).bind(5, d.createdAt);
            q.bind(6, d.updatedAt).bind(7, d.revokedAt);
            q.run();
        }
    });
}

} // namespace qe
