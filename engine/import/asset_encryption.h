// Encrypting and decrypting the managed files of protected folders, crash-safe and resumable.
//
// Each file is written as "<final name>.qrx.tmp" beside its source, flushed, renamed into place
// and the folder flushed; the row is committed next, and only then are the old file and its
// previews removed. A run cut short at any point leaves a library the next opening tidies
// (cleanUpInterruptedEncryption) into a state where every asset reads back, and a new run
// goes on where the last one stopped.
#pragma once

#include "crypto/qrx.h"
#include "media/previews.h"
#include "store/library.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qe {

// Brings every managed file of the folder's subtree to the folder's new `level` (re-encrypting
// from each file's own level, never twice); files that another encrypting folder holds at a
// stronger level keep it. Referenced files are left alone (app lock only). A wrong password
// changes nothing. Returns how many files changed.
int32_t encryptFolderAssets(Library &lib, const std::string &folderId, const std::string &password,
                            const std::string &level);
// The reverse, for a folder whose protection is being lowered to "ui_only" or removed: files
// no other encrypting folder covers become plain again, with their previews and palette.
int32_t decryptFolderAssets(Library &lib, const std::string &folderId, const std::string &password);
// Every encrypted managed file of the library made plain with `key` (turning the master password
// off), one file at a time as the folder runs are; a failure says how many of how many were done,
// and a new run goes on from there. Returns how many files changed.
int32_t decryptEveryAsset(Library &lib, const std::shared_ptr<const qrx::SecretKey> &key);
// One asset made plain (before it goes to the Trash); answers its file's new path.
std::string decryptAsset(Library &lib, const std::string &assetId, const std::string &password);

// The key to seal or open files with: the password is checked through the unlock's shared
// wait after failures. Throws Failure ("Incorrect password", "Too many attempts ...").
std::shared_ptr<const qrx::SecretKey> libraryKeyFor(Library &lib, const std::string &password);

// What an interrupted run left: ".qrx.tmp" files, ".qrx" files no row names, plaintext whose
// row names its ".qrx", the same for previews, and a row naming a vanished file whose sibling
// (encrypted or plain) exists, as after a restore. Called with the import lock held exclusively.
// It walks every managed file only when files were sealed or opened since its last full walk,
// or after markEncryptionUnsettled, and does nothing otherwise.
void cleanUpInterruptedEncryption(Library &lib);
// The rows may no longer match the files (a restore of older rows): the next clean-up walks.
void markEncryptionUnsettled(const Library &lib);

// Writes `key`-sealed `plain` into `final` through "<final>.tmp" (the temporary name the
// clean-up knows), flushed and renamed, its folder flushed.
void writeEncryptedFile(const Library &lib, const qrx::SecretKey &key, qrx::Level level,
                        const std::filesystem::path &plain, const std::filesystem::path &final);

// The same for bytes held in memory, so that they never lie plain on disk.
void writeEncryptedBytes(const Library &lib, const qrx::SecretKey &key, qrx::Level level, const std::string &bytes,
                         const std::filesystem::path &final);

// How files coming into an encrypting folder are sealed on their way in.
struct Sealing {
    std::shared_ptr<const qrx::SecretKey> key;
    qrx::Level level = qrx::Level::Full;
};
// Seals the asset's plain previews (written a moment ago from a file outside the library) and
// removes them.
void sealPreviews(Library &lib, const qrx::SecretKey &key, const std::string &assetId);
// The sealing an asset in `folderIds` needs: absent when no encrypting folder covers them;
// with the held key, or (when `password` is given) the key that password opens. Throws when
// one is needed and neither gives a key.
std::optional<Sealing> sealingFor(Library &lib, const std::vector<std::string> &folderIds,
                                  const std::optional<std::string> &password);

// A membership change (`change`: an add or a move into `folderId`) under which the assets'
// managed files are sealed when the folder, or one above it, encrypts, as an import into it
// would have sealed them. Refused before anything changes when the folder encrypts and its
// key is not held. An asset that leaves an encrypting folder keeps its encrypted file until
// that folder is decrypted. Answers how many files changed.
int32_t changeMembershipSealing(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId,
                                const std::function<void()> &change);

// An encrypted preview's path beside the plain one.
std::filesystem::path encryptedPreviewPath(const std::filesystem::path &library, const std::string &assetId,
                                           PreviewSize size);

} // namespace qe
