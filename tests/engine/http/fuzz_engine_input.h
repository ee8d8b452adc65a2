// What the first byte of an engine fuzz input selects (its value modulo kFuzzModes).
#pragma once

#include <cstddef>
#include <cstdint>

enum class FuzzMode : uint8_t {
    DecodeArguments = 0,      // [fn index: 2 bytes][arguments]: decoded into harmless handlers
    Route = 1,                // NUL-separated method, path, body, query/header pairs
    RouteWithCredentials = 2, // the same, with the library id, session and Host of the live server
    Socket = 3,               // raw bytes to the live loopback server
    CallByIndex = 4,          // [fn index: 2 bytes][arguments]: run by the real engine
    CallByName = 5,           // [name]\0[arguments]: run by the real engine (the corpus seeds)
};
inline constexpr uint8_t kFuzzModes = 6;

// Calls the real engine ran, and how many of them succeeded.
struct FuzzCounts {
    size_t calls = 0, succeeded = 0;
};
FuzzCounts fuzzCounts();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
