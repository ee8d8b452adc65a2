// Opens the library given on the command line as a window process would, then prints every
// engine event it receives, one per line, until it is killed or its input closes.
#include "engine_harness.h"

#include <cstdio>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    harness::installPostBox();
    harness::call("setupAppDataDir", std::string(argv[1]));
    const int64_t events = harness::openPort();
    harness::call("registerEventStream", std::to_string(events));
    const auto reply = harness::call("loadLibrary", std::string(argv[2]));
    if (reply.action != 0) {
        std::printf("ERROR %s\n", reply.errorText().c_str());
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    size_t printed = 0;
    for (;;) {
        const auto all = harness::messages(events);
        for (; printed < all.size(); ++printed)
            std::printf("%s\n", all[printed].text.c_str());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
