// Web items saved through the loopback API: POST /api/import takes one item (image bytes in
// Base64, a web address the engine downloads, or a file uploaded before by POST
// /api/import/upload, named by the token the upload answered) and answers at once with an event
// stream of its progress up to "done", "duplicate" or "error"; POST /api/import/finish removes
// what the desktop's runs left in the staging folder. Downloads go only to public addresses.
#pragma once

#include "http/api_routes.h"

#include <memory>
#include <sys/socket.h>

namespace qe {

class Library;

inline constexpr size_t kWebImportMaxBody = 96u * 1024 * 1024;

// The reply of POST /api/import for an authorised request on `lib`.
ApiResponse startWebImport(const std::shared_ptr<Library> &lib, const ApiRequest &request);
ApiResponse finishWebImport(Library &lib);
// The reply of POST /api/import/upload for an authorised request on `lib`: the body is staged in
// the library's staging folder under a name the engine makes, and {"temp_path": a token,
// "filename": the name's last part} answered. A token is good for one import of that library.
ApiResponse receiveUpload(const std::shared_ptr<Library> &lib, const ApiRequest &head, const UploadBodyReader &read);

// Whether a download may connect to `address` (a sockaddr of the family it names).
bool webImportAddressAllowed(const ::sockaddr *address);
// Tests serve their pages on 127.0.0.1: loopback addresses are admitted while this is on. Not
// reachable through the engine's exported functions.
void webImportAdmitLoopbackForTests(bool admit);

} // namespace qe
