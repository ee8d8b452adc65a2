// The master password's long calls: a change, and turning it off, which first makes every
// encrypted file plain and lifts every folder's protection. One such call runs at a time per
// process; they run beside the settings calls, so reads and writes of settings keep answering.
#pragma once

#include "store/library.h"

#include <string>

namespace qe {

void setMasterPasswordAlone(Library &lib, const std::string &newPassword);
void changeMasterPasswordAlone(Library &lib, const std::string &currentPassword, const std::string &newPassword);
// Checks the password, decrypts every encrypted file (resumable: a second call goes on where a
// failed or killed one stopped, never decrypting twice), then lifts the protections and
// removes the password; a failure midway keeps the password and says how far it came.
// Whether a master-password call runs now (tests wait on it before they race a second one).
bool masterPasswordCallRunning();

void disableMasterPasswordDecrypting(Library &lib, const std::string &currentPassword);

} // namespace qe
