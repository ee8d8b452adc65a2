// Settings calls issued back to back without waiting take effect in the order they were issued:
// the client fires its settings writes and never awaits them, so the last one must win.
#include "abi/runtime.h"
#include "engine_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using harness::call;
using harness::result;

namespace {

using OptText = std::optional<std::string>;

// What the host does: an engine buffer with the arguments, handed over with a reply port.
template<class... Args> int64_t issue(const char *function, const Args &...args)
{
    const auto bytes = harness::encode(args...);
    auto *buffer = static_cast<uint8_t *>(std::malloc(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    const int64_t port = harness::openPort();
    qe::Runtime::instance().callAsync(harness::functionId(function), port, buffer, bytes.size());
    return port;
}

// The one reply of an asynchronous call, waited for at most a minute.
std::optional<harness::Message> replyOf(int64_t port)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto answered = harness::messages(port);
        if (!answered.empty())
            return answered.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

void settle(const std::vector<int64_t> &ports)
{
    for (int64_t port : ports) {
        const auto reply = replyOf(port);
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->action, 0) << reply->text;
    }
}

} // namespace

TEST(CallOrder, BackToBackWritesOfOneKeyLeaveTheLast)
{
    harness::TestLibrary lib;
    // Rounds of writes race each other on every worker unless the engine keeps their order;
    // repeating them makes a reordering that happens only now and then show up.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<int64_t> ports;
        for (int i = 0; i < 24; ++i) {
            ports.push_back(issue("setSetting", std::string("grid.zoom_level"), std::to_string(round) + "." + std::to_string(i)));
            ports.push_back(issue("setSetting", std::string("grid.layout_mode"), i % 2 ? std::string("list") : std::string("grid")));
        }
        // A delete followed by a write leaves the write; a read issued after them sees it.
        ports.push_back(issue("deleteSetting", std::string("grid.sort_field")));
        ports.push_back(issue("setSetting", std::string("grid.sort_field"), std::string("s:name")));
        const int64_t read = issue("getSetting", std::string("grid.zoom_level"));
        settle(ports);
        const auto answered = replyOf(read);
        ASSERT_TRUE(answered && answered->action == 0);
        qe::Reader reader(answered->value.data(), answered->value.size());
        EXPECT_EQ(qe::Coder<OptText>::read(reader), OptText(std::to_string(round) + ".23"));
        EXPECT_EQ(result<OptText>(call("getSetting", std::string("grid.layout_mode"))), OptText("list"));
        EXPECT_EQ(result<OptText>(call("getSetting", std::string("grid.sort_field"))), OptText("s:name"));
    }
}
