// The error an engine function throws for its caller: the runtime turns it into the error reply.
// Kept apart from the runtime so that code which only fails does not see the dispatch table.
#pragma once

#include "engine_enums.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qe {

// A failure the caller sees as the engine's error text, with a code (EngineErrorCode in the
// interface description) for the callers that act on the kind of failure.
struct Failure : std::runtime_error {
    explicit Failure(const std::string &text, EngineErrorCode code = EngineErrorCode::unspecified)
        : std::runtime_error(text), code(code)
    {
    }
    EngineErrorCode code;
};

// The code of a system error number a user can act on (no permission, no space, nothing
// there), unspecified for the rest.
inline EngineErrorCode systemErrorCode(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return EngineErrorCode::permissionDenied;
    case ENOSPC:
    case EDQUOT:
        return EngineErrorCode::diskFull;
    case ENOENT:
    case ENOTDIR:
        return EngineErrorCode::pathNotFound;
    default:
        return EngineErrorCode::unspecified;
    }
}

// "<text>: <the system's reason>", coded by that reason.
inline Failure systemFailure(const std::string &text, int err)
{
    return Failure(text + ": " + std::strerror(err), systemErrorCode(err));
}

inline EngineErrorCode systemErrorCode(const std::error_code &ec)
{
    const bool system = ec.category() == std::system_category() || ec.category() == std::generic_category();
    return system ? systemErrorCode(ec.value()) : EngineErrorCode::unspecified;
}

inline Failure systemFailure(const std::string &text, const std::error_code &ec)
{
    return Failure(text + ": " + ec.message(), systemErrorCode(ec));
}

// The code an operation reports for a failure it caught: a Failure's own, a system error's by
// its reason, unspecified for the rest.
inline EngineErrorCode failureCodeOf(const std::exception &e)
{
    if (const auto *failure = dynamic_cast<const Failure *>(&e))
        return failure->code;
    if (const auto *system = dynamic_cast<const std::system_error *>(&e))
        return systemErrorCode(system->code());
    return EngineErrorCode::unspecified;
}

} // namespace qe
