// The loopback HTTP API's routes, apart from the socket server so they can be driven and
// fuzzed directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qe::qrx {
class Reader;
}

namespace qe {

class Library;

struct ApiRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers; // names in lower case
    std::multimap<std::string, std::string> params;  // decoded query parameters
    std::string body;
    uint16_t serverPort = 0;
};

struct ApiResponse {
    int status = 404;
    std::string contentType = "application/json";
    std::string body;
    // When set, the body is this file's content (served with range support).
    std::optional<std::filesystem::path> file;
    // When set (with `file` naming the encrypted file), the body is its plaintext, decrypted as
    // it is sent.
    std::shared_ptr<qrx::Reader> decrypted;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body is what this writes, sent as it is written (a write fails once the
    // client is gone); it runs on the connection's thread.
    std::function<void(const std::function<bool(const std::string &)> &write)> stream;
    // The connection ends after this response.
    bool closeConnection = false;
};

ApiResponse handleApiRequest(const ApiRequest &request);
// Routes anyone may ask without a session token.
bool isTokenlessRoute(const std::string &path);

// Bodies above this are refused before they are read, except an authorised import's.
inline constexpr size_t kSmallBodyLimit = 64 * 1024;
// Asked with a request's head (no body yet) and its declared length: the refusal, if any.
std::optional<ApiResponse> refuseBeforeBody(const ApiRequest &head, size_t declaredLength);

// POST /api/import/upload?filename=: a file sent to be imported by a later POST /api/import. Its
// body is not held in memory: `read` hands it over piece by piece (false: the client went
// silent, went away or a piece was refused), and it is never bound by the small-body caps.
inline constexpr size_t kUploadMaxBody = size_t(2) * 1024 * 1024 * 1024;
inline const char *const kUploadPath = "/api/import/upload";
using UploadPieces = std::function<bool(const char *data, size_t size)>;
using UploadBodyReader = std::function<bool(const UploadPieces &piece)>;
// With the request's head (its body comes through `read`): the host, site and session checks of
// every route, then the upload.
ApiResponse handleUploadRequest(const ApiRequest &head, const UploadBodyReader &read);

// A refusal with its code in "error" and, for the codes that have one, the sentence a client shows
// in "message".
ApiResponse apiRefusal(int status, const char *code);
// An asset's preview as GET /api/assets/{id}/preview answers it, for a caller that has already
// authorised the request and decided the asset may be shown.
ApiResponse serveAssetPreview(Library &lib, const std::string &assetId, const ApiRequest &request);

// Forgets the unlock attempts counted so far (tests).
void resetUnlockAttempts();

} // namespace qe
