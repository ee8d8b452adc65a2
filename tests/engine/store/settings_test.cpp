#include "store_fixture.h"


namespace qe::test {
namespace {

constexpr const char *kHashKey = "library.security.master_password_hash";
constexpr const char *kUseKey = "library.security.use_master_password";

class SettingsTest : public StoreTest {};

TEST_F(SettingsTest, AbsentDiffersFromEmptyAndDeletedKeysReadAbsent)
{
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), std::nullopt);
    call<Unit>(kSetSetting, std::string("window_width"), std::string(""));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), OptText(""));
    call<Unit>(kSetSetting, std::string("window_width"), std::string("1280"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), OptText("1280"));
    call<Unit>(kDeleteSetting, std::string("window_width"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("window_width")), std::nullopt);
}

TEST_F(SettingsTest, EveryChangeAnnouncesItsKey)
{
    EventLog::instance().attach();
    call<Unit>(kSetSetting, std::string("recent_tags_list"), std::string("[]"));
    call<Unit>(kDeleteSetting, std::string("recent_tags_list"));
    call<Unit>(kSetSetting, std::string("a"), std::string("1"));
    call<Unit>(kClearAllSettings);
    std::vector<std::string> keys;
    for (const auto &event : EventLog::instance().items()) {
        const auto *changed = std::get_if<qe::EngineEvent_SETTING_CHANGED>(&event.value);
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->library_id, AppState::instance().library()->id());
        keys.push_back(changed->key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"recent_tags_list", "recent_tags_list", "a", "a"}));
}

TEST_F(SettingsTest, MasterPasswordLifecycle)
{
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("anything")));
    call<Unit>(kSetMasterPassword, std::string("s3cret-pass"));

    const auto hash = call<OptText>(kGetSetting, std::string(kHashKey));
    ASSERT_TRUE(hash);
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
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("s3cret-pass")));
    EXPECT_TRUE(call<bool>(kVerifyMasterPassword, std::string("next-pass")));

    EXPECT_NE(callError(kDisableMasterPassword, std::string("s3cret-pass")).find("Incorrect"), std::string::npos);
    call<Unit>(kDisableMasterPassword, std::string("next-pass"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kHashKey)), std::nullopt);
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kUseKey)), std::nullopt);
    EXPECT_FALSE(call<bool>(kVerifyMasterPassword, std::string("next-pass")));
}

TEST_F(SettingsTest, SecurityKeysSurviveResetAndPlainWrites)
{
    call<Unit>(kSetMasterPassword, std::string("pass1234"));
    call<Unit>(kSetSetting, std::string("theme"), std::string("dark"));
    const auto hash = call<OptText>(kGetSetting, std::string(kHashKey));

    for (const char *key : {kHashKey, kUseKey}) {
        EXPECT_NE(callError(kSetSetting, std::string(key), std::string("false")), "(call succeeded)") << key;
        EXPECT_NE(callError(kDeleteSetting, std::string(key)), "(call succeeded)") << key;
    }
    call<Unit>(kClearAllSettings);

    EXPECT_EQ(call<OptText>(kGetSetting, std::string("theme")), std::nullopt);
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kHashKey)), hash);
    EXPECT_EQ(call<OptText>(kGetSetting, std::string(kUseKey)), OptText("true"));
    EXPECT_TRUE(call<bool>(kVerifyMasterPassword, std::string("pass1234")));
}

TEST_F(SettingsTest, SettingsBelongToTheirLibrary)
{
    call<Unit>(kSetSetting, std::string("theme"), std::string("dark"));
    call<std::string>(harness::functionId("createLibrary"), root().string(), std::string("second"));
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("theme")), std::nullopt);
    call<Unit>(183, libraryFolder().string());
    EXPECT_EQ(call<OptText>(kGetSetting, std::string("theme")), OptText("dark"));
}

TEST_F(SettingsTest, NoLibraryOpenIsReported)
{
    AppState::instance().closeLibrary();
    EXPECT_EQ(callError(kGetSetting, std::string("theme")), "NoLibraryConfigured");
}

} // namespace
} // namespace qe::test
