// Settings calls issued back to back without waiting take effect in the order they were issued:
// the client fires its settings writes and never awaits them, so the last one must win.
#include "abi/runtime.h"
#include "engine_harness.h"
#include "import/importer.h"
#include "import/master_password.h"
#include "store/folder_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using harness::call;
using harness::result;

namespace {

using OptText = std::optional<std::string>;

// What the host does: an engine buffer with the arguments, handed over with a reply port.
template<class... Args> int64_t issue(const char *function, const Args &...args)
{
    const auto bytes = harness::encode(args...);
    auto *buffer = static_cast<uint8_t *>(std::malloc(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    const int64_t port = harness::openPort();
    qe::Runtime::instance().callAsync(harness::functionId(function), port, buffer, bytes.size());
    return port;
}

void settle(const std::vector<int64_t> &ports)
{
    for (int64_t port : ports) {
        const auto reply = harness::waitForReply(port);
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->action, 0) << reply->text;
    }
}

} // namespace

TEST(CallOrder, BackToBackWritesOfOneKeyLeaveTheLast)
{
    harness::TestLibrary lib;
    // Rounds of writes race each other on every worker unless the engine keeps their order;
    // repeating them makes a reordering that happens only now and then show up.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<int64_t> ports;
        for (int i = 0; i < 24; ++i) {
            ports.push_back(issue("setSetting", std::string("grid.zoom_level"), std::to_string(round) + "." + std::to_string(i)));
            ports.push_back(issue("setSetting", std::string("grid.layout_mode"), i % 2 ? std::string("list") : std::string("grid")));
        }
        // A delete followed by a write leaves the write; a read issued after them sees it.
        ports.push_back(issue("deleteSetting", std::string("grid.sort_field")));
        ports.push_back(issue("setSetting", std::string("grid.sort_field"), std::string("s:name")));
        const int64_t read = issue("getSetting", std::string("grid.zoom_level"));
        settle(ports);
        const auto answered = harness::waitForReply(read);
        ASSERT_TRUE(answered && answered->action == 0);
        qe::Reader reader(answered->value.data(), answered->value.size());
        EXPECT_EQ(qe::Coder<OptText>::read(reader), OptText(std::to_string(round) + ".23"));
        EXPECT_EQ(result<OptText>(call("getSetting", std::string("grid.layout_mode"))), OptText("list"));
        EXPECT_EQ(result<OptText>(call("getSetting", std::string("grid.sort_field"))), OptText("s:name"));
    }
}

// A master password removal decrypts every file, which may take minutes: the settings keep
// answering meanwhile, and a second master-password call is refused by its code. The test
// holds the import lock, so the removal waits, checked and running, until the test lets it go.
TEST(CallOrder, SettingsAnswerWhileTheMasterPasswordGoesAndASecondPasswordCallIsRefused)
{
    harness::TestLibrary lib;
    qe::FolderSessions::instance().resetAttempts();
    const std::string password = "correct horse battery";
    ASSERT_EQ(call("setMasterPassword", password).action, 0);
    const auto folder = result<qe::Folder>(call("createFolder", std::string("Secret"), OptText(), OptText())).id;
    const auto file = lib.dir / "sealed.bin";
    std::ofstream(file, std::ios::binary) << std::string(200000, 'q');
    ASSERT_EQ(call("importAssets", std::vector<std::string>{file.string()}, OptText(folder), OptText(), qe::ImportMode::managed, true)
                  .action,
              0);
    ASSERT_EQ(call("setFolderPassword", folder, std::string("full_encryption")).action, 0);
    ASSERT_EQ(call("encryptFolderAssets", folder, password, std::string("full_encryption")).action, 0);

    std::optional<qe::LibraryImportLock> held;
    held.emplace(*lib.lib, true);
    ASSERT_TRUE(held->held());
    const int64_t disable = issue("disableMasterPassword", password);
    for (int tries = 0; tries < 10000 && !qe::masterPasswordCallRunning(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(qe::masterPasswordCallRunning());
    EXPECT_EQ(call("changeMasterPassword", password, std::string("another password")).errorCode(),
              qe::EngineErrorCode::masterPasswordBusy);
    const int64_t write = issue("setSetting", std::string("grid.zoom_level"), std::string("3"));
    const int64_t read = issue("getSetting", std::string("grid.zoom_level"));
    settle({write});
    const auto answered = harness::waitForReply(read);
    ASSERT_TRUE(answered && answered->action == 0);
    EXPECT_TRUE(harness::messages(disable).empty()) << "the removal ended before the test let it go";

    held.reset();
    settle({disable});
    EXPECT_EQ(result<OptText>(call("getSetting", std::string("library.security.master_password_hash"))), OptText());
}
