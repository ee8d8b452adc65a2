/*
 * Checks the key and value settings of the open library, the events their changes post, and the
 * master password that is built on them. The password's hash and its on/off flag are settings,
 * while the count of wrong guesses sits in the library's meta table, so all of it belongs to the
 * library and not to the process. Calls act on whichever library is open in AppState, so a test
 * that closes or switches it changes what later calls see. Where a state is hard to reach by
 * calls, such as an unfinished write or an old failure count, the tests write to the database
 * themselves.
 */
#include "store_fixture.h"

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace qe::test {
namespace {

// These two keys appear when a master password is set and disappear when it is turned off. Reading
// them is allowed; plain writes and deletes are refused.
constexpr const char *kHashKey = "library.security.master_password_hash";
constexpr const char *kUseKey = "library.security.use_master_password";

class SettingsTest : public StoreTest {};

TEST_F(SettingsTest, AbsentDiffersFromEmptyAndDeletedKeysReadAbsent)
{
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), std::nullopt);
    // An empty string is a stored value, so it reads back as present and empty. Only a key that
    // was never set, or was deleted, reads as absent.
    call<Unit>(kSetSetting, std::string("window_width"), std::string(""));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), OptText(""));
    call<Unit>(kSetSetting, std::string("window_width"), std::string("1280"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), OptText("1280"));
    call<Unit>(kDeleteSetting, std::string("window_width"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), std::nullopt);
}

TEST_F(SettingsTest, EveryChangeAnnouncesItsKey)
{
    // Attached before the first write, so that the log holds the events of all four calls.
    EventLog::instance().attach();
    call<Unit>(kSetSetting, std::string("recent_tags_list"), std::string("[]"));
    call<Unit>(kDeleteSetting, std::string("recent_tags_list"));
    call<Unit>(kSetSetting, std::string("a"), std::string("1"));
    // The reset announces the keys it really removes. Only "a" is left by then, so it adds one
    // more "a" and nothing for recent_tags_list, which was already deleted.
    call<Unit>(kClearAllSettings);
    std::vector<std::string> keys;
    for (const auto &event : EventLog::instance().items()) {
        const auto *changed = std::get_if<qe::EngineEvent_SETTING_CHANGED>(&event.value);
        // Any other kind of event in the log ends the test here, before the pointer is used.
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->library_id, AppState::instance().library()->id());
        keys.push_back(changed->key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"recent_tags_list", "recent_tags_list", "a", "a"}));
}

// A read while another thread's write is under way (a password removal decrypting every file
// commits between files) answers what is committed, at once, never the write's own rows.
TEST_F(SettingsTest, AReadDuringAnotherThreadsWriteAnswersWhatIsCommitted)
{
    call<Unit>(kSetSetting, std::string("grid.zoom_level"), std::string("3"));
    // The two promises fix the order: written tells this thread that the row has been changed but
    // not committed, and finish lets the writer go on to roll back.
    std::promise<void> written, finish;
    auto finished = finish.get_future().share();
    std::thread writer([&] {
        try {
            lib().db().transaction([&] {
                lib().db().prepare("UPDATE settings SET value = '9' WHERE key = 'grid.zoom_level'").run();
                written.set_value();
                // The wait has a limit, so a reader that got stuck behind the write could not hang
                // the test for ever.
                finished.wait_for(std::chrono::seconds(30));
                // Throwing out of the transaction rolls the '9' back. The exception must be caught
                // inside the thread, since one leaving a thread's function ends the whole process.
                throw std::runtime_error("rolled back");
            });
        } catch (const std::runtime_error &) {
        }
    });
    const bool underWay = written.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Deliberately not an assertion that returns: leaving the test before join would destroy a
    // running std::thread, which terminates the process.
    EXPECT_TRUE(underWay);
    if (underWay)
        EXPECT_EQ(call<OptText>(kGetSetting, std::string("grid.zoom_level")), OptText("3"));
    // Has to come before join, or the writer would sit out its full wait first.
    finish.set_value();
    writer.join();
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("grid.zoom_level")), OptText("3"));
}

TEST_F(SettingsTest, MasterPasswordLifecycle)
{
    // With no password set, no guess is right, and the answer is false and not an error.
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("anything")));
    call<Unit>(kSetMasterPassword, std::string("s3cret-pass"));

    const auto hash = call<OptText>(kGetSetting, std::string(kHashKey));
    ASSERT_TRUE(hash);
    // The stored value is an encoded Argon2id hash, and the password must not appear anywhere in
    // it.
    EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(hash->find("s3cret-pass"), std::string::npos);
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kUseKey)), OptText("true"));

    EXPECT_TRUE(call<bool>(kVerifyMasterPassword, std::string("s3cret-pass")));
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("wrong")));

    // Setting again would skip the check of the current password.
    EXPECT_NE(callError(kSetMasterPassword, std::string("other")), "(call succeeded)");

    EXPECT_NE(callError(kChangeMasterPassword, std::string("wrong"), std::string("next-pass")).find("Incorrect"),
              std::string::npos);
    call<Unit>(kChangeMasterPassword, std::string("s3cret-pass"), std::string("next-pass"));
    // After the change the old password must fail and the new one must work. Correct passwords
    // come between the wrong guesses in this test, which keeps it below the five that start a
    // wait; keep that in mind when adding more.
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("s3cret-pass")));
    EXPECT_TRUE(call<bool>(kVerifyMasterPassword, std::string("next-pass")));

    EXPECT_NE(callError(kDisableMasterPassword, std::string("s3cret-pass")).find("Incorrect"), std::string::npos);
    call<Unit>(kDisableMasterPassword, std::string("next-pass"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kHashKey)), std::nullopt);
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kUseKey)), std::nullopt);
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("next-pass")));
}

// The wait after wrong passwords: five wrong guesses and the right one waits too; once a wait is
// over the next wrong guess starts a longer one at once (no new round of five); the count lives
// in the library, so a reopen, or a new process finding a count an earlier one left, goes on
// from it; changing or turning off the password waits the same.
TEST_F(SettingsTest, PasswordWaitGrowsAndOutlivesAReopen)
{
    call<Unit>(kSetMasterPassword, std::string("s3cret-pass"));
    // The five wrong guesses themselves are still answered false. The wait shows from the next
    // call on, as an error and not as false, even for the right password.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("wrong")));
    EXPECT_NE(callError(kVerifyMasterPassword, std::string("s3cret-pass")).find("Too many attempts"), std::string::npos);
    EXPECT_NE(callError(kChangeMasterPassword, std::string("s3cret-pass"), std::string("next")).find("Too many attempts"),
              std::string::npos);
    EXPECT_NE(callError(kDisableMasterPassword, std::string("s3cret-pass")).find("Too many attempts"), std::string::npos);

    // Closing and loading the same folder drops what was held in memory for the open library, so
    // the wait must come from what is stored.
    AppState::instance().closeLibrary();
    call<Unit>(harness::functionId("loadLibrary"), libraryFolder().string());
    EXPECT_NE(callError(kVerifyMasterPassword, std::string("s3cret-pass")).find("Too many attempts"), std::string::npos)
        << "a reopen waits on";

    // What an earlier process left: five failures, their wait over.
    const auto writeCount = [&](int count, int64_t untilFromNow) {
        // Wall-clock time, because a steady clock has no fixed starting point that another process
        // could compare with.
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        auto q = lib().db().prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('master_password_failures', ?)");
        // The stored value is three numbers separated by spaces: the count of failures, the time
        // in milliseconds at which the wait ends, and a further time, here one second ahead.
        q.bind(1, std::to_string(count) + " " + std::to_string(now + untilFromNow) + " " + std::to_string(now + 1000));
        q.run();
    };
    // Five failures with a wait that ended 1 ms ago. The next wrong guess is therefore heard and
    // answered false, raises the count to 6 and starts a wait at once.
    writeCount(5, -1);
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("wrong")));
    EXPECT_NE(callError(kVerifyMasterPassword, std::string("s3cret-pass")).find("Too many attempts"), std::string::npos)
        << "one more wrong guess, and the wait is back";
    {
        auto q = lib().db().prepare("SELECT value FROM meta WHERE key = 'master_password_failures'");
        ASSERT_TRUE(q.step());
        // The space is part of the comparison, so a count such as 60 would not pass for 6.
        EXPECT_EQ(q.text(0).substr(0, 2), "6 ");
    }
    // A long wait left by an earlier process holds here too.
    writeCount(9, 60000);
    EXPECT_NE(callError(kVerifyMasterPassword, std::string("s3cret-pass")).find("Too many attempts"), std::string::npos);

    // With the wait over, the right password is accepted and clears the count. Four wrong guesses
    // then stay under the limit of five, so the last check is not held up; had the count gone on
    // from 5, the first of them would have started a wait.
    writeCount(5, -1);
    EXPECT_TRUE(call<bool>(kVerifyMasterPassword, std::string("s3cret-pass")));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("wrong"))) << "the right one starts the count afresh";
    EXPECT_TRUE(call<bool>(kVerifyMasterPassword, std::string("s3cret-pass")));
}

TEST_F(SettingsTest, SecurityKeysSurviveResetAndPlainWrites)
{
    call<Unit>(kSetMasterPassword, std::string("pass1234"));
    call<Unit>(kSetSetting, std::string("theme"), std::string("dark"));
    const auto hash = call<OptText>(kGetSetting, std::string(kHashKey));

    // Both keys are tried with both calls, since changing or deleting either one by a plain write
    // would get round the check of the current password.
    for (const char *key : {kHashKey, kUseKey}) {
        EXPECT_NE(callError(kSetSetting, std::string(key), std::string("false")), "(call succeeded)") << key;
        EXPECT_NE(callError(kDeleteSetting, std::string(key)), "(call succeeded)") << key;
    }
    call<Unit>(kClearAllSettings);

    EXPECT_EQ(call<OptText>(kGetSetting, std::string("theme")), std::nullopt);
    // The very same hash must survive the reset, not just some hash, and the password must still
    // verify against it.
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kHashKey)), hash);
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kUseKey)), OptText("true"));
    EXPECT_TRUE(call<bool>(kVerifyMasterPassword, std::string("pass1234")));
}

TEST_F(SettingsTest, ResetKeepsMobileAccessAndItsToken)
{
    call<Unit>(kSetSetting, std::string("library.security.mobile_access_enabled"), std::string("true"));
    call<Unit>(kSetSetting, std::string("library.security.mobile_access_token"), std::string("tok-123"));
    // Begins with the same letters as the protected keys but has no dot after "security". It must
    // be cleared, which shows that the protected prefix includes the dot.
    call<Unit>(kSetSetting, std::string("library.securityish"), std::string("x"));
    call<Unit>(kSetSetting, std::string("grid.card_label_mode"), std::string("title"));
    call<Unit>(kClearAllSettings);

    EXPECT_EQ(call<OptText>(kGetSetting, std::string("library.security.mobile_access_enabled")), OptText("true"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("library.security.mobile_access_token")), OptText("tok-123"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("library.securityish")), std::nullopt);
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("grid.card_label_mode")), std::nullopt);
}

TEST_F(SettingsTest, SettingsBelongToTheirLibrary)
{
    call<Unit>(kSetSetting, std::string("theme"), std::string("dark"));
    // Creating a library also makes it the open one, so the read that follows asks the new, empty
    // library.
    call<std::string>(harness::functionId("createLibrary"), root().string(), std::string("second"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("theme")), std::nullopt);
    // Called by its bare number with the first library's folder; afterwards that library's value
    // is read again.
    call<Unit>(183, libraryFolder().string());
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("theme")), OptText("dark"));
}

TEST_F(SettingsTest, NoLibraryOpenIsReported)
{
    AppState::instance().closeLibrary();
    // With no library open, reading a setting is an error. Answering "absent" would look the same
    // as a key that was never set.
    EXPECT_EQ(callError(kGetSetting, std::string("theme")), "NoLibraryConfigured");
}

} // namespace
} // namespace qe::test
