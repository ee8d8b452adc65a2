// The engine's diagnostic lines on stderr, each with a category. Debug lines (routine events,
// file paths) are written only when QUONTA_ENGINE_LOG=debug; warnings always. Never log a
// password, key or token. Header-only, so every engine folder can log without a link dependency.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qe {

enum class LogLevel { Debug, Warning };

inline bool debugLogEnabled()
{
    static const bool enabled = [] {
        const char *v = std::getenv("QUONTA_ENGINE_LOG");
        return v && std::strcmp(v, "debug") == 0;
    }();
    return enabled;
}

inline void logLine(LogLevel level, const char *category, const std::string &text)
{
    if (level == LogLevel::Debug && !debugLogEnabled())
        return;
    std::fprintf(stderr, "[%s]%s %s\n", category, level == LogLevel::Debug ? " debug:" : "", text.c_str());
}

} // namespace qe
