// Per-library tokens that authorise requests to the loopback API. Random for each run of
// the engine; one valid token per library id for the life of the process.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace qe {

class DesktopSessions {
public:
    static DesktopSessions &instance();
    // The token for `libraryId`, made on first request. Throws Failure for an empty id and for
    // an id that is neither the open library's nor a known library's.
    std::string tokenFor(const std::string &libraryId);
    // Constant-time comparison against the token issued for `libraryId`.
    bool check(const std::string &libraryId, const std::string &token) const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_tokens;
};

} // namespace qe
