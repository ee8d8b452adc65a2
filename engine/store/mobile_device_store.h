// The phones paired with a library. A device's token is known only to the phone; the row keeps
// its hash, so a copy of the database lets no one browse as that phone.
#pragma once

#include "store/library.h"

#include <optional>
#include <string>
#include <vector>

namespace qe {

struct MobileDevice {
    std::string id;
    std::string displayName;
    std::string trustState; // "trusted", "paused" or "revoked"
    std::string tokenHash;
    std::string createdAt;
    std::string updatedAt;
    std::optional<std::string> revokedAt;
};

// The name a phone gives itself, as it is stored: control characters dropped, trimmed, at most
// 64 characters (a character cut in the middle is dropped whole); empty names become "Mobile device".
std::string cleanDeviceName(const std::string &name);
// 32 random bytes, base64url without padding.
std::string newDeviceSecret();
std::string deviceTokenHash(const std::string &token);

// Every device, revoked ones included, oldest first.
std::vector<MobileDevice> listMobileDevices(Library &lib);
// A new trusted device; returns it with the token it must present (shown once, never stored).
std::pair<MobileDevice, std::string> addMobileDevice(Library &lib, const std::string &displayName);
enum class DeviceUpdate { changed, unchanged, missing };
// Trusted or paused; a revoked or unknown device is missing.
DeviceUpdate setMobileDeviceEnabled(Library &lib, const std::string &deviceId, bool enabled);
// False when there is no such device or it is revoked already.
bool revokeMobileDevice(Library &lib, const std::string &deviceId);
// The device whose token this is, compared in constant time against every stored hash.
std::optional<MobileDevice> mobileDeviceForToken(Library &lib, const std::string &token);
// Puts `devices` in place of every row (a restore keeps the devices of the day it ran).
void replaceMobileDevices(Library &lib, const std::vector<MobileDevice> &devices);

} // namespace qe
