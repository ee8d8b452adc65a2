// The error an engine function throws for its caller: the runtime turns it into the error reply.
// Kept apart from the runtime so that code which only fails does not see the dispatch table.
#pragma once

#include "engine_enums.h"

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

// "<text>: <the system's reason>".
inline Failure systemFailure(const std::string &text, int err)
{
    return Failure(text + ": " + std::strerror(err));
}

inline Failure systemFailure(const std::string &text, const std::error_code &ec)
{
    return Failure(text + ": " + ec.message());
}

} // namespace qe
