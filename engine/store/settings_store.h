// Per-library settings (key to text) and the library's master password, kept only as an
// Argon2id hash under the security keys.
#pragma once

#include "store/library.h"

#include <optional>
#include <string>
#include <string_view>

namespace qe {

inline constexpr const char *kMasterPasswordHashKey = "library.security.master_password_hash";
inline constexpr const char *kUseMasterPasswordKey = "library.security.use_master_password";
// Every key of the library's security (the master password, mobile access and its token) begins so.
inline constexpr std::string_view kSecurityKeyPrefix = "library.security.";

std::optional<std::string> getSetting(Library &lib, const std::string &key);
// The two security keys are refused here: they change only with the master password.
void setSetting(Library &lib, const std::string &key, const std::string &value);
void deleteSetting(Library &lib, const std::string &key);
// Removes every setting except those of the library's security (kSecurityKeyPrefix).
void clearAllSettings(Library &lib);

void setMasterPassword(Library &lib, const std::string &newPassword);
// A wrong current password fails with a text containing "Incorrect".
void changeMasterPassword(Library &lib, const std::string &currentPassword, const std::string &newPassword);
// Checks `currentPassword` under the unlock's count and wait: fails "Incorrect current password"
// (wrongPassword) or with tooManyAttempts; on acceptance carries the library key when there is one.
struct MasterPasswordCheck;
MasterPasswordCheck requireMasterPassword(Library &lib, const std::string &currentPassword);
// The last step of turning the master password off, once no file is encrypted: lifts every
// folder's protection and removes the hash, the use flag and the key, in one transaction.
// Refused while a file is still encrypted, since only that password could open it.
void removeMasterPassword(Library &lib);
// False for a wrong password and when none is set.
bool verifyMasterPassword(Library &lib, const std::string &password);

} // namespace qe
