// Opens the library given on the command line ("-": none) as a window process would, then prints every
// engine event it receives, one per line, until it is killed or its input closes. Window events
// print as {"type": ..., "payload": {...}}, other events by their type alone.
#include "engine_harness.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
template<class... F> struct Overloaded : F... { using F::operator()...; };
template<class... F> Overloaded(F...) -> Overloaded<F...>;

std::string describe(const qe::EngineEvent &event)
{
    using nlohmann::json;
    const auto forLibrary = [](const char *type, const std::string &id) {
        return json{{"type", type}, {"payload", {{"library_id", id}}}};
    };
    return std::visit(Overloaded{
                          [&](const qe::EngineEvent_RESTORE_WINDOW &e) { return forLibrary("RESTORE_WINDOW", e.library_id); },
                          [&](const qe::EngineEvent_HANDOFF_LIBRARY_WINDOW &e) {
                              return forLibrary("HANDOFF_LIBRARY_WINDOW", e.library_id);
                          },
                          [&](const qe::EngineEvent_LIBRARY_ACTIVATED &e) { return forLibrary("LIBRARY_ACTIVATED", e.library_id); },
                          [](const qe::EngineEvent_GLOBAL_QUIT &e) {
                              return json{{"type", "GLOBAL_QUIT"}, {"payload", {{"reason", e.reason}}}};
                          },
                          [](const auto &) { return json{{"type", "library event"}}; },
                      },
                      event.value)
        .dump();
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    harness::installPostBox();
    harness::call("setupAppDataDir", std::string(argv[1]));
    const int64_t events = harness::openPort();
    harness::call("registerEventStream", std::to_string(events));
    // "-": a window with no library yet, as in its first-launch steps.
    if (std::string(argv[2]) != "-") {
        const auto reply = harness::call("loadLibrary", std::string(argv[2]));
        if (reply.action != 0) {
            std::printf("ERROR %s\n", reply.errorText().c_str());
            return 1;
        }
    }
    std::printf("READY\n");
    std::fflush(stdout);
    size_t printed = 0;
    for (;;) {
        const auto all = harness::eventsOn(events);
        for (; printed < all.size(); ++printed)
            std::printf("%s\n", describe(all[printed]).c_str());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
