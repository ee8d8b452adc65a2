// The loopback HTTP API's routes, apart from the socket server so they can be driven and
// fuzzed directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qe::qrx {
class Reader;
}

namespace qe {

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
};

ApiResponse handleApiRequest(const ApiRequest &request);

// Forgets the unlock attempts counted so far (tests).
void resetUnlockAttempts();

} // namespace qe
