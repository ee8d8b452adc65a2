// The library key that encrypted asset files are sealed with. It is random, stored only sealed
// (XChaCha20-Poly1305) by a key Argon2id derives from the master password, in `library_keys`,
// which no settings call reads or writes; a password change seals the same key again, so no
// file is touched. In clear it lives only in guarded memory, while a folder is unlocked with
// the password or during one encryption call.
#pragma once

#include "crypto/qrx.h"
#include "store/library.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <mutex>
#include <string>

namespace qe {

struct MasterPasswordCheck {
    bool accepted = false;
    // The library key, when the library has one and the password opened it.
    std::shared_ptr<const qrx::SecretKey> key;
};

// Checks `password`: by opening the sealed key when there is one (that is the check), else
// against the stored hash. One Argon2id run either way.
MasterPasswordCheck checkMasterPassword(Library &lib, const std::string &password);
bool hasLibraryKey(Library &lib);
// Makes a new random key sealed with `password`, replacing any (inside the caller's
// transaction when there is one).
std::shared_ptr<const qrx::SecretKey> createLibraryKey(Library &lib, const std::string &password);
// Seals `key` again with `newPassword`.
void resealLibraryKey(Library &lib, const qrx::SecretKey &key, const std::string &newPassword);
void removeLibraryKey(Library &lib);
// Managed assets whose file is encrypted, trashed ones included.
int64_t encryptedAssetCount(Library &lib);

// What encrypting reads of the tree: each folder with its parent and its own level.
struct FolderLevelRow {
    std::string id;
    std::optional<std::string> parentId;
    std::optional<std::string> level;
};
std::vector<FolderLevelRow> folderLevels(Library &lib);
// The effective encryption level of every folder: the strongest encrypting level set on it or
// on a folder above it, leaving out what `ignoring` sets itself (a folder being decrypted or
// re-levelled). Folders under no encrypting level are not listed.
std::map<std::string, qrx::Level> encryptingFolderLevels(Library &lib, const std::optional<std::string> &ignoring = {});

// A managed asset with its stored file path and every folder it is in.
struct EncryptionMember {
    std::string assetId;
    std::string filePath;
    std::string mimeType;
    std::vector<std::string> folderIds;
};
// Managed assets in any of `folderIds`, trashed ones included, whatever the folder protection.
std::vector<EncryptionMember> managedMembersOf(Library &lib, const std::vector<std::string> &folderIds);
// The same for the assets named, in the order given (unknown and referenced ones left out).
std::vector<EncryptionMember> managedMembersByIds(Library &lib, const std::vector<std::string> &assetIds);
// The strongest level any of the member's folders has in `levels`.
std::optional<qrx::Level> levelFor(const EncryptionMember &member, const std::map<std::string, qrx::Level> &levels);

// The key of the open library while a folder is unlocked with the password. Dropped when the
// last folder unlocked that way is locked, and when the library closes or switches.
class KeyVault {
public:
    static KeyVault &instance();
    void hold(const std::string &libraryId, std::shared_ptr<const qrx::SecretKey> key);
    std::shared_ptr<const qrx::SecretKey> key(const std::string &libraryId) const;
    void drop();
    // Called (outside the vault's lock) whenever the held key goes or changes, so whatever was
    // opened with it goes too.
    void onChange(std::function<void()> listener);

private:
    void changed();
    std::vector<std::function<void()>> m_listeners;
    mutable std::mutex m_mutex;
    std::string m_libraryId;
    std::shared_ptr<const qrx::SecretKey> m_key;
};

} // namespace qe
