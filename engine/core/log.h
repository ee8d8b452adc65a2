// The engine's diagnostic lines on stderr, each under a category, as the client's are: a line
// reads "[category] text". Debug lines (routine events, file paths) are written only when
// QUONTA_ENGINE_LOG=debug; warnings always. Every line goes out in one write, so lines of
// several threads never interleave. Never log a password, key or token. Header-only, so every
// engine folder can log without a link dependency.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace qe {

struct LogCategory {
    const char *name;
};

// Every category the engine logs under, in one place, so a reader can filter on a known set.
inline constexpr LogCategory lcRuntime{"runtime"};
inline constexpr LogCategory lcApiServer{"api_server"};
inline constexpr LogCategory lcWindows{"windows"};
inline constexpr LogCategory lcImport{"import"};
inline constexpr LogCategory lcBackup{"backup"};
inline constexpr LogCategory lcCrossImport{"cross_import"};
inline constexpr LogCategory lcEncryption{"encryption"};
inline constexpr LogCategory lcStore{"store"};

enum class LogLevel { Debug, Warning };

inline bool debugLogEnabled()
{
    static const bool enabled = [] {
        const char *v = std::getenv("QUONTA_ENGINE_LOG");
        return v && std::strcmp(v, "debug") == 0;
    }();
    return enabled;
}

// The line as it is written, without its newline.
template<class... Parts> std::string logText(LogLevel level, const LogCategory &category, const Parts &...parts)
{
    std::string line = "[";
    line += category.name;
    line += level == LogLevel::Debug ? "] debug: " : "] ";
    (line.append(std::string_view(parts)), ...);
    return line;
}

template<class... Parts> void logLine(LogLevel level, const LogCategory &category, const Parts &...parts)
{
    if (level == LogLevel::Debug && !debugLogEnabled())
        return;
    const std::string line = logText(level, category, parts...) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Parts are texts (std::string, string literals, e.what()), joined as they are.
template<class... Parts> void logWarning(const LogCategory &category, const Parts &...parts)
{
    logLine(LogLevel::Warning, category, parts...);
}

template<class... Parts> void logDebug(const LogCategory &category, const Parts &...parts)
{
    logLine(LogLevel::Debug, category, parts...);
}

} // namespace qe
