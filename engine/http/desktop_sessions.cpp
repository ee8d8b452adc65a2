/*
 * Issues one random token per library id and checks presented tokens against it. tokenFor refuses
 * ids without a library, makes the token once and hands the same one back on later calls. check
 * only looks up, so an id that no token was made for fails. Both share one map under one mutex.
 */
#include "http/desktop_sessions.h"

#include "core/app_state.h"
#include "core/failure.h"
#include "http/window_registry.h"

#include <sodium.h>

namespace qe {

namespace {
// A session is only for a library this engine can open: the open one or a known one.
bool libraryExists(const std::string &libraryId)
{
    if (auto lib = AppState::instance().libraryOrNull(); lib && lib->id() == libraryId)
        return true;
    return findKnownLibraryPath(libraryId).has_value();
}
} // namespace

DesktopSessions &DesktopSessions::instance()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static DesktopSessions *sessions = new DesktopSessions();
    return *sessions;
}

std::string DesktopSessions::tokenFor(const std::string &libraryId)
{
    if (libraryId.empty())
        throw Failure("The library id is empty");
    if (!libraryExists(libraryId))
        throw Failure("Unknown library: " + libraryId);
    if (sodium_init() < 0)
        throw Failure("The cryptography library could not start");
    std::lock_guard lock(m_mutex);
    auto it = m_tokens.find(libraryId);
    if (it != m_tokens.end())
        return it->second;
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    sodium_memzero(raw, sizeof raw);
    return m_tokens.emplace(libraryId, hex).first->second;
}

bool DesktopSessions::check(const std::string &libraryId, const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_tokens.find(libraryId);
    if (it == m_tokens.end() || token.size() != it->second.size())
        return false;
    // The length test has to come first, because sodium_memcmp reads the same number of bytes from
    // both.
    return sodium_memcmp(token.data(), it->second.data(), token.size()) == 0;
}

} // namespace qe
