// Pairing phones with the open library, and the server the phones browse it through.
//
// The desktop administers pairing over the loopback API ("/api/pairing-v2/..."): it lists the
// paired devices, pauses, allows and revokes them, makes one-time invitations (kept in memory,
// each with a random secret, burnt after five wrong tries or at expiry) and follows a stream of
// change notices. The phones talk to a second server with the loopback API's client bounds, on
// every IPv4 address, that runs only while the open library has mobile access on and a token:
// it pairs a phone from an invitation and then, for a device token, lists and previews assets.
// Nothing a phone asks writes to the library apart from its own pairing.
#pragma once

#include "http/api_routes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace qe {

class Library;

inline constexpr const char *kMobilePortPath = "/api/runtime/mobile-port";
inline constexpr const char *kMobileAccessEnabledKey = "library.security.mobile_access_enabled";
inline constexpr const char *kMobileAccessTokenKey = "library.security.mobile_access_token";
inline constexpr int kInvitationLifetimeSeconds = 180;
inline constexpr int kInvitationTries = 5;
inline constexpr int kPairingStreamsPerLibrary = 4;
inline constexpr std::chrono::seconds kPairingKeepAlive{15};

// GET /api/runtime/mobile-port: {"mobile_port": n}, 503 while no phone server listens.
ApiResponse serveMobilePort();

bool isPairingAdminPath(const std::string &path);
// A method the path under "/api/pairing-v2/" takes.
bool isPairingAdminRoute(const std::string &method, const std::string &path);
// The caller has authorised the request for `lib`.
ApiResponse servePairingAdmin(const std::shared_ptr<Library> &lib, const ApiRequest &request);

// What the phone server answers.
ApiResponse handlePhoneRequest(const ApiRequest &request);

// Starts, keeps or stops the phone server after the open library or its access settings
// changed (null: no library). Switching access off, or closing the library, also cancels every
// open invitation.
void syncMobileAccess(const std::shared_ptr<Library> &lib);
// The phone server's port, 0 while none listens.
uint16_t mobileServerPort();
// Ends every change stream (the loopback server stops, the library closes).
void endPairingStreams();
// Stops the phone server and forgets every invitation (shutdown).
void stopMobileAccess();

// Moves the invitations' clock on (tests).
void advancePairingClockForTests(std::chrono::seconds by);

} // namespace qe
