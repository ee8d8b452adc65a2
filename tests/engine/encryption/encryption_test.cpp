/*
 * Checks the encryption of a folder's files against real libraries on disk, through the engine's
 * dispatch, its direct functions and its HTTP server. The base fixture sets a master password and
 * creates one folder; tests import generated files, keep their bytes by asset id, protect the
 * folder and compare what the stored files decrypt to with those bytes. A derived fixture adds the
 * server, a second library and two sessions. One test runs the work in a child process and kills
 * it, so it closes the library here first. Unlock attempts, folder sessions and held keys are
 * shared by the whole process, so the tests reset or lock them where the next step depends on it.
 */
#include "core/app_state.h"
#include "crypto/qrx.h"
#include "engine_harness.h"
#include "http/api_routes.h"
#include "http/api_server.h"
#include "import/asset_encryption.h"
#include "import/importer.h"
#include "media/previews.h"
#include "media_fixtures.h"
#include "store/audio_waveform.h"
#include "store/derived_asset_store.h"
#include "store/folder_store.h"
#include "store/library_keys.h"
#include "store/settings_store.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <poll.h>
#include <fstream>
#include <random>
#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so the child runs with
// the same environment as the test.
extern char **environ;

namespace fs = std::filesystem;
using harness::call;
using harness::errorOf;
using harness::result;
using harness::Unit;
using namespace fixtures;

namespace {

const std::string kPassword = "correct horse battery";

// Reads in binary so no byte is changed. A missing file gives an empty string just like an empty
// one, so a test that needs the file to exist has to check that separately.
std::string bytesOf(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content of an existing file, which lets a test put damaged bytes in a sealed
// file's place and later the good ones back.
void writeBytes(const fs::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The same size and seed give the same bytes on every run, so a test can make the expected content
// again instead of keeping it. Another seed gives other content.
std::string randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto &c : s)
        c = char(rng());
    return s;
}

// Gathers the pieces that decryptFile hands to its callback into one string. When the file is
// refused the exception passes through, and the pieces gathered so far are lost with it.
std::string decrypted(const qe::qrx::SecretKey &key, const fs::path &file)
{
    std::string out;
    qe::qrx::decryptFile(key, file, [&](const unsigned char *d, size_t n) { out.append(reinterpret_cast<const char *>(d), n); });
    return out;
}

// Every 64-byte window of `needles` (leaving out runs of few distinct bytes, which any
// database page or picture header may hold by chance) looked for at every offset of every
// file under `root`.
std::vector<std::string> leaks(const fs::path &root, const std::vector<std::string> &needles)
{
    // The search uses a rolling hash over 64 bytes, so each step of one byte costs the same
    // however long the window is. Comparing every window with every offset directly would be far
    // too slow for files of this size.
    constexpr size_t W = 64;
    constexpr uint64_t B = 1000003;
    // The weight of the oldest byte in a window, B to the power of 63. It wraps around at 64 bits,
    // which is well defined for unsigned numbers and happens alike for both sides of the
    // comparison.
    uint64_t top = 1;
    for (size_t i = 1; i < W; ++i)
        top *= B;
    // Calls `each` with the start and hash of every window of s. Text shorter than 64 bytes has no
    // window, so an empty original adds nothing to look for.
    auto roll = [&](const std::string &s, const std::function<void(size_t, uint64_t)> &each) {
        if (s.size() < W)
            return;
        uint64_t h = 0;
        for (size_t i = 0; i < W; ++i)
            h = h * B + uint8_t(s[i]);
        each(0, h);
        for (size_t i = W; i < s.size(); ++i) {
            // Takes out the oldest byte, shifts the rest by one place and adds the new byte. With
            // a window of 3 over "abcd", a*B*B + b*B + c becomes b*B*B + c*B + d. The new window
            // starts at i - W + 1, so i = 64 gives offset 1.
            h = (h - uint8_t(s[i - W]) * top) * B + uint8_t(s[i]);
            each(i - W + 1, h);
        }
    };
    // Maps a hash to the needle's index and the offset in it. Several windows may share one hash,
    // hence the multimap.
    std::unordered_multimap<uint64_t, std::pair<size_t, size_t>> windows;
    for (size_t n = 0; n < needles.size(); ++n)
        roll(needles[n], [&](size_t at, uint64_t h) {
            // Counts the different byte values in the window. A run of 64 zeros has one and is
            // left out; only windows with at least 16 are kept.
            bool seen[256] = {};
            int distinct = 0;
            for (size_t i = at; i < at + W; ++i)
                if (!seen[uint8_t(needles[n][i])]) {
                    seen[uint8_t(needles[n][i])] = true;
                    ++distinct;
                }
            if (distinct >= 16)
                windows.emplace(h, std::make_pair(n, at));
        });
    std::vector<std::string> found;
    // Walks everything under the root, so the database, the caches and the thumbnails are searched
    // as well as the assets themselves.
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        const std::string hay = bytesOf(e.path());
        bool hit = false;
        // roll() cannot be stopped early, so after the first hit the remaining calls return at
        // once.
        roll(hay, [&](size_t at, uint64_t h) {
            if (hit)
                return;
            // An equal hash only makes a candidate. The 64 bytes are then compared themselves, so
            // two different windows with the same hash are not reported as a leak.
            auto [b, end] = windows.equal_range(h);
            for (; b != end; ++b)
                if (hay.compare(at, W, needles[b->second.first], b->second.second, W) == 0)
                    hit = true;
        });
        if (hit)
            found.push_back(e.path().string());
    }
    return found;
}

// Gives each test a library with the master password set and an empty, unprotected folder
// "Secret". The usual course is to import, call protect() and then expectAllReadBack().
class EncryptionTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;
    TempDir src;
    std::string folderId;
    std::map<std::string, std::string> originals; // asset id -> bytes
    // Records as they were at import. Their file paths go out of date once a file is sealed or
    // renamed, so use fileOf() for the current place.
    std::map<std::string, qe::Asset> assets;

    void SetUp() override
    {
        // The count of failed attempts outlives a library, so wrong guesses made by an earlier
        // test could otherwise make this one wait.
        qe::resetUnlockAttempts();
        ASSERT_EQ(call("setMasterPassword", kPassword).action, 0);
        folderId = result<qe::Folder>(call("createFolder", std::string("Secret"), std::optional<std::string>(),
                                           std::optional<std::string>()))
                       .id;
    }

    // Imports the files into the folder (still unprotected) and remembers their bytes.
    void importIntoFolder(const std::vector<fs::path> &files)
    {
        // Call it before protect(), since no password is given for the import. The files must lie
        // directly in src, because their bytes are looked up there by the name the asset got.
        std::vector<std::string> paths;
        for (const auto &f : files)
            paths.push_back(f.string());
        auto imported = result<std::vector<qe::Asset>>(call("importAssets", paths, std::optional<std::string>(folderId),
                                                            std::optional<std::string>(), qe::ImportMode::managed, true));
        ASSERT_EQ(imported.size(), files.size());
        // Matched by file name and stored by id, so the order in which the import returns the
        // assets does not matter.
        for (auto &a : imported) {
            originals[a.id] = bytesOf(src / a.filename);
            assets[a.id] = a;
        }
    }

    // A few shapes: empty, exactly one message, past the first MiB, a picture with previews.
    void importMixedFiles()
    {
        // The sizes sit on the edges of the format: nothing at all, one full message of kChunk
        // bytes, and 300001 bytes more than the fast level seals, which leaves that many in clear
        // at the end. Only the photo has previews.
        writeBytes(src / "empty.bin", "");
        writeBytes(src / "chunk.bin", randomBytes(qe::qrx::kChunk, 1));
        writeBytes(src / "large.bin", randomBytes(qe::qrx::kHeadBytes + 300001, 2));
        writeJpeg(src / "photo.jpg", 640, 480, {200, 30, 30}, {30, 30, 200});
        importIntoFolder({src / "empty.bin", src / "chunk.bin", src / "large.bin", src / "photo.jpg"});
    }

    // Looks the record up at each call, because sealing, decrypting and renaming change the stored
    // path. The asset must exist, as the record is used without a check.
    fs::path fileOf(const std::string &assetId)
    {
        auto record = qe::findAssetRecord(*lib.lib, assetId);
        return fs::path(qe::absoluteAssetPath(*lib.lib, *record));
    }

    // Gets the library's key through kPassword, so it is of use only while that is still the
    // password.
    std::shared_ptr<const qe::qrx::SecretKey> key()
    {
        return qe::checkMasterPassword(*lib.lib, kPassword).key;
    }

    // Sets the folder's level and then encrypts its files, which are two separate calls. The reply
    // is that of the second; when it succeeds it holds the number of files that were changed.
    harness::Reply protect(const std::string &level)
    {
        EXPECT_EQ(call("setFolderPassword", folderId, level).action, 0);
        return call("encryptFolderAssets", folderId, kPassword, level);
    }

    // Every asset reads back equal to its original, plain or decrypted, at `level` (absent: plain).
    void expectAllReadBack(std::optional<qe::qrx::Level> level)
    {
        // Asked for in any case but used only for sealed files, so the plain check also works
        // after the password has been changed or turned off.
        const auto k = key();
        for (const auto &[id, bytes] : originals) {
            const fs::path file = fileOf(id);
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            // The ending and the bytes are both checked: a file that was decrypted but kept its
            // sealed name would read back equal and still be wrong.
            if (!level) {
                EXPECT_FALSE(qe::qrx::isEncryptedPath(file.string())) << file;
                EXPECT_EQ(bytesOf(file), bytes) << file;
                continue;
            }
            ASSERT_TRUE(qe::qrx::isEncryptedPath(file.string())) << file;
            // The level comes from the file's own header and not from the folder's setting, so a
            // file left at the old level after a switch is noticed.
            EXPECT_EQ(qe::qrx::readInfo(file).level, *level) << file;
            EXPECT_EQ(decrypted(*k, file), bytes) << file;
        }
    }
};

// Takes four files through encrypt, repeat, switch, single decrypt and full decrypt, in both
// orders of the two levels, and watches the previews and the palette along the way.
TEST_F(EncryptionTest, EachLevelEncryptsSwitchesAndDecryptsByteEqual)
{
    importMixedFiles();
    const std::string photoId = [&] {
        for (auto &[id, a] : assets)
            if (a.filename == "photo.jpg")
                return id;
        return std::string();
    }();
    // Taken while the preview is still in clear, as the reference for the sealed copy and for the
    // one that comes back. The check below keeps two missing files from passing as equal.
    const std::string previewBytes = bytesOf(qe::previewPath(lib.lib->folder(), photoId, qe::PreviewSize::Large));
    ASSERT_FALSE(previewBytes.empty());
    // Each level is once the starting point and once the target of the switch, since re-encrypting
    // has to read a file at the level it has now.
    for (const auto &[first, second] : {std::pair{qe::qrx::Level::FastHeader, qe::qrx::Level::Full},
                                        std::pair{qe::qrx::Level::Full, qe::qrx::Level::FastHeader}}) {
        SCOPED_TRACE(qe::qrx::levelName(first));
        EXPECT_EQ(result<int32_t>(protect(qe::qrx::levelName(first))), 4);
        // Opens the folder without the password, so no key is held. The calls that follow are
        // given the password themselves.
        qe::FolderSessions::instance().unlock(folderId);
        expectAllReadBack(first);
        // The previews are sealed too, and the palette is not kept.
        EXPECT_FALSE(fs::exists(qe::previewPath(lib.lib->folder(), photoId, qe::PreviewSize::Large)));
        EXPECT_EQ(decrypted(*key(), qe::encryptedPreviewPath(lib.lib->folder(), photoId, qe::PreviewSize::Large)), previewBytes);
        // A palette stored in clear would tell the colours of a sealed picture, so it has to go
        // along with the preview.
        EXPECT_TRUE(qe::assetPalette(*lib.lib, photoId).empty());
        // Again at the same level: nothing to do.
        EXPECT_EQ(result<int32_t>(call("encryptFolderAssets", folderId, kPassword, std::string(qe::qrx::levelName(first)))), 0);
        // Switching re-encrypts each file from its own level, once.
        EXPECT_EQ(result<int32_t>(protect(qe::qrx::levelName(second))), 4);
        expectAllReadBack(second);
        // One asset on its own, as before the Trash.
        const std::string path = result<std::string>(call("decryptAsset", photoId, kPassword));
        // The call returns the new plain path, which must agree with the stored record. Its
        // previews come back in the same call, although the other three files stay sealed.
        EXPECT_EQ(path, fileOf(photoId).string());
        EXPECT_EQ(bytesOf(path), originals[photoId]);
        EXPECT_EQ(bytesOf(qe::previewPath(lib.lib->folder(), photoId, qe::PreviewSize::Large)), previewBytes);
        // Down to app lock: the rest comes back, with previews and colours.
        EXPECT_EQ(result<int32_t>(call("decryptFolderAssets", folderId, kPassword)), 3);
        // Leaves the folder without an encrypting level, so the second round of the loop starts
        // from plain files again.
        ASSERT_EQ(call("setFolderPassword", folderId, std::string("ui_only")).action, 0);
        expectAllReadBack(std::nullopt);
        EXPECT_FALSE(qe::assetPalette(*lib.lib, photoId).empty());
        // Searches the whole library and not just the assets folder, so a sealed preview left over
        // after the decryption is caught too.
        for (const auto &e : fs::recursive_directory_iterator(lib.lib->folder()))
            EXPECT_FALSE(qe::qrx::isEncryptedPath(e.path().string())) << "left behind: " << e.path();
    }
}

TEST_F(EncryptionTest, AnEncryptedFolderLeavesNoPlaintextUnderTheLibrary)
{
    importMixedFiles();
    std::vector<std::string> previews;
    // Collected before protect(), because sealing removes the previews in clear and there would be
    // nothing left to search for.
    for (const auto &[id, a] : assets)
        for (qe::PreviewSize size : qe::kAllPreviewSizes)
            if (fs::exists(qe::previewPath(lib.lib->folder(), id, size)))
                previews.push_back(bytesOf(qe::previewPath(lib.lib->folder(), id, size)));
    ASSERT_FALSE(previews.empty());
    for (const auto level : {qe::qrx::Level::FastHeader, qe::qrx::Level::Full}) {
        SCOPED_TRACE(qe::qrx::levelName(level));
        ASSERT_EQ(protect(qe::qrx::levelName(level)).action, 0);
        // The fast level covers each file's first MiB; previews are always sealed whole.
        std::vector<std::string> covered = previews;
        // At the fast level the bytes after the head stay in clear by design, so only the head is
        // searched for. substr stops at the end, so a shorter file is still covered whole.
        for (const auto &[id, bytes] : originals)
            covered.push_back(level == qe::qrx::Level::Full ? bytes : bytes.substr(0, qe::qrx::kHeadBytes));
        EXPECT_EQ(leaks(lib.lib->folder(), covered), std::vector<std::string>{});
        // Back to plain files, so that the next level seals from the start and is not a switch
        // between levels.
        ASSERT_EQ(call("decryptFolderAssets", folderId, kPassword).action, 0);
    }
}

TEST_F(EncryptionTest, AWrongPasswordChangesNothing)
{
    importMixedFiles();
    // Maps each path to its bytes, so one comparison notices a changed file as well as one that
    // was renamed, added or removed.
    auto listing = [&] {
        std::map<std::string, std::string> files;
        for (const auto &e : fs::recursive_directory_iterator(lib.lib->folder() / "assets"))
            if (e.is_regular_file())
                files[e.path().string()] = bytesOf(e.path());
        return files;
    };
    const auto before = listing();
    // Tried on plain files first and on sealed files further down, so neither direction may touch
    // anything before the password has been checked.
    EXPECT_EQ(errorOf(call("encryptFolderAssets", folderId, std::string("wrong password"), std::string("full_encryption"))),
              "Incorrect password");
    EXPECT_EQ(listing(), before);
    ASSERT_EQ(protect("full_encryption").action, 0);
    qe::FolderSessions::instance().unlock(folderId);
    const auto sealed = listing();
    EXPECT_EQ(errorOf(call("decryptFolderAssets", folderId, std::string("wrong password"))), "Incorrect password");
    EXPECT_EQ(errorOf(call("decryptAsset", assets.begin()->first, std::string("wrong password"))), "Incorrect password");
    EXPECT_EQ(listing(), sealed);
    expectAllReadBack(qe::qrx::Level::Full);
}

TEST_F(EncryptionTest, ACutOrChangedFileIsRefusedAtBothLevels)
{
    // 200000 bytes longer than the head, so the file has a part in clear at the fast level and the
    // last damage case has something to change.
    writeBytes(src / "large.bin", randomBytes(qe::qrx::kHeadBytes + 200000, 7));
    importIntoFolder({src / "large.bin"});
    const std::string id = originals.begin()->first;
    struct Case {
        const char *what;
        std::function<void(std::string &)> damage;
        bool fastOnly;
    };
    // The cut at a boundary leaves one whole, valid message, so only the missing rest can betray
    // it. Each change flips a single bit. The offset 1000 bytes before the end lies within the
    // last 200000 bytes, which the fast level leaves in clear but must still check.
    const std::vector<Case> cases = {
        {"cut by one byte", [](std::string &b) { b.pop_back(); }, false},
        {"cut at a message boundary", [](std::string &b) { b.resize(qe::qrx::kHeaderBytes + qe::qrx::kCipherChunk); }, false},
        {"a byte of the first message", [](std::string &b) { b[qe::qrx::kHeaderBytes + 10] ^= 1; }, false},
        {"the size in the header", [](std::string &b) { b[8] ^= 1; }, false},
        {"a byte of the part in clear", [](std::string &b) { b[b.size() - 1000] ^= 1; }, true},
    };
    for (const auto level : {qe::qrx::Level::FastHeader, qe::qrx::Level::Full}) {
        ASSERT_EQ(protect(qe::qrx::levelName(level)).action, 0);
        const fs::path file = fileOf(id);
        const std::string good = bytesOf(file);
        for (const auto &c : cases) {
            if (c.fastOnly && level != qe::qrx::Level::FastHeader)
                continue;
            SCOPED_TRACE(std::string(qe::qrx::levelName(level)) + ": " + c.what);
            // Starts from the good bytes for each case, so the damages do not add up and each one
            // is refused for itself.
            std::string bad = good;
            c.damage(bad);
            writeBytes(file, bad);
            EXPECT_THROW(decrypted(*key(), file), qe::Failure);
            // The folder's decryption stops at the damaged file and leaves it as it is.
            EXPECT_NE(call("decryptFolderAssets", folderId, kPassword).action, 0);
            // A failed decryption must neither replace the damaged file nor move the record to a
            // plain path, since the sealed file is still the only copy.
            EXPECT_EQ(bytesOf(file), bad);
            EXPECT_TRUE(qe::qrx::isEncryptedPath(fileOf(id).string()));
        }
        // With the good bytes back the same file decrypts, which shows that the refused attempts
        // left nothing behind that stands in the way.
        writeBytes(file, good);
        ASSERT_EQ(call("decryptFolderAssets", folderId, kPassword).action, 0);
        EXPECT_EQ(bytesOf(fileOf(id)), originals[id]);
    }
}

TEST_F(EncryptionTest, APasswordChangeResealsOneKeyAndEncryptedFilesAreNeverOrphaned)
{
    importMixedFiles();
    ASSERT_EQ(protect("full_encryption").action, 0);
    const std::string sample = assets.begin()->first;
    // The whole sealed content is kept and compared after the change. The files are sealed with
    // the library's key, and the password only guards that key, so a new password must not rewrite
    // them.
    const std::string sealedBefore = bytesOf(fileOf(sample));
    ASSERT_EQ(call("changeMasterPassword", kPassword, std::string("a new password")).action, 0);
    // No file changed; only the new password opens them.
    EXPECT_EQ(bytesOf(fileOf(sample)), sealedBefore);
    EXPECT_FALSE(result<bool>(call("verifyMasterPassword", kPassword)));
    EXPECT_TRUE(result<bool>(call("verifyMasterPassword", std::string("a new password"))));
    EXPECT_EQ(errorOf(call("decryptFolderAssets", folderId, kPassword)), "Incorrect password");

    // Nothing may leave an encrypted file outside every encrypting folder, nor its password
    // (the folder is unlocked, since locked folders are refused before anything else).
    qe::FolderSessions::instance().unlock(folderId);
    // Each of these would take the asset away from the folder that encrypts it, so each must be
    // refused with a message that tells the user to decrypt first.
    EXPECT_NE(errorOf(call("moveAssetsToTrash", std::vector<std::string>{sample})).find("Decrypt"), std::string::npos);
    EXPECT_NE(errorOf(call("trashAssetsInFolderRecursive", folderId)).find("Decrypt"), std::string::npos);
    EXPECT_NE(errorOf(call("deleteFolder", folderId)).find("Decrypt"), std::string::npos);
    // Held by a second encrypting folder too, the first may go.
    const std::string other = result<qe::Folder>(call("createFolder", std::string("Vault"), std::optional<std::string>(),
                                                      std::optional<std::string>()))
                                  .id;
    std::vector<std::string> ids;
    for (auto &[id, a] : assets)
        ids.push_back(id);
    // Added while the second folder has no protection yet. The files are already sealed and stay
    // so; giving the folder an encrypting level afterwards makes it a second holder.
    ASSERT_EQ(call("addAssetsToFolder", ids, other).action, 0);
    ASSERT_EQ(call("setFolderPassword", other, std::string("full_encryption")).action, 0);
    qe::FolderSessions::instance().unlock(other);
    // The text after << is evaluated only when the check fails, so in the normal case the folder
    // is deleted once.
    EXPECT_EQ(call("deleteFolder", folderId).action, 0) << errorOf(call("deleteFolder", folderId));

    // Decrypted, the same password can be turned off.
    ASSERT_EQ(call("decryptFolderAssets", other, std::string("a new password")).action, 0);
    EXPECT_EQ(call("disableMasterPassword", std::string("a new password")).action, 0);
    expectAllReadBack(std::nullopt);
}

// Turning the password off makes every file plain first and lifts every protection, so nothing
// stays behind a password that no longer exists; a wrong password changes nothing.
TEST_F(EncryptionTest, DisablingThePasswordDecryptsEveryFolderAndOpensThemAll)
{
    importMixedFiles();
    auto makeFolder = [](const std::string &name) {
        return result<qe::Folder>(call("createFolder", name, std::optional<std::string>(), std::optional<std::string>())).id;
    };
    // Three kinds of folder side by side: one that encrypts, one with an app lock and no files,
    // and one without protection that shares an asset with the first.
    const std::string appLocked = makeFolder("App lock only"), open = makeFolder("Open");
    ASSERT_EQ(call("setFolderPassword", appLocked, std::string("ui_only")).action, 0);
    std::vector<std::string> ids;
    for (auto &[id, a] : assets)
        ids.push_back(id);
    ASSERT_EQ(call("addAssetsToFolder", std::vector<std::string>{ids.front()}, open).action, 0);
    ASSERT_EQ(protect("fast_header").action, 0);

    const auto wrong = call("disableMasterPassword", std::string("not it"));
    // Compares the error code and not the text, so the refusal is known to be about the password
    // and not some other failure on the way.
    EXPECT_EQ(wrong.errorCode(), qe::EngineErrorCode::wrongPassword);
    expectAllReadBack(qe::qrx::Level::FastHeader);
    // The stored hash is still there after the wrong password, and so are the sealed files checked
    // above; losing the hash first would leave them without a way in.
    EXPECT_TRUE(result<std::optional<std::string>>(call("getSetting", std::string(qe::kMasterPasswordHashKey))).has_value());

    ASSERT_EQ(call("disableMasterPassword", kPassword).action, 0) << errorOf(call("disableMasterPassword", kPassword));
    expectAllReadBack(std::nullopt);
    for (const auto &id : {folderId, appLocked, open}) {
        // Read from the store again, since the ids were taken before the protections changed. The
        // folder that never had a protection must come out without one too.
        const auto folder = qe::findFolder(*lib.lib, id);
        ASSERT_TRUE(folder);
        EXPECT_FALSE(folder->isLocked) << id;
        EXPECT_FALSE(folder->securityLevel.has_value()) << id;
    }
    EXPECT_TRUE(qe::hiddenFolderIds(*lib.lib).empty());
    EXPECT_FALSE(result<std::optional<std::string>>(call("getSetting", std::string(qe::kMasterPasswordHashKey))).has_value());
    // With the last sealed file gone the key has nothing left to open, so it must go with the
    // password. The next step then starts from nothing.
    EXPECT_FALSE(qe::hasLibraryKey(*lib.lib));
    // A new password can be set again from nothing.
    EXPECT_EQ(call("setMasterPassword", std::string("another one")).action, 0);
}

TEST_F(EncryptionTest, VerifyingThePasswordSharesTheUnlockWaitAndRunsArgonOncePerUnlock)
{
    // The counter runs for the whole process, so only the difference counts. One check of the
    // password may hash once and not twice, because the hash is slow on purpose.
    const uint64_t runs = qe::qrx::passwordHashRuns();
    EXPECT_TRUE(result<bool>(call("verifyMasterPassword", kPassword)));
    EXPECT_EQ(qe::qrx::passwordHashRuns() - runs, 1u);
    // Five wrong guesses, from "guess a" to "guess e". Each is answered with a plain false and not
    // yet with the wait.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(result<bool>(call("verifyMasterPassword", std::string("guess ") + char('a' + i))));
    // The sixth guess right away waits, even with the right password, whichever door it uses.
    EXPECT_NE(errorOf(call("verifyMasterPassword", kPassword)).find("Too many attempts"), std::string::npos);
    // The same count guards both calls: the guesses were made through verifying, yet decrypting
    // has to wait too. Otherwise a caller could go on guessing by changing the call.
    EXPECT_NE(errorOf(call("decryptFolderAssets", folderId, kPassword)).find("Too many attempts"), std::string::npos);
    qe::resetUnlockAttempts();
    // The same password is accepted once the count is cleared, so it was the wait that refused it.
    EXPECT_TRUE(result<bool>(call("verifyMasterPassword", kPassword)));
}

TEST_F(EncryptionTest, ImportsAndRelinksIntoAnEncryptingFolderAreSealedOnTheWayIn)
{
    // The folder is still empty, so this only sets the level. Whatever comes in afterwards must be
    // sealed by the import itself.
    ASSERT_EQ(protect("full_encryption").action, 0);
    writeJpeg(src / "incoming.jpg", 500, 300, {10, 200, 90}, {90, 10, 200});
    writeBytes(src / "notes.bin", randomBytes(300000, 11));
    // Read before the import, to compare with the decrypted files and to search the library for.
    const std::string photo = bytesOf(src / "incoming.jpg"), notes = bytesOf(src / "notes.bin");
    // Leaves the password open, because the three ways in differ only in that and in the state of
    // the folder's session.
    auto importOne = [&](const std::string &name, std::optional<std::string> password) {
        return call("importAssets", std::vector<std::string>{(src / name).string()}, std::optional<std::string>(folderId),
                    password, qe::ImportMode::managed, true);
    };
    // Locked: only with the password. Unlocked without it (no key held): refused all the same.
    EXPECT_NE(errorOf(importOne("incoming.jpg", std::nullopt)).find("locked"), std::string::npos);
    // An unlock without the password opens the folder but holds no key. Letting the import through
    // here would store a plain file in an encrypting folder.
    qe::FolderSessions::instance().unlock(folderId);
    EXPECT_NE(errorOf(importOne("incoming.jpg", std::nullopt)).find("unlock it with the library password"), std::string::npos);
    qe::FolderSessions::instance().lock(folderId);
    const auto viaPassword = result<std::vector<qe::Asset>>(importOne("incoming.jpg", kPassword));
    ASSERT_EQ(viaPassword.size(), 1u);
    // Unlocked with the password, the held key seals.
    ASSERT_EQ(qe::FolderSessions::instance().tryPassword(*lib.lib, folderId, kPassword, true), qe::FolderSessions::Attempt::Accepted);
    const auto viaUnlock = result<std::vector<qe::Asset>>(importOne("notes.bin", std::nullopt));
    ASSERT_EQ(viaUnlock.size(), 1u);
    const std::string photoId = viaPassword[0].id, notesId = viaUnlock[0].id;
    EXPECT_EQ(decrypted(*key(), fileOf(photoId)), photo);
    EXPECT_EQ(decrypted(*key(), fileOf(notesId)), notes);
    EXPECT_TRUE(fs::exists(qe::encryptedPreviewPath(lib.lib->folder(), photoId, qe::PreviewSize::Small)));
    EXPECT_TRUE(qe::assetPalette(*lib.lib, photoId).empty());
    // Searches for the files' full bytes, so a temporary copy in clear left anywhere in the
    // library by the import would be found.
    EXPECT_EQ(leaks(lib.lib->folder(), {photo, notes}), std::vector<std::string>{});

    // A relink writes the new file sealed too, and only with the key held.
    writeBytes(src / "notes-2.bin", randomBytes(200000, 12));
    const std::string notes2 = bytesOf(src / "notes-2.bin");
    qe::relinkAsset(lib.lib, notesId, (src / "notes-2.bin").string(), {});
    EXPECT_EQ(decrypted(*key(), fileOf(notesId)), notes2);
    EXPECT_EQ(leaks(lib.lib->folder(), {notes2}), std::vector<std::string>{});
    // Locking drops the key and the plain unlock does not bring it back. The folder is open again
    // but nothing can be sealed, so the relink must throw and leave the earlier file in place.
    qe::FolderSessions::instance().lock(folderId);
    qe::FolderSessions::instance().unlock(folderId);
    EXPECT_THROW(qe::relinkAsset(lib.lib, notesId, (src / "notes.bin").string(), {}), qe::Failure);
    EXPECT_EQ(decrypted(*key(), fileOf(notesId)), notes2);
}

// Assets already in the library that are added or moved into an encrypting folder are sealed
// like an import into it, and only while the key is held.
TEST_F(EncryptionTest, AssetsAddedOrMovedIntoAnEncryptingFolderAreSealed)
{
    // Sealing the empty folder first means the files added later have not been touched by any
    // encryption run.
    ASSERT_EQ(protect("full_encryption").action, 0);
    const std::string plainFolder =
        result<qe::Folder>(call("createFolder", std::string("Plain"), std::optional<std::string>(), std::optional<std::string>())).id;
    writeBytes(src / "a.bin", randomBytes(150000, 21));
    writeBytes(src / "b.bin", randomBytes(90000, 22));
    const std::string a = bytesOf(src / "a.bin"), b = bytesOf(src / "b.bin");
    auto imported = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / "a.bin").string(), (src / "b.bin").string()},
                                                        std::optional<std::string>(plainFolder), std::optional<std::string>(),
                                                        qe::ImportMode::managed, true));
    ASSERT_EQ(imported.size(), 2u);
    // The order of the returned assets is not relied on: a is found by its name and b is the other
    // one.
    const std::string aId = imported[0].filename == "a.bin" ? imported[0].id : imported[1].id;
    const std::string bId = aId == imported[0].id ? imported[1].id : imported[0].id;
    auto inFolder = [&](const std::string &id) {
        const auto folders = qe::findAssetById(*lib.lib, id)->folders;
        return std::any_of(folders.begin(), folders.end(), [&](const qe::Folder &f) { return f.id == folderId; });
    };

    // Opened for this run but without the password, no key is held: refused, nothing changed.
    qe::FolderSessions::instance().unlock(folderId);
    EXPECT_NE(errorOf(call("addAssetsToFolder", std::vector<std::string>{aId}, folderId)).find("unlock it with the library password"),
              std::string::npos);
    // Checks both halves: neither may the asset be listed in the folder nor its file be changed. A
    // membership without sealing would leave a plain file in an encrypting folder.
    EXPECT_FALSE(inFolder(aId));
    EXPECT_EQ(bytesOf(fileOf(aId)), a);
    qe::FolderSessions::instance().lock(folderId);

    ASSERT_EQ(qe::FolderSessions::instance().tryPassword(*lib.lib, folderId, kPassword, true), qe::FolderSessions::Attempt::Accepted);
    ASSERT_EQ(call("addAssetsToFolder", std::vector<std::string>{aId}, folderId).action, 0);
    // Adding keeps the asset in its first folder and moving takes it out, so the two calls are
    // tried separately. Both files must end up sealed.
    ASSERT_EQ(call("moveAssetsBetweenFolders", std::vector<std::string>{bId}, std::optional<std::string>(plainFolder), folderId).action, 0);
    for (const auto &[id, bytes] : {std::pair{aId, a}, std::pair{bId, b}}) {
        EXPECT_TRUE(inFolder(id));
        ASSERT_TRUE(qe::qrx::isEncryptedPath(fileOf(id).string())) << id;
        EXPECT_EQ(decrypted(*key(), fileOf(id)), bytes);
    }
    EXPECT_EQ(leaks(lib.lib->folder(), {a, b}), std::vector<std::string>{});
    // A second add changes no file again.
    const fs::path sealed = fileOf(aId);
    // Sealing again would write the file anew and change its time, even if it still decrypted to
    // the same bytes. The second add also uses the call for a single asset.
    const auto written = fs::last_write_time(sealed);
    ASSERT_EQ(call("addAssetToFolder", aId, folderId).action, 0);
    EXPECT_EQ(fs::last_write_time(sealed), written);
}

// A sealed file renamed from the details keeps the ending that says it is sealed: it reads back
// decrypted, survives the opening's tidy-up and decrypts to the new name. No plain file takes that
// ending, by a rename or on its way into the library, and no name is given that the tidy-up
// would read as the other half of another asset's file.
TEST_F(EncryptionTest, ARenamedOrMovedFileKeepsTheEndingThatSaysWhetherItIsSealed)
{
    writeBytes(src / "secret.bin", randomBytes(200000, 31));
    writeBytes(src / "plain.bin", randomBytes(50000, 32));
    // Plain random bytes under the sealed ending: the name alone would make the library take the
    // file for an encrypted one.
    writeBytes(src / "looks-sealed.qrx", randomBytes(40000, 33));
    importIntoFolder({src / "secret.bin"});
    const std::string secretId = originals.begin()->first;
    const std::string plainFolder =
        result<qe::Folder>(call("createFolder", std::string("Plain"), std::optional<std::string>(), std::optional<std::string>())).id;
    auto importPlain = [&](const std::string &name, qe::ImportMode mode) {
        auto imported = result<std::vector<qe::Asset>>(call("importAssets", std::vector<std::string>{(src / name).string()},
                                                            std::optional<std::string>(plainFolder), std::optional<std::string>(), mode, true));
        EXPECT_EQ(imported.size(), 1u);
        return imported.empty() ? std::string() : imported[0].id;
    };
    const std::string plainId = importPlain("plain.bin", qe::ImportMode::managed);
    // Only secret.bin lies in the folder; plain.bin is in another one and stays as it is.
    ASSERT_EQ(result<int32_t>(protect("full_encryption")), 1);
    qe::FolderSessions::instance().unlock(folderId);

    ASSERT_EQ(call("renameAssetFile", secretId, std::string("renamed.bin")).action, 0);
    const fs::path renamed = fileOf(secretId);
    // The caller gives the name without the ending and the stored file gets it added. The asset's
    // own file name, checked next, shows just "renamed.bin".
    EXPECT_EQ(renamed.filename(), "renamed.bin.qrx");
    EXPECT_EQ(qe::findAssetById(*lib.lib, secretId)->filename, "renamed.bin");
    EXPECT_EQ(decrypted(*key(), renamed), originals[secretId]);
    EXPECT_FALSE(fs::exists(renamed.parent_path() / "renamed.bin"));
    // Run right after the rename, because a sealed file whose record and name did not agree would
    // look like a leftover and be removed.
    qe::cleanUpInterruptedEncryption(*lib.lib);
    EXPECT_EQ(decrypted(*key(), fileOf(secretId)), originals[secretId]);

    // Neither half of the sealed pair may go to another asset, and no plain file ends in ".qrx".
    for (const std::string name : {"renamed.bin", "renamed.bin.qrx", "notes.qrx"})
        EXPECT_NE(call("renameAssetFile", plainId, name).action, 0) << name;
    // After the refused renames both files are read again, since a refusal that came after the
    // move would already have overwritten one of them.
    EXPECT_EQ(bytesOf(fileOf(plainId)), bytesOf(src / "plain.bin"));
    EXPECT_EQ(decrypted(*key(), fileOf(secretId)), originals[secretId]);

    // A plain file named like a sealed one, imported managed or referenced and then moved in,
    // is stored without the sealed ending and reads as it is.
    for (const auto mode : {qe::ImportMode::managed, qe::ImportMode::referenced}) {
        const std::string id = importPlain("looks-sealed.qrx", mode);
        ASSERT_FALSE(id.empty());
        if (mode == qe::ImportMode::referenced)
            ASSERT_EQ(call("moveToManaged", id).action, 0);
        // The stored path must not end like a sealed file, or every later read would try to
        // decrypt plain bytes.
        EXPECT_FALSE(qe::qrx::isEncryptedPath(qe::findAssetById(*lib.lib, id)->filePath)) << qe::findAssetById(*lib.lib, id)->filePath;
        // Made again from the same size and seed as above instead of being kept from the start.
        EXPECT_EQ(bytesOf(fileOf(id)), randomBytes(40000, 33));
        // Removes the asset so that the second round imports the same file again without the first
        // one still being in the library.
        ASSERT_EQ(call("permanentlyDeleteAssets", std::vector<std::string>{id}).action, 0);
    }

    // Decrypted, the file takes the new name in clear.
    const std::string path = result<std::string>(call("decryptAsset", secretId, kPassword));
    // The sealed ending is taken off again, and what is left is the name given in the rename and
    // not the one from the import.
    EXPECT_EQ(fs::path(path).filename(), "renamed.bin");
    EXPECT_EQ(bytesOf(path), originals[secretId]);
}

// A picture chosen as the thumbnail of an encrypted asset is kept sealed, previews too.
TEST_F(EncryptionTest, ACustomThumbnailOfAnEncryptedAssetIsSealed)
{
    writeBytes(src / "secret.bin", randomBytes(70000, 31));
    importIntoFolder({src / "secret.bin"});
    ASSERT_EQ(protect("full_encryption").action, 0);
    const std::string id = assets.begin()->first;
    writeJpeg(src / "cover.jpg", 300, 200, {250, 120, 10}, {10, 120, 250});
    // Called twice with the same arguments, so only the state of the session decides between the
    // refusal and the sealed thumbnail.
    auto choose = [&] { return call("setThumbnailFromFile", id, (src / "cover.jpg").string()); };

    qe::FolderSessions::instance().unlock(folderId);
    EXPECT_NE(errorOf(choose()).find("unlock it with the library password"), std::string::npos);
    qe::FolderSessions::instance().lock(folderId);

    ASSERT_EQ(qe::FolderSessions::instance().tryPassword(*lib.lib, folderId, kPassword, true), qe::FolderSessions::Attempt::Accepted);
    // errorOf gives this fixed text for a call that succeeded. Comparing with it prints the real
    // error when the check fails.
    ASSERT_EQ(errorOf(choose()), "(call succeeded)");
    const auto record = qe::findAssetRecord(*lib.lib, id);
    ASSERT_TRUE(record->customThumbnailPath);
    const fs::path custom = lib.lib->folder() / *record->customThumbnailPath;
    ASSERT_TRUE(qe::qrx::isEncryptedPath(custom.string())) << custom;
    // A JPEG starts with the bytes FF D8, so the sealed thumbnail does hold a picture. The cover
    // is not compared byte for byte.
    EXPECT_EQ(decrypted(*key(), custom).substr(0, 2), std::string("\xFF\xD8"));
    // No size may remain in clear. The custom picture describes the asset as much as a preview of
    // its content would.
    for (qe::PreviewSize size : qe::kAllPreviewSizes)
        EXPECT_FALSE(fs::exists(qe::previewPath(lib.lib->folder(), id, size))) << int(size);
    EXPECT_TRUE(fs::exists(qe::encryptedPreviewPath(lib.lib->folder(), id, qe::PreviewSize::Small)));
    EXPECT_FALSE(fs::exists(lib.lib->folder() / "thumbnails" / (id + ".jpg")));
}

// Adds a running API server with one session for the library under test and one for another
// library, and imports a large binary file and a photo into the folder.
class EncryptedHttpTest : public EncryptionTest {
protected:
    uint16_t port = 0;
    std::string token, otherToken;
    std::string videoId, photoId;

    void SetUp() override
    {
        EncryptionTest::SetUp();
        // Port 0 lets the system choose a free port, so test runs do not collide. The call returns
        // the port that was really taken.
        port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
        // A second known library, whose session must open nothing here.
        result<std::string>(call("createLibrary", lib.dir.path().string(), std::string("Other.quonta")));
        otherToken = result<std::string>(call("desktopLibrarySession", qe::AppState::instance().library()->id()));
        // Creating the other library made it the open one. The first is loaded again and its
        // handle replaced, since the rest of the fixture works through lib.lib.
        ASSERT_EQ(call("loadLibrary", lib.path).action, 0);
        lib.lib = qe::AppState::instance().library();
        token = result<std::string>(call("desktopLibrarySession", lib.lib->id()));
        // Over 40 MiB, so that decrypting from the start and decrypting near a late range differ
        // clearly in the number of bytes.
        writeBytes(src / "clip.bin", randomBytes(40 * 1024 * 1024 + 12345, 3));
        writeJpeg(src / "photo.jpg", 640, 480, {20, 200, 20}, {200, 20, 200});
        importIntoFolder({src / "clip.bin", src / "photo.jpg"});
        for (auto &[id, a] : assets)
            (a.filename == "photo.jpg" ? photoId : videoId) = id;
    }
    // The server is shared by the process and would otherwise go on running into the next test.
    void TearDown() override { qe::ApiServer::instance().stop(); }

    // The result is empty when no answer came at all, so a caller should check it before reading
    // the status.
    httplib::Result get(const std::string &path, const httplib::Headers &headers)
    {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(30);
        return c.Get(path, headers);
    }
    httplib::Headers scoped(const std::string &session) const
    {
        return {{"x-quonta-library-id", lib.lib->id()}, {"x-quonta-desktop-session", session}};
    }
    // Unlocks over HTTP with the password, which leaves the key held for serving files. Returns
    // the status, or -1 when there was no answer.
    int unlock()
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30);
        const nlohmann::json body{{"folder_id", folderId}, {"password", kPassword}};
        auto r = c.Post("/api/security/unlock", scoped(token), body.dump(), "application/json");
        return r ? r->status : -1;
    }
};

TEST_F(EncryptedHttpTest, FileAndPreviewDecryptOnlyForTheSessionWhileUnlocked)
{
    for (const auto level : {std::string("full_encryption"), std::string("fast_header")}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(protect(level).action, 0);
        const std::string file = "/api/assets/" + videoId + "/file";
        const std::string preview = "/api/assets/" + photoId + "/preview?size=large";
        // Without a session, with a session of another library, and locked (where the asset is
        // as absent as everywhere else).
        struct Refusal {
            httplib::Headers headers;
            int status;
        };
        // The order shows which check comes first: no session gives 401, a session of another
        // library 403, and the right session with a locked folder 404, which does not tell that
        // the asset exists.
        for (const auto &r : std::vector<Refusal>{{{}, 401}, {scoped(otherToken), 403}, {scoped(token), 404}}) {
            auto got = get(file, r.headers);
            ASSERT_TRUE(got);
            EXPECT_EQ(got->status, r.status);
            EXPECT_EQ(get(preview, r.headers)->status, r.status);
        }
        ASSERT_EQ(unlock(), 200);
        const std::string &original = originals[videoId];
        const uint64_t size = original.size();
        // The file has 41955385 bytes. The first two ranges hold 1048577 bytes each, as the end
        // counts too; the last starts 5000 bytes before the end and is cut to those 5000 by the
        // min.
        for (const uint64_t start : {uint64_t(0), size / 2 - 77, size - 5000}) {
            const uint64_t end = std::min(size - 1, start + 1024 * 1024);
            auto got = get(file, [&] {
                auto h = scoped(token);
                h.emplace("Range", "bytes=" + std::to_string(start) + "-" + std::to_string(end));
                return h;
            }());
            ASSERT_TRUE(got);
            EXPECT_EQ(got->status, 206);
            // Compared inside EXPECT_TRUE so that a failure does not print a whole MiB of binary
            // data.
            EXPECT_TRUE(got->body == original.substr(start, end - start + 1)) << "range at " << start;
        }
        // A range at 90 % decrypts from the nearest kept state, not from the start.
        const uint64_t before = qe::qrx::decryptedBytes();
        // For 41955385 bytes this is 37759846, about 36 MiB into the file. Decrypting from the
        // start would go far over the limit of 8 MiB below, which still leaves room for more than
        // the 1 MiB asked for.
        const uint64_t at = size * 9 / 10;
        auto far = get(file, [&] {
            auto h = scoped(token);
            h.emplace("Range", "bytes=" + std::to_string(at) + "-" + std::to_string(at + 1024 * 1024 - 1));
            return h;
        }());
        ASSERT_TRUE(far);
        EXPECT_TRUE(far->body == original.substr(at, 1024 * 1024));
        EXPECT_LE(qe::qrx::decryptedBytes() - before, 8u * 1024 * 1024);
        auto whole = get(preview, scoped(token));
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->status, 200);
        EXPECT_EQ(whole->body.substr(0, 3), std::string("\xFF\xD8\xFF"));
        // Locked again: refused, and the key is gone.
        ASSERT_EQ(call("lockFolderSession", folderId).action, 0);
        // The status is 404 as before the unlock, and the vault no longer has the key. A lock that
        // only hid the folder would leave the key in memory.
        EXPECT_EQ(get(file, scoped(token))->status, 404);
        EXPECT_EQ(qe::KeyVault::instance().key(lib.lib->id()), nullptr);
        // Unlocked without the password (the in-process call): visible, but nothing to open it with.
        qe::FolderSessions::instance().unlock(folderId);
        // 403 and not 404: the asset may be seen now, but there is no key to read it with.
        EXPECT_EQ(get(file, scoped(token))->status, 403);
        qe::FolderSessions::instance().lock(folderId);
        EXPECT_EQ(qe::KeyVault::instance().key(lib.lib->id()), nullptr);
        // Clears the count of attempts, so that the second level starts without a wait.
        qe::resetUnlockAttempts();
    }
}

// The child encrypts (or decrypts) while the test kills it; the library reopens intact, every
// asset reads back, and a new run finishes the work.
TEST_F(EncryptionTest, AKilledRunLeavesEveryAssetReadableAndResumes)
{
    std::vector<fs::path> files;
    // The sizes run from 20000 to 318500 bytes and give the child enough work that it can be
    // caught at different points.
    for (int i = 0; i < 200; ++i) {
        const fs::path f = src / ("file" + std::to_string(1000 + i) + ".bin");
        writeBytes(f, randomBytes(20000 + size_t(i) * 1500, uint32_t(100 + i)));
        files.push_back(f);
    }
    importIntoFolder(files);
    // Only the level is set here. The encrypting is left to the child, so the first run starts
    // from 200 plain files.
    ASSERT_EQ(call("setFolderPassword", folderId, std::string("full_encryption")).action, 0);
    const std::string appData = (lib.dir / "app").string();
    const std::string libPath = lib.path;

    // Kills the child once `done` files reached the state it is working towards.
    auto runAndKill = [&](std::vector<std::string> args, int done) {
        // The child opens the same library, so this process closes it and lets go of its own
        // handle first.
        qe::AppState::instance().closeLibrary();
        lib.lib.reset();
        const bool encrypting = args[0] == "encrypt";
        // The child expects the program name, app data folder, library, folder id, password and
        // command in this order. "encrypt" brings the level as a seventh argument, and the other
        // two commands stop at six.
        std::vector<std::string> all = {ENCRYPTION_CHILD, appData, libPath, folderId, kPassword};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        // The pointers lead into the strings of `all`, so that list must not change until the
        // child has been started. The null pointer after them marks the end.
        for (auto &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Makes the pipe the child's standard output, so the "started" it prints can be read here.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, ENCRYPTION_CHILD, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // "started", within ten seconds.
        std::string said;
        for (int tries = 0; tries < 1000 && said.find("started") == std::string::npos; ++tries) {
            pollfd p{out[0], POLLIN, 0};
            // Waits at most 10 ms for each try, so a silent child does not block the test in
            // read(). The text is gathered because a line may come in pieces.
            if (::poll(&p, 1, 10) > 0) {
                char buf[64];
                const ssize_t n = ::read(out[0], buf, sizeof buf);
                if (n > 0)
                    said.append(buf, size_t(n));
            }
        }
        sqlite3 *db = nullptr;
        // A read-only connection of its own, which watches the rows without going through the
        // engine. The busy timeout lets it wait while the child is writing.
        ASSERT_EQ(sqlite3_open_v2((libPath + "/quonta_library.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db, 2000);
        int64_t reached = 0;
        // Gives up after 3000 tries, so a child that makes no progress cannot hang the test; the
        // checks below then judge what was reached.
        for (int tries = 0; tries < 3000 && reached < done; ++tries) {
            sqlite3_stmt *st = nullptr;
            // Counts the rows whose file is sealed. For "decrypt" and "disable" the goal is the
            // other way round: with 140 of 200 still sealed, 60 are done.
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM assets WHERE file_path LIKE '%.qrx'", -1, &st, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                reached = encrypting ? sqlite3_column_int64(st, 0) : 200 - sqlite3_column_int64(st, 0);
            // Ends the read before the pause, so the next try sees the child's newer rows and the
            // child is not held up by an open statement.
            sqlite3_finalize(st);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_close(db);
        const int afterMs = int(reached);
        ::close(out[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child is still there, so this waits up to about
        // ten seconds for it to go and also collects it.
        for (int tries = 0; tries < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Checked only after the kill, so a failure here does not leave the child running. The
        // next check makes sure that the signal ended it: a child that had already finished would
        // prove nothing.
        ASSERT_NE(said.find("started"), std::string::npos);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished before it was killed";

        ASSERT_EQ(call("loadLibrary", libPath).action, 0);
        lib.lib = qe::AppState::instance().library();
        {
            auto q = lib.lib->db().prepare("PRAGMA integrity_check");
            ASSERT_TRUE(q.step());
            EXPECT_EQ(q.text(0), "ok");
        }
        // Called directly so that the leftovers are certainly dealt with before the files are
        // counted.
        qe::cleanUpInterruptedImports(*lib.lib);
        const auto k = key();
        int encrypted = 0;
        for (const auto &[id, bytes] : originals) {
            const fs::path file = fileOf(id);
            ASSERT_TRUE(fs::is_regular_file(file)) << file;
            // After a kill a mix of sealed and plain files is right. What counts is that each row
            // names a file that exists, in the form its path says, with the original content.
            if (qe::qrx::isEncryptedPath(file.string())) {
                ++encrypted;
                EXPECT_EQ(decrypted(*k, file), bytes) << file;
            } else {
                EXPECT_EQ(bytesOf(file), bytes) << file;
            }
        }
        // Nothing but the rows' own files stays.
        size_t onDisk = 0;
        // A file caught in the middle may exist as a plain and a sealed copy. The clean-up must
        // leave one for each row, so the count has to be 200 again.
        for (const auto &e : fs::directory_iterator(lib.lib->assetsDir()))
            onDisk += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(onDisk, originals.size());
        std::printf("killed with %d done: %d of %zu encrypted\n", afterMs, encrypted, originals.size());
    };

    // Kills early, in the middle and late. After each one a full run here brings all files to the
    // same state, so the opposite direction starts from known ground.
    for (const int done : {1, 60, 150}) {
        runAndKill({"encrypt", "full_encryption"}, done);
        ASSERT_EQ(call("encryptFolderAssets", folderId, kPassword, std::string("full_encryption")).action, 0);
        expectAllReadBack(qe::qrx::Level::Full);
        runAndKill({"decrypt"}, done);
        ASSERT_EQ(call("decryptFolderAssets", folderId, kPassword).action, 0);
        expectAllReadBack(std::nullopt);
    }
    // Turning the password off, killed half way, keeps the password; again, it completes.
    ASSERT_EQ(call("encryptFolderAssets", folderId, kPassword, std::string("full_encryption")).action, 0);
    runAndKill({"disable"}, 60);
    // The password must outlast an unfinished run, because the files still sealed need it. Were it
    // dropped first, they could not be opened any more.
    EXPECT_TRUE(result<bool>(call("verifyMasterPassword", kPassword)));
    ASSERT_EQ(call("disableMasterPassword", kPassword).action, 0) << errorOf(call("disableMasterPassword", kPassword));
    expectAllReadBack(std::nullopt);
    EXPECT_FALSE(result<std::optional<std::string>>(call("getSetting", std::string(qe::kMasterPasswordHashKey))).has_value());
}

// A sound's bars describe it: an encrypted sound keeps none, at either level, and a run cut
// before they went loses them at the next opening; decrypted, the sound has them again.
TEST_F(EncryptionTest, AnEncryptedSoundKeepsNoWaveform)
{
    writeWav(src / "tone.wav", 2.0);
    importIntoFolder({src / "tone.wav"});
    const std::string id = assets.begin()->first;
    const fs::path bars = lib.lib->cacheDir() / "waveforms";
    // Reading makes the bars and stores them in the cache, so there is one file to watch before
    // the sound is sealed.
    const auto before = result<std::vector<uint8_t>>(call("readAudioWaveform", id));
    ASSERT_FALSE(before.empty());
    const auto storedBars = [&] {
        std::vector<fs::path> files;
        for (const auto &e : fs::directory_iterator(bars))
            files.push_back(e.path());
        return files;
    };
    ASSERT_EQ(storedBars().size(), 1u);
    const fs::path barsFile = storedBars().front();
    // Kept so that the file can be put back after the encryption has removed it, as an interrupted
    // run would have left it.
    const std::string barsBytes = bytesOf(barsFile);
    for (const auto level : {qe::qrx::Level::FastHeader, qe::qrx::Level::Full}) {
        SCOPED_TRACE(qe::qrx::levelName(level));
        EXPECT_EQ(result<int32_t>(protect(qe::qrx::levelName(level))), 1);
        qe::FolderSessions::instance().unlock(folderId);
        EXPECT_EQ(storedBars(), std::vector<fs::path>{});
        EXPECT_TRUE(result<std::vector<uint8_t>>(call("readAudioWaveform", id)).empty());
        // As if the run had been cut after the commit: the opening drops them.
        writeBytes(barsFile, barsBytes);
        // Marks the library as having unfinished sealed work. Without the mark the clean-up would
        // take it as settled and leave the bars where they are.
        qe::markEncryptionUnsettled(*lib.lib);
        qe::cleanUpInterruptedEncryption(*lib.lib);
        EXPECT_EQ(storedBars(), std::vector<fs::path>{});
        EXPECT_EQ(result<int32_t>(call("decryptFolderAssets", folderId, kPassword)), 1);
        ASSERT_EQ(call("setFolderPassword", folderId, std::string("ui_only")).action, 0);
        // Equal to the first reading, so the bars really come from the decrypted sound and not
        // from an empty or partial one.
        EXPECT_EQ(result<std::vector<uint8_t>>(call("readAudioWaveform", id)), before);
    }
}

TEST_F(EncryptionTest, ASealedPictureKeepsNoRegionPictureInClear)
{
    writePng(src / "map.png", 200, 100, {200, 30, 30}, {30, 30, 200});
    importIntoFolder({src / "map.png"});
    const std::string id = assets.begin()->first;
    qe::SemanticProvenance user;
    user.origin = qe::SemanticProvenanceOrigin::user;
    // A rectangle in coordinates relative to the picture. Naming the region cuts a picture of it,
    // which shows part of the source and so must not outlive its sealing in clear.
    const qe::NewSpatialSelection request{id, qe::SpatialCoordinateSpace::normalizedSource,
                                          {qe::SpatialSelectionGeometry_Rectangle{0.25, 0.25, 0.5, 0.5}}, qe::SemanticAuthority::manual, user};
    const std::string region =
        result<std::string>(call("createNamedRegion", request, std::string("Island"), std::string("island-key"), std::optional<std::string>()));
    const auto pictures = [&] {
        std::vector<fs::path> files;
        // With an error code a missing folder counts as empty instead of throwing, as there may be
        // no pictures at all.
        std::error_code ec;
        // rfind with position 0 tests whether the name starts with the region's id, so pictures of
        // other regions are not counted.
        for (const auto &e : fs::directory_iterator(qe::regionRepresentationFolder(*lib.lib), ec))
            if (e.path().filename().string().rfind(region, 0) == 0 && e.path().extension() == ".png")
                files.push_back(e.path());
        return files;
    };
    const auto materialization = [&] { return qe::findDerivedAssetBacking(*lib.lib, region)->materialization; };
    // Makes sure there is a picture to begin with; otherwise its absence after the sealing would
    // prove nothing.
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(materialization(), qe::DerivedAssetMaterializationState::representationAvailable);
    for (const auto level : {qe::qrx::Level::FastHeader, qe::qrx::Level::Full}) {
        SCOPED_TRACE(qe::qrx::levelName(level));
        EXPECT_EQ(result<int32_t>(protect(qe::qrx::levelName(level))), 1);
        qe::FolderSessions::instance().unlock(folderId);
        EXPECT_EQ(pictures(), std::vector<fs::path>{});
        // The record has to change along with the file. One that still claimed a picture would
        // send readers to a file that is gone.
        EXPECT_EQ(materialization(), qe::DerivedAssetMaterializationState::virtualOnly);
        // Opened again, the region is cut again.
        EXPECT_EQ(result<int32_t>(call("decryptFolderAssets", folderId, kPassword)), 1);
        ASSERT_EQ(call("setFolderPassword", folderId, std::string("ui_only")).action, 0);
        EXPECT_EQ(pictures().size(), 1u);
        EXPECT_EQ(materialization(), qe::DerivedAssetMaterializationState::representationAvailable);
    }
}

// The opening's tidy-up walks every managed file only when files were sealed since its last walk
// or older rows came back: a library that encrypts nothing is not read whole at every start, and
// a restore of rows from before an encryption run still finds their sealed files.
TEST_F(EncryptionTest, TheOpeningWalksTheFilesOnlyAfterSealedWritesOrARestore)
{
    importMixedFiles();
    // Taken while all files are plain, so its rows name plain paths that no longer exist after the
    // encryption below.
    const std::string point = result<qe::RecoveryPoint>(call("createBackup", std::string("before"), std::optional<std::string>())).id;
    // Lets the library settle first, so that the next clean-up has no reason left to walk the
    // files.
    qe::cleanUpInterruptedImports(*lib.lib);
    // Belongs to no asset, so a walk removes it. Whether it is still there tells if a walk took
    // place.
    const fs::path stray = lib.lib->assetsDir() / "stray.bin.qrx";
    writeBytes(stray, "left by nobody");
    qe::cleanUpInterruptedImports(*lib.lib);
    EXPECT_TRUE(fs::exists(stray)) << "a settled library was walked again";

    EXPECT_EQ(result<int32_t>(protect("full_encryption")), 4);
    // The encryption has marked the library as changed, so the same call now walks and takes the
    // stray file away.
    qe::cleanUpInterruptedImports(*lib.lib);
    EXPECT_FALSE(fs::exists(stray)) << "sealed writes since the last walk, yet no walk";

    // The restored rows name the plain files of their day; the files are sealed now.
    ASSERT_EQ(call("restoreBackup", point).action, 0);
    // The restore replaced the open library, so the fixture needs the new handle before it looks
    // at any rows.
    lib.lib = qe::AppState::instance().library();
    qe::cleanUpInterruptedImports(*lib.lib);
    // The restored rows must have been led to the sealed files. Taking those for leftovers would
    // have removed the only copies.
    expectAllReadBack(qe::qrx::Level::Full);
}

} // namespace
