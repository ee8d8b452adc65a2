#include "store/settings_store.h"

#include "core/events.h"
#include "core/failure.h"
#include "core/util.h"
#include "engine_types_events.h"
#include "store/folder_store.h"
#include "store/library_keys.h"

#include <sodium.h>

#include <vector>

namespace qe {

namespace {
bool isSecurityKey(const std::string &key)
{
    return key == kMasterPasswordHashKey || key == kUseMasterPasswordKey;
}

void announce(Library &lib, const std::vector<std::string> &keys)
{
    for (const auto &key : keys)
        Events::instance().broadcast(EngineEvent{EngineEvent_SETTING_CHANGED{lib.id(), key}});
}

void refuseSecurityKey(const std::string &key)
{
    if (isSecurityKey(key))
        throw Failure("The setting " + key + " changes only through the master password");
}

void writeSetting(Library &lib, const std::string &key, const std::string &value)
{
    lib.db()
        .prepare("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
}

void ensureSodium()
{
    if (sodium_init() < 0)
        throw Failure("The password library could not start");
}

std::string hashPassword(const std::string &password)
{
    if (password.empty())
        throw Failure("The master password cannot be empty");
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    qrx::countPasswordHashRun();
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Failure("Not enough memory to protect the master password");
    return out;
}

} // namespace

MasterPasswordCheck requireMasterPassword(Library &lib, const std::string &password)
{
    if (!getSetting(lib, kMasterPasswordHashKey))
        throw Failure("No master password is set");
    // Under the unlock's count and wait: a change or removal is no faster way to guess.
    MasterPasswordCheck check;
    switch (FolderSessions::instance().tryMasterPassword(lib, password, &check.key)) {
    case FolderSessions::Attempt::Blocked:
        throw Failure("Too many attempts; wait a moment and try again", EngineErrorCode::tooManyAttempts);
    case FolderSessions::Attempt::Refused:
        throw Failure("Incorrect current password", EngineErrorCode::wrongPassword);
    case FolderSessions::Attempt::Accepted:
        break;
    }
    check.accepted = true;
    return check;
}

namespace {

void writeHash(Library &lib, const std::string &hash)
{
    writeSetting(lib, kMasterPasswordHashKey, hash);
    writeSetting(lib, kUseMasterPasswordKey, "true");
}

void announceSecurity(Library &lib)
{
    announce(lib, {kMasterPasswordHashKey, kUseMasterPasswordKey});
}
} // namespace

std::optional<std::string> getSetting(Library &lib, const std::string &key)
{
    // A short read: while a long write runs (a password removal decrypting every file) it reads
    // a committed state on a reader rather than waiting its turn on the write connection.
    const ReadScope read(lib.db(), ReadScope::Length::Short);
    auto q = lib.db().prepare("SELECT value FROM settings WHERE key = ?");
    q.bind(1, key);
    if (q.step())
        return q.text(0);
    return std::nullopt;
}

void setSetting(Library &lib, const std::string &key, const std::string &value)
{
    refuseSecurityKey(key);
    lib.db().transaction([&] { writeSetting(lib, key, value); });
    announce(lib, {key});
}

void deleteSetting(Library &lib, const std::string &key)
{
    refuseSecurityKey(key);
    lib.db().transaction([&] { lib.db().prepare("DELETE FROM settings WHERE key = ?").bind(1, key).run(); });
    announce(lib, {key});
}

void clearAllSettings(Library &lib)
{
    // Every key of the library's security stays: the master password, and mobile access with its
    // token (whatever "library.security." names).
    std::vector<std::string> removed;
    lib.db().transaction([&] {
        auto q = lib.db().prepare("SELECT key FROM settings WHERE substr(key, 1, ?) <> ? ORDER BY key");
        q.bind(1, int64_t(kSecurityKeyPrefix.size())).bind(2, std::string(kSecurityKeyPrefix));
        while (q.step())
            removed.push_back(q.text(0));
        q.reset();
        lib.db()
            .prepare("DELETE FROM settings WHERE substr(key, 1, ?) <> ?")
            .bind(1, int64_t(kSecurityKeyPrefix.size()))
            .bind(2, std::string(kSecurityKeyPrefix))
            .run();
    });
    announce(lib, removed);
}

void setMasterPassword(Library &lib, const std::string &newPassword)
{
    // Replacing an existing password goes through the change call, which checks the current one.
    if (getSetting(lib, kMasterPasswordHashKey))
        throw Failure("A master password is already set; change it with the current password");
    if (encryptedAssetCount(lib) > 0)
        throw Failure("This library holds encrypted files sealed with an earlier password");
    const std::string hash = hashPassword(newPassword);
    // The hash and the sealed key are written together, so one never stands without the other.
    lib.db().transaction([&] {
        writeHash(lib, hash);
        createLibraryKey(lib, newPassword);
    });
    announceSecurity(lib);
}

void changeMasterPassword(Library &lib, const std::string &currentPassword, const std::string &newPassword)
{
    const MasterPasswordCheck current = requireMasterPassword(lib, currentPassword);
    const std::string hash = hashPassword(newPassword);
    // The same key sealed again: no file has to be encrypted anew.
    lib.db().transaction([&] {
        writeHash(lib, hash);
        if (current.key)
            resealLibraryKey(lib, *current.key, newPassword);
        else
            createLibraryKey(lib, newPassword);
    });
    announceSecurity(lib);
}

void removeMasterPassword(Library &lib)
{
    std::vector<std::string> lifted;
    lib.db().transaction([&] {
        // Checked inside the write, so no file can be sealed between the check and the removal.
        if (encryptedAssetCount(lib) > 0)
            throw Failure("Decrypt every encrypted folder before turning off the master password");
        // A folder left protected could only be opened with the password that goes now.
        auto q = lib.db().prepare("SELECT id FROM folders WHERE security_level IS NOT NULL OR is_locked <> 0");
        while (q.step())
            lifted.push_back(q.text(0));
        q.reset();
        auto lift = lib.db().prepare("UPDATE folders SET is_locked = 0, security_level = NULL, updated_at = ? WHERE id = ?");
        for (const auto &id : lifted) {
            lift.bind(1, nowMillis()).bind(2, id);
            lift.run();
        }
        lib.db()
            .prepare("DELETE FROM settings WHERE key IN (?, ?)")
            .bind(1, kMasterPasswordHashKey)
            .bind(2, kUseMasterPasswordKey)
            .run();
        removeLibraryKey(lib);
    });
    for (const auto &id : lifted)
        FolderSessions::instance().lock(id);
    announceSecurity(lib);
}

bool verifyMasterPassword(Library &lib, const std::string &password)
{
    return checkMasterPassword(lib, password).accepted;
}

} // namespace qe
