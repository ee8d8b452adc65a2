/*
 * Keeps a library's encryption key sealed under the master password, works out which folders and
 * assets call for encryption, and holds the opened key in memory. A password is stretched into a
 * wrapping key, which seals or opens the random library key kept in one database row. Folder
 * levels are resolved down the tree first, and an asset then takes the strongest level among its
 * folders. KeyVault holds one key at a time, tagged with its library's id, and tells its listeners
 * after each change.
 */
#include "store/library_keys.h"

#include "core/failure.h"
#include "store/settings_store.h"
#include "store/sql.h"

#include <cstring>
#include <functional>
#include <set>

#include <sodium.h>

namespace qe {

namespace {

// Authenticated with the sealed key but not stored beside it. Sealing and opening must use the
// same text, so changing it would make existing rows fail to open.
constexpr const char *kSealLabel = "quonta-library-key-1";

// Holds the wrapping key in sodium's guarded memory, which sodium_free wipes on release, also when
// an exception unwinds. Copying is disabled because two owners would free the same block.
struct Derived {
    unsigned char *bytes = nullptr;
    Derived() : bytes(static_cast<unsigned char *>(sodium_malloc(crypto_aead_xchacha20poly1305_ietf_KEYBYTES)))
    {
        if (!bytes)
            throw Failure("Not enough memory to hold the library key");
    }
    ~Derived() { sodium_free(bytes); }
    Derived(const Derived &) = delete;
    Derived &operator=(const Derived &) = delete;
};

// The same password, salt and costs always give the same wrapping key, so all but the password are
// stored beside the sealed key. `salt` must point at crypto_pwhash_SALTBYTES bytes, since no
// length is passed.
void derive(Derived &out, const std::string &password, const unsigned char *salt, unsigned long long ops, size_t mem)
{
    qrx::countPasswordHashRun();
    if (crypto_pwhash(out.bytes, crypto_aead_xchacha20poly1305_ietf_KEYBYTES, password.data(), password.size(), salt,
                      ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Failure("Not enough memory to protect the library key");
}

// Each call draws a new salt and nonce, so sealing the same key twice under one password gives
// unrelated rows. The row id is fixed at 1, so a second call replaces the first seal instead of
// adding another.
void storeSealed(Library &lib, const qrx::SecretKey &key, const std::string &password)
{
    if (password.empty())
        throw Failure("The master password cannot be empty");
    unsigned char salt[crypto_pwhash_SALTBYTES];
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    randombytes_buf(salt, sizeof salt);
    randombytes_buf(nonce, sizeof nonce);
    const unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    Derived wrapping;
    derive(wrapping, password, salt, ops, mem);
    unsigned char sealed[qrx::kKeyBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES];
    unsigned long long sealedLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed, &sealedLength, key.data(), qrx::kKeyBytes,
                                               reinterpret_cast<const unsigned char *>(kSealLabel),
                                               std::strlen(kSealLabel), nullptr, nonce, wrapping.bytes);
    // The slow derivation is finished by now, so the transaction covers just the write.
    lib.db().transaction([&] {
        lib.db()
            .prepare("INSERT INTO library_keys (id, salt, opslimit, memlimit, nonce, sealed) VALUES (1, ?, ?, ?, ?, ?) "
                     "ON CONFLICT (id) DO UPDATE SET salt = excluded.salt, opslimit = excluded.opslimit, "
                     "memlimit = excluded.memlimit, nonce = excluded.nonce, sealed = excluded.sealed")
            .bindBlob(1, salt, sizeof salt)
            .bind(2, int64_t(ops))
            .bind(3, int64_t(mem))
            .bindBlob(4, nonce, sizeof nonce)
            .bindBlob(5, sealed, size_t(sealedLength))
            .run();
    });
}
} // namespace

bool hasLibraryKey(Library &lib)
{
    auto q = lib.db().prepare("SELECT 1 FROM library_keys WHERE id = 1");
    return q.step();
}

// Gives one of three results: refused, accepted with the key, or accepted without a key when the
// library has only a password hash. Callers must therefore test `key` separately from `accepted`.
// Damaged sizes or costs throw instead of counting as a wrong password.
MasterPasswordCheck checkMasterPassword(Library &lib, const std::string &password)
{
    if (sodium_init() < 0)
        throw Failure("The password library could not start");
    MasterPasswordCheck result;
    // Refused before any hashing; storeSealed does not seal under an empty password either.
    if (password.empty())
        return result;
    std::vector<uint8_t> salt, nonce, sealed;
    int64_t ops = 0, mem = 0;
    {
        // The statement ends with this block, so no read stays open during the slow derivation
        // below.
        auto q = lib.db().prepare("SELECT salt, opslimit, memlimit, nonce, sealed FROM library_keys WHERE id = 1");
        if (q.step()) {
            salt = q.blob(0);
            ops = q.int64(1);
            mem = q.int64(2);
            nonce = q.blob(3);
            sealed = q.blob(4);
        }
    }
    // No sealed key yet: the password is checked against the hash in the settings. Without that
    // hash there is nothing to match, and the password is refused.
    if (sealed.empty()) {
        const auto hash = getSetting(lib, kMasterPasswordHashKey);
        if (!hash)
            return result;
        qrx::countPasswordHashRun();
        result.accepted = crypto_pwhash_str_verify(hash->c_str(), password.data(), password.size()) == 0;
        return result;
    }
    // derive and the decryption take the salt and nonce as bare pointers, so their lengths must be
    // right before use. The costs are checked as signed numbers before the casts, where a negative
    // one would turn huge, and memory is capped at 2^32 bytes, 4 GiB.
    if (salt.size() != crypto_pwhash_SALTBYTES || nonce.size() != crypto_aead_xchacha20poly1305_ietf_NPUBBYTES ||
        sealed.size() != qrx::kKeyBytes + crypto_aead_xchacha20poly1305_ietf_ABYTES || ops <= 0 || mem <= 0 ||
        uint64_t(mem) > (uint64_t(1) << 32))
        throw Failure("The library key is damaged");
    Derived wrapping;
    derive(wrapping, password, salt.data(), (unsigned long long)ops, size_t(mem));
    auto key = std::make_shared<qrx::SecretKey>();
    unsigned long long length = 0;
    // Opening checks the authentication tag, so a wrong password fails here instead of yielding a
    // wrong key. The half-made key is then dropped with the local pointer.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(key->data(), &length, nullptr, sealed.data(), sealed.size(),
                                                   reinterpret_cast<const unsigned char *>(kSealLabel),
                                                   std::strlen(kSealLabel), nonce.data(), wrapping.bytes) != 0)
        return result;
    result.accepted = true;
    result.key = std::move(key);
    return result;
}

// The key is returned only once its seal is stored, so a failed write throws before anyone can
// encrypt with it. A key already in the row is overwritten.
std::shared_ptr<const qrx::SecretKey> createLibraryKey(Library &lib, const std::string &password)
{
    auto key = qrx::SecretKey::random();
    storeSealed(lib, *key, password);
    return key;
}

// Changes the wrapping and not the key, so files encrypted with it stay readable after a password
// change.
void resealLibraryKey(Library &lib, const qrx::SecretKey &key, const std::string &newPassword)
{
    storeSealed(lib, key, newPassword);
}

void removeLibraryKey(Library &lib)
{
    lib.db().transaction([&] { lib.db().prepare("DELETE FROM library_keys").run(); });
}

// Goes by the path's ending, not by folder levels, so it counts files already encrypted even if
// their folder no longer asks for it.
int64_t encryptedAssetCount(Library &lib)
{
    auto q = lib.db().prepare("SELECT count(*) FROM assets WHERE is_managed = 1 AND lower(file_path) LIKE '%.qrx'");
    q.step();
    return q.int64(0);
}

std::vector<FolderLevelRow> folderLevels(Library &lib)
{
    auto q = lib.db().prepare("SELECT id, parent_id, security_level FROM folders");
    std::vector<FolderLevelRow> out;
    while (q.step())
        out.push_back({q.text(0), q.optText(1), q.optText(2)});
    return out;
}

// The result lists just the folders with an encrypting level, own or inherited. `ignoring` blanks
// that folder's own level, which shows what would still apply without it: it and its subfolders
// keep whatever comes from above.
std::map<std::string, qrx::Level> encryptingFolderLevels(Library &lib, const std::optional<std::string> &ignoring)
{
    const auto rows = folderLevels(lib);
    std::map<std::string, const FolderLevelRow *> byId;
    for (const auto &r : rows)
        byId[r.id] = &r;
    // Each folder's strongest level is its own or its parent's, known once per folder: a walk
    // up stops at the first folder already known, so a long chain costs its length, not its
    // square. A folder met again on the way up (a cycle in damaged data) ends the walk.
    std::map<std::string, std::optional<qrx::Level>> known;
    auto ownLevel = [&](const FolderLevelRow &r) -> std::optional<qrx::Level> {
        if (!r.level || (ignoring && r.id == *ignoring))
            return std::nullopt;
        return qrx::levelFromName(*r.level);
    };
    for (const auto &r : rows) {
        std::vector<const FolderLevelRow *> path;
        std::set<std::string> onPath;
        std::optional<qrx::Level> best;
        for (const FolderLevelRow *at = &r; at;) {
            if (auto k = known.find(at->id); k != known.end()) {
                best = k->second;
                break;
            }
            if (!onPath.insert(at->id).second)
                break;
            path.push_back(at);
            // A parent id with no row ends the walk, so an orphaned folder is treated as a top
            // one.
            const auto parent = at->parentId ? byId.find(*at->parentId) : byId.end();
            at = parent == byId.end() ? nullptr : parent->second;
        }
        // The path was gathered from the bottom up, so it is replayed from the top and `best` can
        // only grow. With A at a low level, B below it without one and C below B at a higher one,
        // starting from C gives A low, B low, C high.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (const auto level = ownLevel(**it); level && (!best || *level > *best))
                best = level;
            known.emplace((*it)->id, best);
        }
    }
    std::map<std::string, qrx::Level> out;
    for (const auto &[id, level] : known)
        if (level)
            out[id] = *level;
    return out;
}

namespace {
// `condition` and `close` are raw SQL around one bound JSON list, so they must be fixed text and
// their brackets must match. Any number of ids takes a single parameter.
std::vector<EncryptionMember> membersWhere(Library &lib, const char *condition, const std::vector<std::string> &ids,
                                           const char *close)
{
    Sql q("SELECT a.id, a.file_path, a.mime_type, "
          "(SELECT json_group_array(fa.folder_id) FROM folder_assets fa WHERE fa.asset_seq = a.seq) "
          "FROM assets a WHERE a.is_managed = 1 AND a.file_path NOT LIKE 'quonta://%' AND ");
    q << condition;
    q.bind(jsonTextList(ids)) << close << " ORDER BY a.seq";
    auto st = q.prepare(lib.db());
    std::vector<EncryptionMember> out;
    while (st.step()) {
        EncryptionMember m{st.text(0), st.text(1), st.text(2), {}};
        // Parsing is told not to throw; text that is not valid JSON fails the array test and
        // leaves the member without folders.
        const auto folders = nlohmann::json::parse(st.text(3), nullptr, false);
        if (folders.is_array())
            for (const auto &f : folders)
                if (f.is_string())
                    m.folderIds.push_back(f.get<std::string>());
        out.push_back(std::move(m));
    }
    return out;
}
} // namespace

std::vector<EncryptionMember> managedMembersOf(Library &lib, const std::vector<std::string> &folderIds)
{
    return membersWhere(lib, "a.seq IN (SELECT asset_seq FROM folder_assets WHERE folder_id IN (SELECT value FROM json_each(",
                        folderIds, ")))");
}

// Returns members in the caller's order, where the query gives them by seq. Ids without a match
// are skipped and repeated ones repeat: b, x, b with x unknown gives b, b. That is why members are
// copied out and not moved.
std::vector<EncryptionMember> managedMembersByIds(Library &lib, const std::vector<std::string> &assetIds)
{
    auto found = membersWhere(lib, "a.id IN (SELECT value FROM json_each(", assetIds, "))");
    std::vector<EncryptionMember> out;
    for (const auto &id : assetIds)
        for (auto &m : found)
            if (m.assetId == id)
                out.push_back(m);
    return out;
}

// Looking at direct folders is enough when `levels` comes from encryptingFolderLevels, which has
// already passed parents' levels down. No value means that none of the asset's folders encrypts.
std::optional<qrx::Level> levelFor(const EncryptionMember &member, const std::map<std::string, qrx::Level> &levels)
{
    std::optional<qrx::Level> best;
    for (const auto &f : member.folderIds)
        if (const auto it = levels.find(f); it != levels.end() && (!best || it->second > *best))
            best = it->second;
    return best;
}

KeyVault &KeyVault::instance()
{
    // Never deleted, so code still running while the process shuts down can use the vault.
    static KeyVault *vault = new KeyVault();
    return *vault;
}

// Replaces whatever was held, also another library's key. The lock is released before changed(),
// which takes the same mutex.
void KeyVault::hold(const std::string &libraryId, std::shared_ptr<const qrx::SecretKey> key)
{
    {
        std::lock_guard lock(m_mutex);
        m_libraryId = libraryId;
        m_key = std::move(key);
    }
    changed();
}

// The caller shares ownership, so work already under way keeps its key after drop().
std::shared_ptr<const qrx::SecretKey> KeyVault::key(const std::string &libraryId) const
{
    std::lock_guard lock(m_mutex);
    return m_libraryId == libraryId ? m_key : nullptr;
}

void KeyVault::drop()
{
    {
        std::lock_guard lock(m_mutex);
        m_key.reset();
        m_libraryId.clear();
    }
    changed();
}

void KeyVault::onChange(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(std::move(listener));
}

// Listeners run on a copy, outside the lock, so they may call key() or onChange() themselves. One
// added during a round is first called at the next change.
void KeyVault::changed()
{
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(m_mutex);
        listeners = m_listeners;
    }
    for (const auto &l : listeners)
        l();
}

} // namespace qe
